/*
 * Turns each project entry into a key for the file it writes on the target and finds entries whose
 * keys collide. Text in code page 1252 is folded byte by byte, and any other code page is folded
 * through UTF-8 and an upper-case table. FindTargetClashes walks the list in order and checks each
 * entry only against earlier entries with the same key.
 */
#include "builder/file_targets.h"

#include <algorithm>
#include <map>

#include "builder/codepage.h"
#include "builder/codepage_tables.h"

namespace {

// Windows-1252 in one case, as Windows matches file names: the letters with an upper-case form
// in the code page (a-z, the accented letters, š, œ, ž, ÿ) become it; ß and the rest stay.
char FoldCase(char c) {
    // Bytes are read unsigned. The range 0xE0–0xFE, less 0xF7, sits 0x20 above its upper-case
    // form, so 0xE9 becomes 0xC9. The switch handles the pairs that lie elsewhere.
    uint8_t b = uint8_t(c);
    if (b >= 'a' && b <= 'z') return char(b - 0x20);
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return char(b - 0x20);
    switch (b) {
        case 0x9A:
            return char(0x8A);
        case 0x9C:
            return char(0x8C);
        case 0x9E:
            return char(0x8E);
        case 0xFF:
            return char(0x9F);
        default:
            return c;
    }
}

// This is a binary search, so kUpperCase must be sorted by codePoint. A code point with no entry
// comes back unchanged.
uint32_t UpperCase(uint32_t cp) {
    const CaseMapping* end = kUpperCase + kUpperCaseCount;
    const CaseMapping* found = std::lower_bound(
        kUpperCase, end, cp, [](const CaseMapping& m, uint32_t value) { return m.codePoint < value; });
    return found != end && found->codePoint == cp ? found->upper : cp;
}

// Another code page in one case: its text in UTF-8 with every letter in upper case, so that a
// trail byte of a two-byte character is never taken for a letter or separator of its own.
std::string FoldedUnicode(const std::string& ansi, uint32_t codePage) {
    std::string utf8 = CodePageToUtf8(ansi, codePage), out;
    // Each pass decodes one UTF-8 sequence from its lead byte. For U+00E9, stored as C3 A9, the
    // lead gives length 2 and keeps 0xC3 & 0x1F = 0x03; the trail byte then gives (0x03 << 6) |
    // 0x29 = 0xE9.
    for (size_t i = 0; i < utf8.size();) {
        uint8_t lead = uint8_t(utf8[i]);
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (uint8_t(utf8[i + k]) & 0x3F);
        i += length;
        // '/' becomes '\' before folding, so either separator gives the same key.
        if (cp == '/') cp = '\\';
        if (cp < 0x80)
            cp = cp >= 'a' && cp <= 'z' ? cp - 0x20 : cp;
        else
            cp = UpperCase(cp);
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string Folded(const std::string& ansi, uint32_t codePage) {
    if (codePage != 1252) return FoldedUnicode(ansi, codePage);
    std::string out;
    for (char c : ansi) out += c == '/' ? '\\' : FoldCase(c);
    return out;
}

// Kinds 0, 9 and 10 append the whole destination to their folder; the others only its name.
bool KeepsPath(uint32_t kind) {
    return kind == FolderInstallRelative || kind == FolderDocumentsRelative || kind == FolderAppDataRelative;
}

// The folder of a kind: kinds the engine does not know go to the install folder, as kind 4.
uint32_t FolderOfKind(uint32_t kind) {
    return kind <= FolderAppDataRelative ? (kind == FolderInstall ? FolderInstallRelative : kind)
                                         : FolderInstallRelative;
}

// For 'bin\app.exe' in code page 1252, kinds that keep the path give 'BIN\APP.EXE' and the others
// give 'APP.EXE'.
std::string UsedPart(const ProjectFile& file) {
    std::string path = Folded(file.strings[FileStringPath], file.codePage);
    if (KeepsPath(file.folderKind)) return path;
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Each element of `a` is looked up in `b` by binary search, so `b` must be sorted. `first` gets
// the first element of `a` that is found, and it is untouched when the result is false.
bool Intersect(const std::vector<int>& a, const std::vector<int>& b, int* first) {
    for (int k : a)
        if (std::binary_search(b.begin(), b.end(), k)) {
            *first = k;
            return true;
        }
    return false;
}

}  // namespace

std::string FileTargetKey(const ProjectFile& file) {
    // The folder number comes first and each part ends in '|', as in '0|BIN\APP.EXE'. Trailing
    // backslashes of a custom folder are dropped, so 'C:\Tools\' and 'C:\Tools' give one key.
    if (file.flags & (FileFolderOnly | FileSourceReference)) return "";
    std::string key = std::to_string(FolderOfKind(file.folderKind)) + "|";
    if (file.folderKind == FolderFromString9) {
        std::string folder = Folded(file.strings[FileStringFolder], file.codePage);
        while (!folder.empty() && folder.back() == '\\') folder.pop_back();
        key += folder + "|";
    }
    return key + UsedPart(file);
}

std::string DescribeTarget(const ProjectFile& file) {
    static const char* const kFolders[] = {
        "the install folder",   "the Windows folder",          "the shared system folder",
        "the fonts folder",     "the install folder",          "the user's desktop",
        "the common desktop",   "the temporary folder",        "",
        "the documents folder", "the application data folder",
    };
    std::string path = CodePageToUtf8(file.strings[FileStringPath], file.codePage);
    if (!KeepsPath(file.folderKind)) path = path.substr(path.rfind('\\') + 1);  // npos + 1 is 0
    // The custom-folder kind is named from string 9, never from kFolders.
    std::string folder =
        file.folderKind == FolderFromString9
            ? "the custom folder '" + CodePageToUtf8(file.strings[FileStringFolder], file.codePage) + "'"
            : kFolders[FolderOfKind(file.folderKind)];
    return "'" + path + "' in " + folder;
}

std::vector<TargetClash> FindTargetClashes(const std::vector<const ProjectFile*>& files) {
    std::vector<TargetClash> clashes;
    std::map<std::string, std::vector<size_t>> byTarget;
    for (size_t i = 0; i < files.size(); ++i) {
        std::string key = FileTargetKey(*files[i]);
        if (key.empty()) continue;
        std::vector<size_t>& earlier = byTarget[key];
        for (size_t e : earlier) {
            int language;
            // With A, B and C on one key and sharing a language and a system, both B and C are
            // reported against A, because the loop stops at the first match.
            bool sameSystem = (files[e]->flags & files[i]->flags & FileOsMaskBits) != 0;
            if (sameSystem && Intersect(files[e]->languages, files[i]->languages, &language)) {
                clashes.push_back({e, i, language});
                break;
            }
        }
        // The entry is added whether or not it clashed, so later entries are compared with it too.
        earlier.push_back(i);
    }
    return clashes;
}

bool IsAbsoluteDestination(const std::string& destination) {
    if (destination.empty()) return false;
    if (destination[0] == '\\' || destination[0] == '/') return true;
    // OR with 0x20 lowercases an ASCII letter, so both 'C:\x' and 'c:\x' pass.
    uint8_t c = uint8_t(destination[0]) | 0x20;
    return destination.size() >= 3 && c >= 'a' && c <= 'z' && destination[1] == ':' &&
           (destination[2] == '\\' || destination[2] == '/');
}
