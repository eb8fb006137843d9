// Default texts of a LanguagePack, one set per language, by text section. "{title}" stands for
// the language's product title and is replaced when the project is read. The texts are UTF-8
// here and go through the same conversion to the set's code page as the project's own texts.
#pragma once

#include <stddef.h>

#include <string>
#include <string_view>
#include <vector>

#include "format/install_data.h"

struct DefaultTextList {
    const char* const* texts;
    size_t count;
};

struct DefaultTextSet {
    const char* language;    // the name a project uses to pick the set ("German")
    const char* nativeName;  // the language's own name (UTF-8): the default LanguageName, also accepted
    uint16_t languageId;     // its Windows language identifier (LANGID)
    uint16_t codePage;       // the Windows ANSI code page its texts are stored in
    DefaultTextList sections[kTextSectionCount];
    DefaultTextList uninstaller;  // the uninstaller's texts, by UninstallerText index
};

extern const DefaultTextSet kEnglishTexts;
extern const DefaultTextSet kGermanTexts;
extern const DefaultTextSet kFrenchTexts;
extern const DefaultTextSet kSpanishTexts;
extern const DefaultTextSet kItalianTexts;
extern const DefaultTextSet kPortugueseBrazilTexts;
extern const DefaultTextSet kDutchTexts;
extern const DefaultTextSet kPolishTexts;
extern const DefaultTextSet kCzechTexts;
extern const DefaultTextSet kRussianTexts;
extern const DefaultTextSet kTurkishTexts;
extern const DefaultTextSet kJapaneseTexts;
extern const DefaultTextSet kChineseSimplifiedTexts;
extern const DefaultTextSet kKoreanTexts;

// The set named `language`, whose own name it is, or whose English name it is written out
// ("Chinese (Simplified)"), ignoring ASCII case; or nullptr.
const DefaultTextSet* FindDefaultTexts(std::string_view language);

// Every set, in the order the error messages list them.
std::vector<const DefaultTextSet*> DefaultTextSets();

// Names of every set, for error messages.
std::string DefaultTextSetNames();

template <size_t N>
constexpr DefaultTextList TextList(const char* const (&texts)[N]) {
    return DefaultTextList{texts, N};
}
