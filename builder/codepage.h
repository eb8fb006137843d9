// Texts of the install data are ANSI strings in the Windows-1252 code page; project files and
// the inspect output are UTF-8.
#pragma once

#include <string>
#include <string_view>

// Converts UTF-8 to Windows-1252. False (with `bad` set to the offending character) when the
// text holds a character that the code page lacks or is not valid UTF-8.
bool Utf8ToAnsi(std::string_view utf8, std::string* ansi, std::string* bad);

// Converts Windows-1252 bytes to UTF-8; the five undefined bytes map to U+0081 etc.
std::string AnsiToUtf8(std::string_view ansi);
