// Texts of the install data are ANSI strings in a Windows code page, one per language (Windows-1252
// unless the language names another); project files and the inspect output are UTF-8.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

// Converts UTF-8 to the Windows code page `codePage`. False (with `bad` set to the offending
// character, or to "invalid UTF-8") when the text holds a character that the code page lacks or
// is not valid UTF-8. A code page the builder has no table for fails with `bad` empty.
bool Utf8ToCodePage(std::string_view utf8, uint32_t codePage, std::string* out, std::string* bad);

// Converts bytes of `codePage` to UTF-8. Windows-1252's five undefined bytes map to U+0081 etc.;
// in other code pages a byte that starts no character becomes U+FFFD. 0 is read as 1252.
std::string CodePageToUtf8(std::string_view bytes, uint32_t codePage);

// The same bytes with every character of two bytes replaced by "xx", so that byte checks of paths
// and separators do not take a trail byte (0x5C in "表" of 932) for a character of its own. A
// code page of one byte per character gives the bytes back.
std::string SingleByteMask(std::string_view bytes, uint32_t codePage);

// UTF-8 to UTF-16 (characters beyond U+FFFF as surrogate pairs; invalid UTF-8 as U+FFFD), and
// back (a lone surrogate as U+FFFD).
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// True for the code pages of two-byte characters (932, 936, 949, 950).
bool IsDoubleByteCodePage(uint32_t codePage);

// Windows-1252, the code page of a language that names no other.
inline bool Utf8ToAnsi(std::string_view utf8, std::string* ansi, std::string* bad) {
    return Utf8ToCodePage(utf8, 1252, ansi, bad);
}
inline std::string AnsiToUtf8(std::string_view ansi) { return CodePageToUtf8(ansi, 1252); }
