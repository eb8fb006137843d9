// The shared readers of the project file's values; every check reports the file, line and column
// of the value at fault and goes on, so one run shows all the mistakes it can.
#include "builder/project_values.h"

#include <ctype.h>
#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "builder/codepage.h"
#include "format/install_path.h"
#include "builder/utf8_paths.h"

namespace fs = std::filesystem;

namespace project_reading {

namespace {

// Builds the "path:line:column: " prefix from the start of the region, for example
// "setup.toml:12:5: ".
std::string Where(const Context& ctx, const toml::source_region& at) {
    std::ostringstream text;
    text << ctx.path << ":" << at.begin.line << ":" << at.begin.column << ": ";
    return text.str();
}

// The edit distance of two names without regard to ASCII case, a swap of two neighbours counting
// as one edit (optimal string alignment).
size_t EditDistance(std::string_view a, std::string_view b) {
    // d[i][j] holds the distance between the first i characters of `a` and the first j of `b`. Row
    // 0 and column 0 are pure insertions or deletions.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    auto same = [](char x, char y) { return tolower(uint8_t(x)) == tolower(uint8_t(y)); };
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] =
                std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + !same(a[i - 1], b[j - 1])});
            // When the last two characters are crossed, as "le" against "el", stepping back two in
            // both strings costs one edit. So "lable" is 1 from "label" rather than 2.
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The known name nearest to a misspelt one, or "" when none is close: a typo or two, scaled to
// the name's length, so that a short stranger is not taken for a long name.
std::string NearestName(std::string_view name, const std::vector<std::string_view>& known) {
    // The budget is 1 edit up to 4 characters, 2 up to 9, and 3 beyond. Starting bestDistance one
    // past the budget makes any farther candidate lose.
    size_t allowed = name.size() <= 4 ? 1 : name.size() <= 9 ? 2 : 3;
    std::string_view best;
    size_t bestDistance = allowed + 1;
    for (std::string_view candidate : known) {
        size_t distance = EditDistance(name, candidate);
        // Strict less-than keeps the first of equally near names in `known` order. `distance <
        // name.size()` rejects a rewrite of the whole name, so "x" never suggests "y", even though
        // their distance of 1 is within the budget.
        if (distance < bestDistance && distance < name.size()) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return std::string(best);
}

}  // namespace

void Report(Context& ctx, std::vector<std::string>* list, const std::string& text) {
    // The deduplicated text includes path, line and column, so the same message at two different
    // places is still listed twice.
    if (ctx.reported.insert(text).second) list->push_back(text);
}

void Error(Context& ctx, const toml::source_region& at, const std::string& message) {
    Report(ctx, ctx.errors, Where(ctx, at) + "error: " + message);
}

void Warning(Context& ctx, const toml::source_region& at, const std::string& message) {
    Report(ctx, ctx.warnings, Where(ctx, at) + "warning: " + message);
}

SourceLocation Location(const toml::source_region& at) {
    // toml++ positions are 1-based; they are narrowed to int.
    return SourceLocation{int(at.begin.line), int(at.begin.column)};
}

std::string Resolve(const Context& ctx, const std::string& path) {
    // An empty path is returned as it is, so "" never becomes the project folder. lexically_normal
    // folds "." and ".." without touching the disk, so "keys/../cert.pfx" under folder "/p"
    // becomes "/p/cert.pfx".
    if (path.empty() || Utf8Path(path).is_absolute()) return path;
    return PathUtf8((Utf8Path(ctx.folder) / Utf8Path(path)).lexically_normal());
}

std::string UnknownName(const std::string& head, std::string_view name,
                        const std::vector<std::string_view>& known) {
    // A close name gives a single suggestion; otherwise every known name is listed,
    // comma-separated, in `known` order.
    std::string nearest = NearestName(name, known);
    if (!nearest.empty()) return head + "; did you mean `" + nearest + "`?";
    std::string list;
    for (std::string_view candidate : known) list += (list.empty() ? "" : ", ") + std::string(candidate);
    return head + " (expected one of " + list + ")";
}

// Reports every key of `table` that is not in `known`.
void CheckKeys(Context& ctx, const toml::table& table, std::initializer_list<const char*> known,
               const char* where) {
    // Keys are matched exactly and with case, but suggestions ignore case, so "Pkcs12" is reported
    // with "did you mean `pkcs12`?".
    std::vector<std::string_view> names(known.begin(), known.end());
    for (auto&& [key, node] : table) {
        if (std::find(names.begin(), names.end(), key.str()) != names.end()) continue;
        Error(ctx, key.source(),
              UnknownName("unknown key '" + std::string(key.str()) + "' in " + where, key.str(), names));
    }
}

namespace {

// Turns the converter's `bad` into a message. The "invalid UTF-8" marker is reported as such, and
// an empty `bad` is taken to mean the code page itself is unavailable on this host. Anything else
// is the character that has no code.
std::string NoCode(const std::string& bad, uint32_t codePage) {
    if (bad == "invalid UTF-8") return "text is not valid UTF-8";
    if (bad.empty()) return "code page " + std::to_string(codePage) + " cannot be converted to on this host";
    if (codePage == 1252) return "character '" + bad + "' has no Windows-1252 code";
    return "character '" + bad + "' has no code in code page " + std::to_string(codePage);
}

}  // namespace

// Converts a UTF-8 text of the project to the code page of the language being read.
bool ToAnsi(Context& ctx, const toml::node& node, const std::string& utf8, std::string* ansi) {
    // A NUL is refused before any conversion is tried; every other failure comes from
    // Utf8ToCodePage.
    if (utf8.find('\0') != std::string::npos) {
        Error(ctx, node.source(), "text contains a NUL character");
        return false;
    }
    std::string bad;
    if (!Utf8ToCodePage(utf8, ctx.codePage, ansi, &bad)) {
        Error(ctx, node.source(), NoCode(bad, ctx.codePage));
        return false;
    }
    // One string for languages of several code pages: each must read it as the same characters.
    for (uint32_t other : ctx.sharedCodePages) {
        std::string bytes;
        // The current page was already converted above; only the other pages are converted and
        // compared against its bytes.
        if (other == ctx.codePage) continue;
        if (!Utf8ToCodePage(utf8, other, &bytes, &bad)) {
            Error(ctx, node.source(),
                  NoCode(bad, other) + " (a text that languages of code pages " +
                      std::to_string(ctx.codePage) + " and " + std::to_string(other) + " share)");
            return false;
        }
        // Being convertible is not enough: a character both pages have may sit at different byte
        // values, and one shared string cannot carry two encodings.
        if (bytes != *ansi) {
            Error(ctx, node.source(),
                  "text is stored differently in code pages " + std::to_string(ctx.codePage) + " and " +
                      std::to_string(other) +
                      ", which the languages sharing it use; keep it to characters they store alike (ASCII)");
            return false;
        }
    }
    return true;
}

// A path of the install data as the project wrote it, with control characters made visible.
std::string ShowPath(const std::string& ansi, uint32_t codePage) {
    std::string shown;
    // Converts back to UTF-8 for display. UTF-8 bytes count as 0x80 or more once unsigned and pass
    // through unchanged; only bytes below 0x20 are escaped, so a tab shows as "\x09".
    for (char c : CodePageToUtf8(ansi, codePage)) {
        if (uint8_t(c) >= 0x20) {
            shown += c;
            continue;
        }
        char escape[8];
        snprintf(escape, sizeof escape, "\\x%02X", unsigned(c));
        shown += escape;
    }
    return shown;
}

std::vector<std::vector<int>> CodePageGroups(const Project& project, const std::vector<int>& languages) {
    // Groups follow each code page's first appearance. Languages {3,0,1} with code pages 1251,
    // 1252 and 1251 give {{3,1},{0}}. `languages` must hold valid indexes into project.languages.
    std::vector<std::vector<int>> groups;
    std::vector<uint32_t> codePages;
    for (int k : languages) {
        uint32_t codePage = project.languages[size_t(k)].codePage;
        size_t g = size_t(std::find(codePages.begin(), codePages.end(), codePage) - codePages.begin());
        if (g == codePages.size()) {
            codePages.push_back(codePage);
            groups.emplace_back();
        }
        groups[g].push_back(k);
    }
    return groups;
}

// Why Windows cannot create the destination `ansi` (a folder with `folder`), as a message that
// starts with `label`; "" when it can.
std::string DestinationProblem(const std::string& label, const std::string& ansi, bool folder,
                               uint32_t codePage) {
    // A trail byte of a two-byte character is no separator or forbidden character of its own.
    std::string masked = SingleByteMask(ansi, codePage);
    // The size is clamped to fit CheckInstallPath's uint32_t length parameter.
    InstallPathCheck check =
        CheckInstallPath(masked.data(), uint32_t(std::min<size_t>(masked.size(), 0xFFFFFFFFu)), folder);
    if (check.problem == InstallPathOk) return "";
    if (check.problem == InstallPathEmpty) return label + " is empty";
    // check.at and check.length are found in `masked` but also used on `ansi`, so the two must
    // line up byte for byte. The message shows the real characters from `ansi`.
    std::string head = label + " '" + ShowPath(ansi, codePage) + "'";
    if (check.problem == InstallPathTooLong)
        return head + " is longer than " + std::to_string(kInstallPathMaxLength) + " characters";
    std::string piece = "'" + ShowPath(ansi.substr(check.at, check.length), codePage) + "'";
    // `c` is read from the masked text, so a trail byte is judged by what the mask made of it.
    uint8_t c = uint8_t(masked[check.at]);
    switch (check.problem) {
        case InstallPathEmptyName:
            return head + " has an empty name (a leading or doubled '\\')";
        case InstallPathDotName:
            return head + ": " + piece + " cannot be a name";
        case InstallPathTrailingSeparator:
            return head + " must name a file, not end in '\\'";
        case InstallPathBadCharacter:
            // A control character is printed as hex, such as 0x0A, rather than raw.
            if (c < 0x20) {
                char hex[8];
                snprintf(hex, sizeof hex, "0x%02X", unsigned(c));
                return head + ": Windows names cannot hold the control character " + hex;
            }
            return head + ": Windows names cannot hold '" + char(c) + "'";
        case InstallPathReservedName:
            return head + ": " + piece + " is a device name on Windows";
        // The only problem left is a name ending in a space or a dot; the piece's last byte
        // decides which word the message uses.
        default:
            return head + ": " + piece + " ends in a " +
                   (masked[check.at + check.length - 1] == ' ' ? "space" : "dot") + ", which Windows drops";
    }
}

bool GetString(Context& ctx, const toml::table& table, const char* key, std::string* out) {
    // An absent key returns false with no report; only a present value of the wrong type is an
    // error.
    const toml::node* node = Find(table, key);
    if (!node) return false;
    if (!node->is_string()) {
        Error(ctx, node->source(), std::string("'") + key + "' must be a string");
        return false;
    }
    *out = node->as_string()->get();
    return true;
}

// A string of the install data (converted to ANSI).
bool GetText(Context& ctx, const toml::table& table, const char* key, std::string* out) {
    std::string utf8;
    if (!GetString(ctx, table, key, &utf8)) return false;
    // Find cannot return null here, because GetString just succeeded; the node gives ToAnsi the
    // place to report at.
    return ToAnsi(ctx, *Find(table, key), utf8, out);
}

bool GetInteger(Context& ctx, const toml::table& table, const char* key, int64_t low, int64_t high,
                int64_t* out) {
    const toml::node* node = Find(table, key);
    if (!node) return false;
    if (!node->is_integer()) {
        Error(ctx, node->source(), std::string("'") + key + "' must be an integer");
        return false;
    }
    int64_t value = node->as_integer()->get();
    // Both bounds are inclusive: with low 0 and high 10, both 0 and 10 are accepted.
    if (value < low || value > high) {
        Error(
            ctx, node->source(),
            std::string("'") + key + "' must be from " + std::to_string(low) + " to " + std::to_string(high));
        return false;
    }
    *out = value;
    return true;
}

bool GetBool(Context& ctx, const toml::table& table, const char* key, bool* out) {
    const toml::node* node = Find(table, key);
    if (!node) return false;
    if (!node->is_boolean()) {
        Error(ctx, node->source(), std::string("'") + key + "' must be true or false");
        return false;
    }
    *out = node->as_boolean()->get();
    return true;
}

const toml::table* GetTable(Context& ctx, const toml::table& table, const char* key) {
    const toml::node* node = Find(table, key);
    if (!node) return nullptr;
    if (!node->is_table()) {
        Error(ctx, node->source(), std::string("'") + key + "' must be a table");
        return nullptr;
    }
    return node->as_table();
}

// A name of `names` (or, where `numbers` allows, a plain number).
bool NameValue(Context& ctx, const toml::node& node, const NameTable& names, const char* what, bool numbers,
               uint32_t* out) {
    // The range check keeps values within 0 to 0xFFFFFFFF so the cast to uint32_t is exact; -1 or
    // 4294967296 is reported instead.
    if (numbers && node.is_integer()) {
        int64_t value = node.as_integer()->get();
        if (value < 0 || value > 0xFFFFFFFFLL) {
            Error(ctx, node.source(), std::string(what) + " number out of range");
            return false;
        }
        *out = uint32_t(value);
        return true;
    }
    // An unknown string gets the full list of names, with no near-name suggestion here.
    if (!node.is_string()) {
        Error(ctx, node.source(), std::string(what) + " must be a name" + (numbers ? " or a number" : ""));
        return false;
    }
    const std::string& name = node.as_string()->get();
    if (!FindName(names, name, out)) {
        Error(ctx, node.source(),
              "unknown " + std::string(what) + " '" + name + "' (expected one of " + NameList(names) + ")");
        return false;
    }
    return true;
}

bool GetName(Context& ctx, const toml::table& table, const char* key, const NameTable& names,
             const char* what, bool numbers, uint32_t* out) {
    const toml::node* node = Find(table, key);
    // An absent key gives false with no report, like the other readers.
    return node && NameValue(ctx, *node, names, what, numbers, out);
}

// A list of flag names (or numbers), OR-ed together.
bool GetFlags(Context& ctx, const toml::table& table, const char* key, const NameTable& names,
              const char* what, uint32_t* out) {
    const toml::node* node = Find(table, key);
    if (!node) return false;
    const toml::array* list = node->as_array();
    if (!list) {
        Error(ctx, node->source(), std::string("'") + key + "' must be a list of names");
        return false;
    }
    // A bad item is reported on its own while the good ones are still OR-ed in. `*out` is written
    // whenever the key holds a list, even if some items failed, and an empty list gives 0 and
    // true. Plain numbers are always allowed here.
    uint32_t bits = 0;
    bool ok = true;
    for (const toml::node& item : *list) {
        uint32_t value;
        if (NameValue(ctx, item, names, what, true, &value))
            bits |= value;
        else
            ok = false;
    }
    *out = bits;
    return ok;
}

static Compression CompressionFromValue(uint32_t value) {
    // Any value other than the two stream names maps to None.
    return value == StreamZlib    ? Compression::Zlib
           : value == StreamBzip2 ? Compression::Bzip2
                                  : Compression::None;
}

bool GetCompression(Context& ctx, const toml::table& table, Compression* out) {
    uint32_t value;
    // With `numbers` false, compression can only be given by name.
    if (!GetName(ctx, table, "compression", kCompressionNames, "compression", false, &value)) return false;
    *out = CompressionFromValue(value);
    return true;
}

// `languages` of a [[file]], [[ini]], [[registry]] or [[patch]] table: language indexes or
// names, ascending and each once; every language when the key is absent.
void GetLanguages(Context& ctx, const toml::table& table, const Project& project,
                  std::vector<int>* languages) {
    if (const toml::node* node = Find(table, "languages")) {
        const toml::array* list = node->as_array();
        // A non-list value adds nothing, and the key is still present, so `languages` is not
        // filled with every language either.
        if (!list) Error(ctx, node->source(), "'languages' must be a list of language indexes or names");
        for (size_t i = 0; list && i < list->size(); ++i) {
            const toml::node& item = *list->get(i);
            int index = -1;
            if (item.is_integer()) {
                int64_t n = item.as_integer()->get();
                // An out-of-range number leaves index at -1 and is reported below.
                if (n >= 0 && n < int64_t(project.languages.size())) index = int(n);
            } else if (item.is_string()) {
                // A name is compared exactly against each nameUtf8; if several languages share it,
                // the last one wins.
                for (size_t k = 0; k < project.languages.size(); ++k)
                    if (project.languages[k].nameUtf8 == item.as_string()->get()) index = int(k);
            }
            if (index < 0)
                Error(
                    ctx, item.source(),
                    "no such language (there are " + std::to_string(project.languages.size()) + ", from 0)");
            else
                languages->push_back(index);
        }
        // Sorting and removing duplicates give ascending indexes, each once: ["de", 0, 0] with
        // "de" at index 2 gives {0, 2}. This also covers any entries the caller had already put in
        // `languages`.
        std::sort(languages->begin(), languages->end());
        languages->erase(std::unique(languages->begin(), languages->end()), languages->end());
    } else {
        // With the key absent, the result is every index from 0 to n-1, in order.
        for (size_t k = 0; k < project.languages.size(); ++k) languages->push_back(int(k));
    }
}

}  // namespace project_reading
