#include "builder/language_codepages.h"

namespace {

struct CodePageInfo {
    uint32_t codePage;
    uint8_t charset;
};

// Supported code pages and their LOGFONT character sets.
const CodePageInfo kCodePages[] = {
    {874, 222},  {932, 128}, {936, 134},  {949, 129},  {950, 136},  {1250, 238},
    {1251, 204}, {1252, 0},  {1253, 161}, {1254, 162}, {1257, 186}, {1258, 163},
};

struct LanguageCodePage {
    uint16_t primary;  // PRIMARYLANGID
    uint32_t codePage;
};

// Primary languages whose ANSI code page is not 1252.
const LanguageCodePage kPrimaryLanguages[] = {
    {0x01, 1256},  // Arabic
    {0x02, 1251},  // Bulgarian
    {0x04, 936},   // Chinese (see the sublanguages below)
    {0x05, 1250},  // Czech
    {0x08, 1253},  // Greek
    {0x0D, 1255},  // Hebrew
    {0x0E, 1250},  // Hungarian
    {0x11, 932},   // Japanese
    {0x12, 949},   // Korean
    {0x15, 1250},  // Polish
    {0x18, 1250},  // Romanian
    {0x19, 1251},  // Russian
    {0x1A, 1250},  // Croatian, Serbian and Bosnian in Latin letters (see below)
    {0x1B, 1250},  // Slovak
    {0x1C, 1250},  // Albanian
    {0x1E, 874},   // Thai
    {0x1F, 1254},  // Turkish
    {0x20, 1256},  // Urdu
    {0x22, 1251},  // Ukrainian
    {0x23, 1251},  // Belarusian
    {0x24, 1250},  // Slovenian
    {0x25, 1257},  // Estonian
    {0x26, 1257},  // Latvian
    {0x27, 1257},  // Lithuanian
    {0x29, 1256},  // Persian
    {0x2A, 1258},  // Vietnamese
    {0x2C, 1254},  // Azerbaijani, Latin (see below)
    {0x2F, 1251},  // Macedonian
    {0x3F, 1251},  // Kazakh
    {0x40, 1251},  // Kyrgyz
    {0x43, 1254},  // Uzbek, Latin (see below)
    {0x44, 1251},  // Tatar
    {0x50, 1251},  // Mongolian
    {0x6D, 1251},  // Bashkir
    {0x85, 1251},  // Sakha
};

// Whole identifiers whose sublanguage changes the script.
const LanguageCodePage kWholeIdentifiers[] = {
    {0x0404, 950},   // Chinese, Taiwan
    {0x0C04, 950},   // Chinese, Hong Kong
    {0x1404, 950},   // Chinese, Macao
    {0x0C1A, 1251},  // Serbian, Cyrillic (Serbia and Montenegro)
    {0x1C1A, 1251},  // Serbian, Cyrillic (Bosnia and Herzegovina)
    {0x201A, 1251},  // Bosnian, Cyrillic
    {0x281A, 1251},  // Serbian, Cyrillic (Serbia)
    {0x301A, 1251},  // Serbian, Cyrillic (Montenegro)
    {0x082C, 1251},  // Azerbaijani, Cyrillic
    {0x0843, 1251},  // Uzbek, Cyrillic
};

}  // namespace

uint32_t CodePageOfLanguage(uint16_t languageId) {
    for (const LanguageCodePage& whole : kWholeIdentifiers)
        if (whole.primary == languageId) return whole.codePage;
    for (const LanguageCodePage& language : kPrimaryLanguages)
        if (language.primary == (languageId & 0x3FF)) return language.codePage;
    return 1252;
}

CodePageSupport SupportOfCodePage(uint32_t codePage) {
    if (codePage == 1255 || codePage == 1256) return CodePageSupport::RightToLeft;
    for (const CodePageInfo& info : kCodePages)
        if (info.codePage == codePage) return CodePageSupport::Supported;
    return CodePageSupport::Unknown;
}

std::string SupportedCodePageList() {
    std::string list;
    for (const CodePageInfo& info : kCodePages)
        list += (list.empty() ? "" : ", ") + std::to_string(info.codePage);
    return list;
}

uint8_t CharsetOfCodePage(uint32_t codePage) {
    for (const CodePageInfo& info : kCodePages)
        if (info.codePage == codePage) return info.charset;
    return 0;
}
