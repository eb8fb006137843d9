// Whether a FileEntry's destination (string 0: a path relative to its folder, in the install
// data's code page) can be created on Windows. Pure byte checks, so the builder and any reader
// of install data can share them.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum InstallPathProblem : uint8_t {
    InstallPathOk = 0,
    InstallPathEmpty,              // no path at all, where a file is meant
    InstallPathTooLong,            // more than kInstallPathMaxLength characters
    InstallPathEmptyName,          // a leading separator, or two in a row
    InstallPathDotName,            // a "." or ".." component
    InstallPathTrailingSeparator,  // a file's path ending in a separator
    InstallPathBadCharacter,       // < > : " | ? * or a control character
    InstallPathReservedName,       // CON, NUL, COM1, LPT1, ... also with an extension, any case
    InstallPathEndsInSpaceOrDot,   // a component Windows would silently shorten
};

struct InstallPathCheck {
    InstallPathProblem problem;
    uint32_t at;      // offset of the faulty character or component
    uint32_t length;  // its length (1 for a character)
};

// A path of MAX_PATH (260) characters has no room left for its NUL.
static const uint32_t kInstallPathMaxLength = 259;

inline bool IsInstallPathSeparator(char c) { return c == '\\' || c == '/'; }

// True when `name` (the part of a component before its first dot, trailing spaces dropped) is a
// device name: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1-9 and LPT1-9 (also with the digits
// superscript one, two and three of Windows-1252, which Windows takes as 1, 2 and 3).
inline bool IsReservedDeviceName(const char* name, uint32_t length) {
    char upper[8];
    if (length < 3 || length > 7) return false;
    for (uint32_t i = 0; i < length; ++i) {
        char c = name[i];
        upper[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    auto is = [&](const char* word) {
        uint32_t i = 0;
        while (word[i] && i < length && word[i] == upper[i]) ++i;
        return !word[i] && i == length;
    };
    if (is("CON") || is("PRN") || is("AUX") || is("NUL") || is("CONIN$") || is("CONOUT$")) return true;
    if (length != 4 || !((upper[0] == 'C' && upper[1] == 'O' && upper[2] == 'M') ||
                         (upper[0] == 'L' && upper[1] == 'P' && upper[2] == 'T')))
        return false;
    uint8_t digit = uint8_t(upper[3]);
    return (digit >= '1' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

// Checks `path` ("\" or "/" separated). A folder (`folder`) may be empty and may end in a
// separator; a file may do neither. Reports the first problem from the left.
inline InstallPathCheck CheckInstallPath(const char* path, uint32_t length, bool folder) {
    if (length == 0) return {folder ? InstallPathOk : InstallPathEmpty, 0, 0};
    if (length > kInstallPathMaxLength) return {InstallPathTooLong, kInstallPathMaxLength, length};
    for (uint32_t start = 0;;) {
        uint32_t end = start;
        while (end < length && !IsInstallPathSeparator(path[end])) ++end;
        uint32_t size = end - start;
        const char* name = path + start;
        bool last = end == length;
        if (size == 0 && last && start > 0) {
            if (!folder) return {InstallPathTrailingSeparator, start - 1, 1};
        } else if (size == 0) {
            return {InstallPathEmptyName, start, 1};
        } else {
            for (uint32_t i = 0; i < size; ++i) {
                uint8_t c = uint8_t(name[i]);
                if (c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' ||
                    c == '*')
                    return {InstallPathBadCharacter, start + i, 1};
            }
            if (name[0] == '.' && (size == 1 || (size == 2 && name[1] == '.')))
                return {InstallPathDotName, start, size};
            uint32_t base = 0;
            while (base < size && name[base] != '.') ++base;
            while (base > 0 && name[base - 1] == ' ') --base;
            if (IsReservedDeviceName(name, base)) return {InstallPathReservedName, start, size};
            if (name[size - 1] == ' ' || name[size - 1] == '.')
                return {InstallPathEndsInSpaceOrDot, start, size};
        }
        if (last) return {InstallPathOk, 0, 0};
        start = end + 1;
    }
}
