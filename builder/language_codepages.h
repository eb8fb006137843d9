// The Windows code pages a language of the install data may be stored in, the code page a
// language identifier (LANGID) implies, and the font character set of each.
#pragma once

#include <stdint.h>

#include <string>

// The ANSI code page Windows uses for the language `languageId` (primary language and, where it
// decides the script, the sublanguage); 1252 for the languages of Western Europe and any not known.
uint32_t CodePageOfLanguage(uint16_t languageId);

enum class CodePageSupport {
    Supported,
    RightToLeft,  // Hebrew (1255) and Arabic (1256): their pages would need a mirrored layout
    Unknown,
};
CodePageSupport SupportOfCodePage(uint32_t codePage);
// "874, 932, 936, 949, 950, 1250, ..." for messages.
std::string SupportedCodePageList();

// The LOGFONT character set of a code page (SHIFTJIS_CHARSET for 932, ...); ANSI_CHARSET (0)
// for 1252 and any code page not known.
uint8_t CharsetOfCodePage(uint32_t codePage);
// DEFAULT_CHARSET: the font's character set when the languages use different code pages, so that
// Windows picks the one of the system's locale.
static const uint8_t kDefaultCharset = 1;
