/*
 * Looks up the built-in default text set for a language name from a project, and lists every set
 * and their names for error messages.
 */
#include "builder/default_texts.h"

#include <string.h>
#include <strings.h>

namespace {

// Lengths are compared first, so strncasecmp reads exactly the view's bytes and never needs a
// terminating NUL; case is ignored as strncasecmp does.
bool SameName(std::string_view name, const char* candidate) {
    return name.size() == strlen(candidate) && strncasecmp(candidate, name.data(), name.size()) == 0;
}

// The English names that are two words, as people write them.
const struct {
    const char* name;
    const DefaultTextSet* set;
} kSpelledOut[] = {
    {"Portuguese (Brazil)", &kPortugueseBrazilTexts},
    {"Chinese (Simplified)", &kChineseSimplifiedTexts},
};

}  // namespace

std::vector<const DefaultTextSet*> DefaultTextSets() {
    return {&kEnglishTexts,
            &kGermanTexts,
            &kFrenchTexts,
            &kSpanishTexts,
            &kItalianTexts,
            &kPortugueseBrazilTexts,
            &kDutchTexts,
            &kPolishTexts,
            &kCzechTexts,
            &kRussianTexts,
            &kTurkishTexts,
            &kJapaneseTexts,
            &kChineseSimplifiedTexts,
            &kKoreanTexts};
}

const DefaultTextSet* FindDefaultTexts(std::string_view language) {
    for (const DefaultTextSet* set : DefaultTextSets())
        if (SameName(language, set->language) || SameName(language, set->nativeName)) return set;
    for (const auto& spelled : kSpelledOut)
        if (SameName(language, spelled.name)) return spelled.set;
    return nullptr;
}

std::string DefaultTextSetNames() {
    std::string names;
    for (const DefaultTextSet* set : DefaultTextSets()) {
        // The separator goes before every name but the first, giving the English names joined by
        // ", ".
        if (!names.empty()) names += ", ";
        names += set->language;
    }
    return names;
}
