// The default texts of every language: complete, with the engine's format arguments, markup and
// accelerators where the English set has them, each in its own code page; and how a project picks
// a set.
#include "builder/default_texts.h"

#include <iconv.h>

#include "builder/setup_reader.h"
#include "builder_fixture.h"

namespace {

// The format directives of a text ("%s", "%d", "%%") in order.
std::string Directives(const std::string& text) {
    std::string list;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') continue;
        list += text.substr(i, 2) + " ";
        ++i;
    }
    return list;
}

// The markup tags of a text in order ("<b>", "</font>", ...).
std::string Tags(const std::string& text) {
    std::string list;
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        size_t end = text.find('>', at);
        if (end == std::string::npos) break;
        std::string tag = text.substr(at, end - at + 1);
        if (tag.find(' ') == std::string::npos) list += tag + " ";  // "< &Back" is no tag
    }
    return list;
}

size_t Count(const std::string& text, char c) { return size_t(std::count(text.begin(), text.end(), c)); }

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Whether every character of the UTF-8 text exists in the Windows code page (by the C library's
// own tables, not the builder's).
bool FitsCodePage(const std::string& text, unsigned codePage) {
    std::string name = "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open(name.c_str(), "UTF-8");
    if (cd == iconv_t(-1)) {
        ADD_FAILURE() << "no conversion to " << name;
        return false;
    }
    std::string in = text, out(text.size() * 2 + 4, '\0');
    char* from = &in[0];
    char* to = &out[0];
    size_t left = in.size(), room = out.size();
    bool fits = iconv(cd, &from, &left, &to, &room) != size_t(-1) && left == 0;
    iconv_close(cd);
    return fits;
}

// The character after the '&' of an accelerator, lower case for ASCII ("&Next" -> "n").
std::string Accelerator(const std::string& text) {
    size_t at = text.find('&');
    if (at == std::string::npos || at + 1 >= text.size()) return "";
    unsigned char c = static_cast<unsigned char>(text[at + 1]);
    size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    std::string key = text.substr(at + 1, length);
    if (length == 1) key[0] = char(tolower(c));
    return key;
}

TEST(DefaultTextsTest, EveryLanguageMatchesEnglishTextForText) {
    const DefaultTextSet& english = kEnglishTexts;
    for (const DefaultTextSet* set : DefaultTextSets()) {
        for (int s = 0; s < kTextSectionCount; ++s) {
            const DefaultTextList& list = set->sections[s];
            ASSERT_EQ(list.count, english.sections[s].count) << set->language << ", section " << s;
            for (size_t i = 0; i < list.count; ++i) {
                std::string text = list.texts[i], model = english.sections[s].texts[i];
                std::string at =
                    std::string(set->language) + " text " + std::to_string(s) + "/" + std::to_string(i);
                EXPECT_EQ(Directives(text), Directives(model)) << at << ": " << text;
                EXPECT_EQ(Tags(text), Tags(model)) << at << ": " << text;
                EXPECT_EQ(Count(text, '&'), Count(model, '&')) << at << ": " << text;
                EXPECT_EQ(text.empty(), model.empty()) << at << ": " << text;
                EXPECT_EQ(Count(text, '\n'), Count(model, '\n')) << at << ": " << text;
                EXPECT_EQ(Count(text, "{title}"), Count(model, "{title}")) << at << ": " << text;
                EXPECT_TRUE(FitsCodePage(text, set->codePage))
                    << at << ": not in code page " << set->codePage;
            }
        }
        // The uninstaller shows its texts without formatting; an empty one falls back to English.
        ASSERT_EQ(set->uninstaller.count, english.uninstaller.count) << set->language;
        for (size_t i = 0; i < set->uninstaller.count; ++i) {
            std::string text = set->uninstaller.texts[i], model = english.uninstaller.texts[i];
            std::string at = std::string(set->language) + " uninstaller text " + std::to_string(i);
            EXPECT_FALSE(text.empty()) << at;
            EXPECT_EQ(Count(text, "{title}"), Count(model, "{title}")) << at << ": " << text;
            EXPECT_EQ(Directives(text), "") << at << ": " << text;
            EXPECT_TRUE(FitsCodePage(text, set->codePage)) << at << ": not in code page " << set->codePage;
        }
        EXPECT_TRUE(FitsCodePage(set->nativeName, set->codePage)) << set->language;
    }
}

TEST(DefaultTextsTest, AcceleratorsOfOneWindowDiffer) {
    // The agreement page's choices, the finish page's check boxes and the wizard's buttons are on
    // screen together; two with the same key would make one of them unreachable by keyboard.
    struct Group {
        const char* what;
        std::vector<std::pair<int, int>> texts;  // section, index
    } groups[] = {
        {"agreement page", {{TextsAgreement, 4}, {TextsAgreement, 5}, {TextsButtons, 0}, {TextsButtons, 1}}},
        {"finish page", {{TextsFinish, 6}, {TextsFinish, 7}, {TextsButtons, 0}, {TextsButtons, 1}}},
        {"buttons", {{TextsButtons, 0}, {TextsButtons, 1}, {TextsButtons, 3}, {TextsButtons, 6}}},
    };
    for (const DefaultTextSet* set : DefaultTextSets()) {
        for (const Group& group : groups) {
            std::vector<std::string> keys;
            for (const auto& [section, index] : group.texts) {
                std::string key = Accelerator(set->sections[section].texts[index]);
                EXPECT_FALSE(key.empty()) << set->language << " " << section << "/" << index;
                EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 0)
                    << set->language << ", " << group.what << ": '" << key << "' twice";
                keys.push_back(key);
            }
        }
    }
}

TEST(DefaultTextsTest, TextsThatMustStayEmpty) {
    // 1/3 would replace the Next caption, 6/9 would make every setup ask for a restart, 7/6 would
    // ask on every first installation whether to make the install folder, 8/4 has no use; the
    // welcome and finish titles are large and bold in their text controls.
    for (const DefaultTextSet* set : DefaultTextSets()) {
        EXPECT_STREQ(set->sections[TextsInformation].texts[3], "") << set->language;
        EXPECT_STREQ(set->sections[TextsMessages].texts[6], "") << set->language;
        EXPECT_STREQ(set->sections[TextsFinish].texts[9], "") << set->language;
        EXPECT_STREQ(set->sections[TextsButtons].texts[4], "") << set->language;
        for (int section : {TextsWelcome, TextsFinish})
            EXPECT_EQ(std::string(set->sections[section].texts[2]).rfind("<fontsize=12><b>", 0), 0u)
                << set->language;
    }
}

TEST(DefaultTextsTest, FoundByEitherName) {
    struct Case {
        const char* name;
        const DefaultTextSet* set;
    } cases[] = {
        {"English", &kEnglishTexts},
        {"german", &kGermanTexts},
        {"DEUTSCH", &kGermanTexts},
        {"French", &kFrenchTexts},
        {"Français", &kFrenchTexts},
        {"Русский", &kRussianTexts},
        {"ČEŠTINA", nullptr},  // only ASCII letters ignore case
        {"Čeština", &kCzechTexts},
        {"japanese", &kJapaneseTexts},
        {"日本語", &kJapaneseTexts},
        {"ChineseSimplified", &kChineseSimplifiedTexts},
        {"chinese (simplified)", &kChineseSimplifiedTexts},
        {"简体中文", &kChineseSimplifiedTexts},
        {"Chinese", nullptr},
        {"PortugueseBrazil", &kPortugueseBrazilTexts},
        {"Portuguese (Brazil)", &kPortugueseBrazilTexts},
        {"Português (Brasil)", &kPortugueseBrazilTexts},
        {"Portuguese", nullptr},
        {"Klingon", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(FindDefaultTexts(c.name), c.set) << c.name;
    EXPECT_EQ(DefaultTextSetNames(),
              "English, German, French, Spanish, Italian, PortugueseBrazil, Dutch, Polish, Czech, Russian, "
              "Turkish, Japanese, ChineseSimplified, Korean");
}

TEST(DefaultTextsTest, EveryLanguageHasItsOwnIdentity) {
    // Two sets with one name, identifier or own name could not both be picked or told apart.
    std::vector<const DefaultTextSet*> sets = DefaultTextSets();
    for (size_t a = 0; a < sets.size(); ++a) {
        EXPECT_EQ(FindDefaultTexts(sets[a]->language), sets[a]);
        EXPECT_EQ(FindDefaultTexts(sets[a]->nativeName), sets[a]);
        for (size_t b = a + 1; b < sets.size(); ++b)
            EXPECT_NE(sets[a]->languageId, sets[b]->languageId)
                << sets[a]->language << " " << sets[b]->language;
    }
}

TEST_F(BuilderTest, ALanguagePicksItsDefaultTexts) {
    ASSERT_EQ(Build(R"(
[[language]]
[[language]]
name = "Deutsch"
[[language]]
default_texts = "french"
[[language]]
name = "Klingon"
[[language]]
name = "Schweizerdeutsch"
default_texts = "German"
)")
                  .code,
              0);
    SetupContents setup;
    ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup));
    ASSERT_EQ(setup.languages.size(), 5u);
    struct Expect {
        const char* name;     // LanguageName, Windows-1252
        const char* back;     // text 8/0
        uint16_t languageId;  // that of the set its texts come from; 0 for a name that names none
    } expected[] = {
        {"English", "< &Back", 0x0409},
        {"Deutsch",
         "< &Zur\xFC"
         "ck",
         0x0407},
        {"Fran\xE7"
         "ais",
         "< &Pr\xE9"
         "c\xE9"
         "dent",
         0x040C},
        {"Klingon", "< &Back", 0},  // a name without a set of its own: English
        {"Schweizerdeutsch",
         "< &Zur\xFC"
         "ck",
         0x0407},
    };
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(setup.languages[k].name, expected[k].name) << k;
        EXPECT_EQ(setup.languages[k].texts[TextsButtons][0], expected[k].back) << k;
        EXPECT_EQ(setup.languages[k].header.languageId, expected[k].languageId) << k;
        // Every language has every text of its set.
        for (int s = 0; s < kTextSectionCount; ++s)
            EXPECT_EQ(setup.languages[k].texts[s].size(), kEnglishTexts.sections[s].count) << k << "/" << s;
    }
    // "{title}" became the project's name; the no-break spaces of French are 0xA0.
    EXPECT_EQ(setup.languages[1].texts[TextsMessages][0], "project Setup");
    EXPECT_EQ(setup.languages[2].texts[TextsFolder][6], "Espace requis\xA0:");
}

TEST_F(BuilderTest, TheWesternSetsBuildPickedByAnyOfTheirNames) {
    ASSERT_EQ(Build(R"toml(
[[language]]
name = "Español"
[[language]]
default_texts = "Portuguese (Brazil)"
[[language]]
name = "nederlands"
[[language]]
name = "Italian"
)toml")
                  .code,
              0);
    SetupContents setup;
    ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup));
    ASSERT_EQ(setup.languages.size(), 4u);
    struct Expect {
        const char* name;  // LanguageName, Windows-1252
        const char* next;  // text 8/1
    } expected[] = {
        {"Espa\xF1ol", "&Siguiente >"},
        {"Portugu\xEAs (Brasil)",
         "&Avan\xE7"
         "ar >"},
        {"nederlands", "&Volgende >"},
        {"Italian", "&Avanti >"},
    };
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(setup.languages[k].name, expected[k].name) << k;
        EXPECT_EQ(setup.languages[k].texts[TextsButtons][1], expected[k].next) << k;
    }
}

TEST_F(BuilderTest, TheCreateFolderQuestionIsAskedOnlyWithTheProjectsOwnText) {
    ASSERT_EQ(Build(R"(
[[language]]
[[language]]
name = "Deutsch"
[language.texts]
messages = { 6 = "Ordner {title} anlegen?" }
[[language]]
name = "Français"
)")
                  .code,
              0);
    SetupContents setup;
    ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup));
    ASSERT_EQ(setup.languages.size(), 3u);
    EXPECT_EQ(setup.languages[0].texts[TextsMessages][6], "");
    EXPECT_EQ(setup.languages[1].texts[TextsMessages][6], "Ordner project anlegen?");
    EXPECT_EQ(setup.languages[2].texts[TextsMessages][6], "");
    // The texts around it are still the set's own.
    EXPECT_EQ(setup.languages[0].texts[TextsMessages][7].rfind("Some of the files", 0), 0u);
}

}  // namespace
