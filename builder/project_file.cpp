// Reading a project file (TOML) into a Project. Every check reports the file, line and column
// of the value at fault and goes on, so one run shows all the mistakes it can.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <toml++/toml.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "builder/codepage.h"
#include "builder/default_look.h"
#include "builder/default_texts.h"
#include "builder/file_sources.h"
#include "builder/file_targets.h"
#include "builder/names.h"
#include "builder/picture_files.h"
#include "builder/project.h"
#include "format/install_path.h"
#include "format/uninstall_log.h"

namespace fs = std::filesystem;

namespace {

struct Context {
    std::string path;    // as the user named it
    std::string folder;  // base of relative paths
    std::vector<std::string>* errors;
    std::vector<std::string>* warnings;
    std::set<std::string> reported;  // a text used in many places is at fault only once
};

std::string Where(const Context& ctx, const toml::source_region& at) {
    std::ostringstream text;
    text << ctx.path << ":" << at.begin.line << ":" << at.begin.column << ": ";
    return text.str();
}

void Report(Context& ctx, std::vector<std::string>* list, const std::string& text) {
    if (ctx.reported.insert(text).second) list->push_back(text);
}

void Error(Context& ctx, const toml::source_region& at, const std::string& message) {
    Report(ctx, ctx.errors, Where(ctx, at) + "error: " + message);
}

void Warning(Context& ctx, const toml::source_region& at, const std::string& message) {
    Report(ctx, ctx.warnings, Where(ctx, at) + "warning: " + message);
}

SourceLocation Location(const toml::source_region& at) {
    return SourceLocation{int(at.begin.line), int(at.begin.column)};
}

std::string Resolve(const Context& ctx, const std::string& path) {
    if (path.empty() || fs::path(path).is_absolute()) return path;
    return (fs::path(ctx.folder) / path).lexically_normal().string();
}

// The edit distance of two names without regard to ASCII case, a swap of two neighbours counting
// as one edit (optimal string alignment).
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    auto same = [](char x, char y) { return tolower(uint8_t(x)) == tolower(uint8_t(y)); };
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] =
                std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + !same(a[i - 1], b[j - 1])});
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The known name nearest to a misspelt one, or "" when none is close: a typo or two, scaled to
// the name's length, so that a short stranger is not taken for a long name.
std::string NearestName(std::string_view name, const std::vector<std::string_view>& known) {
    size_t allowed = name.size() <= 4 ? 1 : name.size() <= 9 ? 2 : 3;
    std::string_view best;
    size_t bestDistance = allowed + 1;
    for (std::string_view candidate : known) {
        size_t distance = EditDistance(name, candidate);
        if (distance < bestDistance && distance < name.size()) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return std::string(best);
}

// "unknown KIND 'name' WHERE" followed by the nearest known name, or else the whole list.
std::string UnknownName(const std::string& head, std::string_view name,
                        const std::vector<std::string_view>& known) {
    std::string nearest = NearestName(name, known);
    if (!nearest.empty()) return head + "; did you mean `" + nearest + "`?";
    std::string list;
    for (std::string_view candidate : known) list += (list.empty() ? "" : ", ") + std::string(candidate);
    return head + " (expected one of " + list + ")";
}

// Reports every key of `table` that is not in `known`.
void CheckKeys(Context& ctx, const toml::table& table, std::initializer_list<const char*> known,
               const char* where) {
    std::vector<std::string_view> names(known.begin(), known.end());
    for (auto&& [key, node] : table) {
        if (std::find(names.begin(), names.end(), key.str()) != names.end()) continue;
        Error(ctx, key.source(),
              UnknownName("unknown key '" + std::string(key.str()) + "' in " + where, key.str(), names));
    }
}

// Converts a UTF-8 text of the project to the install data's code page.
bool ToAnsi(Context& ctx, const toml::node& node, const std::string& utf8, std::string* ansi) {
    if (utf8.find('\0') != std::string::npos) {
        Error(ctx, node.source(), "text contains a NUL character");
        return false;
    }
    std::string bad;
    if (!Utf8ToAnsi(utf8, ansi, &bad)) {
        Error(ctx, node.source(),
              bad == "invalid UTF-8" ? "text is not valid UTF-8"
                                     : "character '" + bad + "' has no Windows-1252 code");
        return false;
    }
    return true;
}

const toml::node* Find(const toml::table& table, const char* key) { return table.get(key); }

// A path of the install data as the project wrote it, with control characters made visible.
std::string ShowPath(const std::string& ansi) {
    std::string shown;
    for (char c : AnsiToUtf8(ansi)) {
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

// Why Windows cannot create the destination `ansi` (a folder with `folder`), as a message that
// starts with `label`; "" when it can.
std::string DestinationProblem(const std::string& label, const std::string& ansi, bool folder) {
    InstallPathCheck check =
        CheckInstallPath(ansi.data(), uint32_t(std::min<size_t>(ansi.size(), 0xFFFFFFFFu)), folder);
    if (check.problem == InstallPathOk) return "";
    if (check.problem == InstallPathEmpty) return label + " is empty";
    std::string head = label + " '" + ShowPath(ansi) + "'";
    if (check.problem == InstallPathTooLong)
        return head + " is longer than " + std::to_string(kInstallPathMaxLength) + " characters";
    std::string piece = "'" + ShowPath(ansi.substr(check.at, check.length)) + "'";
    uint8_t c = uint8_t(ansi[check.at]);
    switch (check.problem) {
        case InstallPathEmptyName:
            return head + " has an empty name (a leading or doubled '\\')";
        case InstallPathDotName:
            return head + ": " + piece + " cannot be a name";
        case InstallPathTrailingSeparator:
            return head + " must name a file, not end in '\\'";
        case InstallPathBadCharacter:
            if (c < 0x20) {
                char hex[8];
                snprintf(hex, sizeof hex, "0x%02X", unsigned(c));
                return head + ": Windows names cannot hold the control character " + hex;
            }
            return head + ": Windows names cannot hold '" + char(c) + "'";
        case InstallPathReservedName:
            return head + ": " + piece + " is a device name on Windows";
        default:
            return head + ": " + piece + " ends in a " +
                   (ansi[check.at + check.length - 1] == ' ' ? "space" : "dot") + ", which Windows drops";
    }
}

// A destination is relative to its folder kind, so a path such as 'C:\Tools\x.dll' would only
// be refused for its ':'. Says how to reach another folder instead; `folder` when the destination
// names a folder (a FolderOnly entry, or the folder a folder source goes into).
std::string AbsoluteDestinationProblem(const std::string& ansi, bool folder) {
    std::string text = "destination '" + ShowPath(ansi) +
                       "' is an absolute path, but a destination is relative to its 'folder' (the "
                       "install folder unless 'folder' names another). To install outside the install "
                       "folder, ";
    size_t slash = ansi.find_last_of('\\');
    std::string parent = ansi.substr(0, slash), name = ansi.substr(slash + 1);
    if (!parent.empty() && parent.back() == ':') parent += '\\';  // "C:\x" lies in "C:\"
    bool split = !folder && slash != std::string::npos && !name.empty() && !parent.empty() && parent != "\\";
    if (split)
        text += "write folder = \"custom\", custom_folder = '" + ShowPath(parent) +
                "' (macros allowed) and destination = '" + ShowPath(name) + "'";
    else
        text += "use folder = \"custom\" and give that folder as custom_folder (macros allowed)";
    return text +
           ", or use one of the folder kinds windows, shared-system, fonts, desktop, common-desktop, temp, "
           "documents, appdata";
}

// Why a [[file]]'s `destination` cannot be used, or "".
std::string FileDestinationProblem(const std::string& ansi, bool folder) {
    if (IsAbsoluteDestination(ansi)) return AbsoluteDestinationProblem(ansi, folder);
    return DestinationProblem("destination", ansi, folder);
}

bool GetString(Context& ctx, const toml::table& table, const char* key, std::string* out) {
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
    if (numbers && node.is_integer()) {
        int64_t value = node.as_integer()->get();
        if (value < 0 || value > 0xFFFFFFFFLL) {
            Error(ctx, node.source(), std::string(what) + " number out of range");
            return false;
        }
        *out = uint32_t(value);
        return true;
    }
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

Compression CompressionFromValue(uint32_t value) {
    return value == StreamZlib    ? Compression::Zlib
           : value == StreamBzip2 ? Compression::Bzip2
                                  : Compression::None;
}

bool GetCompression(Context& ctx, const toml::table& table, Compression* out) {
    uint32_t value;
    if (!GetName(ctx, table, "compression", kCompressionNames, "compression", false, &value)) return false;
    *out = CompressionFromValue(value);
    return true;
}

// A colour written "#RRGGBB", stored as a COLORREF (0x00BBGGRR); with `system`, "default"
// asks for the system's colour.
bool GetColour(Context& ctx, const toml::table& table, const char* key, bool system, uint32_t* out) {
    std::string text;
    if (!GetString(ctx, table, key, &text)) return false;
    if (system && (text == "default" || text == "Default")) {
        *out = kDefaultColour;
        return true;
    }
    bool ok = text.size() == 7 && text[0] == '#' &&
              text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!ok) {
        Error(ctx, Find(table, key)->source(),
              std::string("'") + key + "' must be a colour \"#RRGGBB\"" + (system ? " or \"default\"" : ""));
        return false;
    }
    uint32_t rgb = uint32_t(strtoul(text.c_str() + 1, nullptr, 16));
    *out = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16);
    return true;
}

void GetOptionalColour(Context& ctx, const toml::table& table, const char* key,
                       std::optional<uint32_t>* out) {
    uint32_t colour;
    if (GetColour(ctx, table, key, true, &colour)) *out = colour;
}

// A picture file of the project, or "" for none. Transparent parts are laid over `background`.
void GetPicture(Context& ctx, const toml::table& table, const char* key, uint32_t background,
                ProjectPicture* picture) {
    std::string path;
    if (!GetString(ctx, table, key, &path)) return;
    picture->given = true;
    if (path.empty()) return;
    std::string why;
    if (!ReadPictureFile(Resolve(ctx, path), background, &picture->dib, &why))
        Error(ctx, Find(table, key)->source(), std::string(key) + " '" + path + "': " + why);
}

// The colours, pictures and full-screen background of the wizard.
void ReadLook(Context& ctx, const toml::table& table, ProjectSetup* setup) {
    ProjectLook& look = setup->look;
    struct Bit {
        const char* key;
        uint32_t bit;
    } bits[] = {{"full_screen", LayoutFullScreen},
                {"gradient", LayoutGradient},
                {"start_maximized", LayoutStartMaximized},
                {"captioned_background", LayoutCaptionedBackground}};
    bool on;
    for (const Bit& bit : bits)
        if (GetBool(ctx, table, bit.key, &on) && on) setup->layoutFlags |= bit.bit;
    GetBool(ctx, table, "page_title_in_caption", &look.pageTitleInCaption);
    GetColour(ctx, table, "background_colour", false, &look.backgroundColour);
    GetColour(ctx, table, "gradient_end_colour", false, &look.gradientEndColour);
    GetOptionalColour(ctx, table, "page_colour", &look.pageColour);
    GetOptionalColour(ctx, table, "page_text_colour", &look.pageTextColour);
    GetOptionalColour(ctx, table, "edit_colour", &look.editColour);
    GetOptionalColour(ctx, table, "banner_colour", &look.bannerColour);
    GetOptionalColour(ctx, table, "banner_text_colour", &look.bannerTextColour);
    GetOptionalColour(ctx, table, "side_panel_colour", &look.sidePanelColour);
    GetOptionalColour(ctx, table, "button_bar_colour", &look.buttonBarColour);
    GetPicture(ctx, table, "side_picture", OpaqueColour(LookColours(look, true).sidePanel),
               &look.sidePicture);
    GetPicture(ctx, table, "banner_picture", OpaqueColour(LookColours(look, false).banner),
               &look.bannerPicture);
}

// Placement of the background picture: "stretch", "tile", or a horizontal and a vertical word
// ("right bottom"); a single "centre" centres both ways.
bool PlacementBits(const std::string& text, uint32_t* bits) {
    auto horizontal = [](const std::string& w, uint32_t* b) {
        if (w == "left") return true;
        if (w == "centre" || w == "center") return *b |= LayoutPictureCentreX, true;
        if (w == "right") return *b |= LayoutPictureRight, true;
        return false;
    };
    auto vertical = [](const std::string& w, uint32_t* b) {
        if (w == "top") return true;
        if (w == "centre" || w == "center") return *b |= LayoutPictureCentreY, true;
        if (w == "bottom") return *b |= LayoutPictureBottom, true;
        return false;
    };
    *bits = 0;
    size_t space = text.find(' ');
    if (space != std::string::npos)
        return horizontal(text.substr(0, space), bits) && vertical(text.substr(space + 1), bits);
    if (text == "stretch") return *bits = LayoutPictureStretch, true;
    if (text == "tile") return *bits = LayoutPictureTile, true;
    if (text == "centre" || text == "center")
        return *bits = LayoutPictureCentreX | LayoutPictureCentreY, true;
    return horizontal(text, bits) || vertical(text, bits);
}

// A picture of the full-screen background; transparent parts lie over the background colour.
bool GetBackgroundPicture(Context& ctx, const toml::table& table, const char* key, const ProjectSetup& setup,
                          ProjectBackgroundVariant* variant) {
    std::string path, why;
    if (!GetString(ctx, table, key, &path)) return false;
    if (!ReadPictureFile(Resolve(ctx, path), setup.look.backgroundColour, &variant->dib, &why)) {
        Error(ctx, Find(table, key)->source(), std::string(key) + " '" + path + "': " + why);
        return false;
    }
    DibInfo info;
    ParseDib(variant->dib.data(), variant->dib.size(), &info);
    variant->width = info.width;
    variant->height = info.height;
    return true;
}

// The full-screen background's pictures (one, or one per screen size) and its title.
void ReadBackground(Context& ctx, const toml::table& table, ProjectSetup* setup) {
    ProjectBackground& background = setup->background;
    const toml::node* single = Find(table, "background_picture");
    const toml::node* list = Find(table, "background_pictures");
    if (single && list)
        Error(ctx, list->source(), "give either 'background_picture' or 'background_pictures'");
    ProjectBackgroundVariant variant;
    if (single && !list && GetBackgroundPicture(ctx, table, "background_picture", *setup, &variant))
        background.variants.push_back(variant);
    if (list) {
        const toml::array* items = list->as_array();
        if (!items || items->empty() || !items->is_array_of_tables())
            Error(ctx, list->source(),
                  "'background_pictures' must be a list of { width, height, picture } tables");
        else
            for (const toml::node& item : *items) {
                const toml::table& entry = *item.as_table();
                CheckKeys(ctx, entry, {"width", "height", "picture"}, "a background picture");
                int64_t width = 0, height = 0;
                bool sized = GetInteger(ctx, entry, "width", 1, 100000, &width) &&
                             GetInteger(ctx, entry, "height", 1, 100000, &height);
                if (!Find(entry, "width") || !Find(entry, "height") || !Find(entry, "picture")) {
                    Error(ctx, entry.source(), "a background picture needs 'width', 'height' and 'picture'");
                    continue;
                }
                if (sized && GetBackgroundPicture(ctx, entry, "picture", *setup, &variant)) {
                    variant.width = int32_t(width);
                    variant.height = int32_t(height);
                    background.variants.push_back(variant);
                }
            }
    }
    std::string placement = "centre";
    uint32_t bits = 0;
    if (GetString(ctx, table, "background_placement", &placement) && !PlacementBits(placement, &bits))
        Error(ctx, Find(table, "background_placement")->source(),
              "'background_placement' must be \"stretch\", \"tile\", \"centre\" or a horizontal word (left, "
              "centre, "
              "right) and a vertical word (top, centre, bottom), such as \"right bottom\"");
    if (!background.variants.empty() && PlacementBits(placement, &bits)) setup->layoutFlags |= bits;

    GetText(ctx, table, "background_title", &background.title);
    int64_t value;
    if (GetText(ctx, table, "background_title_font", &background.font) && background.font.size() > 31)
        Error(ctx, Find(table, "background_title_font")->source(), "font name is longer than 31 characters");
    if (GetInteger(ctx, table, "background_title_size", 1, 500, &value)) background.fontSize = int32_t(value);
    if (GetInteger(ctx, table, "background_title_weight", 1, 1000, &value))
        background.weight = int32_t(value);
    GetBool(ctx, table, "background_title_italic", &background.italic);
    GetColour(ctx, table, "background_title_colour", false, &background.colour);
    GetColour(ctx, table, "background_title_shadow_colour", false, &background.shadowColour);
    std::string align;
    if (GetString(ctx, table, "background_title_align", &align)) {
        if (align != "left" && align != "right")
            Error(ctx, Find(table, "background_title_align")->source(),
                  "'background_title_align' must be \"left\" or \"right\"");
        background.rightAlign = align == "right";
    }
    if (background.title.empty())
        for (const char* key : {"background_title_font", "background_title_size", "background_title_weight",
                                "background_title_italic", "background_title_colour",
                                "background_title_shadow_colour", "background_title_align"})
            if (const toml::node* node = Find(table, key))
                Error(ctx, node->source(), std::string("'") + key + "' needs 'background_title'");
    // The background window, and so all of this, exists only in full-screen mode.
    if (!(setup->layoutFlags & LayoutFullScreen))
        for (const char* key :
             {"background_picture", "background_pictures", "background_placement", "background_title"})
            if (const toml::node* node = Find(table, key))
                Error(ctx, node->source(), std::string("'") + key + "' needs 'full_screen = true'");
}

// A size of the project: a number of bytes, or a string such as "1.44MB" (see ParseByteSize).
bool GetSize(Context& ctx, const toml::table& table, const char* key, uint64_t low, uint64_t high,
             uint64_t* out) {
    const toml::node* node = Find(table, key);
    if (!node) return false;
    uint64_t value = 0;
    bool ok = false;
    if (node->is_integer()) {
        ok = node->as_integer()->get() >= 0;
        value = uint64_t(node->as_integer()->get());
    } else if (node->is_string()) {
        ok = ParseByteSize(node->as_string()->get(), &value);
    }
    if (!ok) {
        Error(ctx, node->source(),
              std::string("'") + key +
                  "' must be a number of bytes or a size such as \"1.44MB\", \"640KB\" or \"floppy\"");
        return false;
    }
    if (value < low || value > high) {
        Error(ctx, node->source(),
              std::string("'") + key + "' must be from " + std::to_string(low) + " to " +
                  std::to_string(high) + " bytes");
        return false;
    }
    *out = value;
    return true;
}

// Split data volumes, download parts and the uninstaller.
void ReadDataOptions(Context& ctx, const toml::table& table, ProjectSetup* setup) {
    // A volume holds its u32 size field and at least one byte of data.
    if (GetSize(ctx, table, "volume_size", kVolumeHeaderSize + 1, 0xFFFFFFFFu, &setup->volumeSize))
        setup->volumeSizeAt = Location(Find(table, "volume_size")->source());
    if (GetSize(ctx, table, "first_volume_size", 0, 0xFFFFFFFFu, &setup->firstVolumeSize)) {
        setup->hasFirstVolumeSize = true;
        setup->firstVolumeSizeAt = Location(Find(table, "first_volume_size")->source());
    }

    if (GetBool(ctx, table, "download", &setup->download) && setup->download && setup->downloadBase.empty())
        Error(ctx, Find(table, "download")->source(), "downloaded files need [setup] 'download_base'");
    std::string folder;
    if (GetString(ctx, table, "download_folder", &folder)) setup->downloadFolder = Resolve(ctx, folder);

    std::string uninstaller;
    const toml::node* given = Find(table, "uninstaller");
    if (given && given->is_boolean()) {
        if (given->as_boolean()->get())
            Error(ctx, given->source(), "'uninstaller' is a path, or false for none");
        else
            setup->noUninstaller = true;
    } else if (GetString(ctx, table, "uninstaller", &uninstaller)) {
        const toml::node& at = *Find(table, "uninstaller");
        std::string why;
        if (!ReadWholeFile(Resolve(ctx, uninstaller), &setup->uninstallerImage, &why))
            Error(ctx, at.source(), "uninstaller '" + uninstaller + "' " + why);
        else if (setup->uninstallerImage.empty())
            Error(ctx, at.source(), "uninstaller '" + uninstaller + "' is empty");
        else if (setup->uninstallerImage.size() > 0x7FFFFFFFu)
            Error(ctx, at.source(), "uninstaller '" + uninstaller + "' is larger than 2 GB");
        else
            setup->hasUninstaller = true;
    }
    if (GetText(ctx, table, "uninstaller_destination", &setup->uninstallerDestination)) {
        const toml::node& at = *Find(table, "uninstaller_destination");
        for (char& c : setup->uninstallerDestination)
            if (c == '/') c = '\\';
        std::string problem =
            IsAbsoluteDestination(setup->uninstallerDestination)
                ? "uninstaller_destination '" + ShowPath(setup->uninstallerDestination) +
                      "' is an absolute path; the uninstaller goes below the install folder, so give a "
                      "path relative to it"
                : DestinationProblem("uninstaller_destination", setup->uninstallerDestination, false);
        if (setup->noUninstaller)
            Error(ctx, at.source(), "'uninstaller_destination' has no use with uninstaller = false");
        else if (!problem.empty())
            Error(ctx, at.source(), problem);
    }
}

// The setup file's version information and icon, and the Uninstall key's values.
void ReadIdentity(Context& ctx, const toml::table& table, ProjectSetup* setup) {
    for (const char* key : {"version", "publisher", "icon", "product_name", "description", "copyright"})
        if (const toml::node* node = Find(table, key); node && !setup->hasIdentity) {
            setup->hasIdentity = true;
            setup->identityAt = Location(node->source());
        }
    std::string ansi;
    if (GetString(ctx, table, "version", &setup->version)) {
        const toml::node& at = *Find(table, "version");
        if (setup->version.empty() || setup->version.size() > 100)
            Error(ctx, at.source(), "'version' must hold 1 to 100 characters");
        else if (ToAnsi(ctx, at, setup->version, &ansi) &&
                 !ParseVersionNumbers(setup->version, setup->versionNumbers))
            Error(ctx, at.source(), "a part of 'version' is larger than 65535");
    }
    if (GetString(ctx, table, "publisher", &setup->publisher))
        ToAnsi(ctx, *Find(table, "publisher"), setup->publisher, &ansi);
    for (auto [key, text] : {std::pair{"publisher", &setup->publisher},
                             {"product_name", &setup->productName},
                             {"description", &setup->description},
                             {"copyright", &setup->copyright}}) {
        if (!GetString(ctx, table, key, text)) continue;
        if (text->size() > 1000 || text->find('\0') != std::string::npos)
            Error(ctx, Find(table, key)->source(),
                  std::string("'") + key + "' must hold at most 1000 characters and no NUL");
    }
    std::string icon;
    if (GetString(ctx, table, "icon", &icon)) {
        const toml::node& at = *Find(table, "icon");
        setup->iconAt = Location(at.source());
        std::vector<uint8_t> bytes;
        std::string why;
        std::vector<std::string> skipped;
        if (!ReadWholeFile(Resolve(ctx, icon), &bytes, &why) ||
            !ParseIconFile(bytes, &setup->icon, &why, &skipped))
            Error(ctx, at.source(), "icon '" + icon + "' " + why);
        for (const std::string& image : skipped)
            Warning(ctx, at.source(), "icon '" + icon + "': " + image + "; left out");
    }
}

// ---------------------------------------------------------------------------------------------
// [setup]

void ReadSetup(Context& ctx, const toml::table& root, Project* project) {
    ProjectSetup& setup = project->setup;
    setup.name = fs::path(project->path).stem().string();
    const toml::table* table = GetTable(ctx, root, "setup");
    if (!table) {
        setup.output = Resolve(ctx, setup.name + ".exe");
        return;
    }
    // clang-format off
    CheckKeys(ctx, *table,
              {"name", "engine", "output", "compression", "width", "height", "font", "font_size",
               "button_bar_height", "button_bar_line", "visual_styles", "remove_other_languages",
               "installed_key", "required_path", "download_base", "preset", "magic_offset", "full_screen",
               "gradient", "start_maximized", "captioned_background", "background_colour",
               "gradient_end_colour", "page_colour", "page_text_colour", "edit_colour", "banner_colour",
               "banner_text_colour", "side_panel_colour", "button_bar_colour", "page_title_in_caption",
               "side_picture", "banner_picture", "volume_size", "first_volume_size", "download",
               "download_folder", "uninstaller", "uninstaller_destination", "background_picture",
               "background_pictures", "background_placement", "background_title", "background_title_font",
               "background_title_size", "background_title_weight", "background_title_italic",
               "background_title_colour", "background_title_shadow_colour", "background_title_align",
               "version", "publisher", "icon", "product_name", "description", "copyright"},
              "[setup]");
    // clang-format on
    GetString(ctx, *table, "name", &setup.name);
    std::string engine;
    if (GetString(ctx, *table, "engine", &engine)) {
        setup.engine = Resolve(ctx, engine);
        std::string why = NotARegularFile(setup.engine);
        if (!why.empty())
            Error(ctx, Find(*table, "engine")->source(), "engine image '" + engine + "' " + why);
    }
    std::string output;
    setup.output = Resolve(ctx, GetString(ctx, *table, "output", &output) ? output : setup.name + ".exe");
    GetCompression(ctx, *table, &setup.compression);

    int64_t value;
    if (GetInteger(ctx, *table, "width", 100, 4000, &value)) setup.width = int32_t(value);
    if (GetInteger(ctx, *table, "height", 100, 4000, &value)) setup.height = int32_t(value);
    if (GetInteger(ctx, *table, "font_size", 1, 72, &value)) setup.fontSize = int32_t(value);
    if (GetInteger(ctx, *table, "button_bar_height", 0, 1000, &value)) setup.buttonBarHeight = int32_t(value);
    if (GetText(ctx, *table, "font", &setup.fontFace) && setup.fontFace.size() > 31)
        Error(ctx, Find(*table, "font")->source(), "font name is longer than 31 characters");
    bool on;
    if (GetBool(ctx, *table, "button_bar_line", &on))
        setup.frameFlags =
            on ? setup.frameFlags | FrameButtonBarEtchedLine : setup.frameFlags & ~FrameButtonBarEtchedLine;
    if (GetBool(ctx, *table, "visual_styles", &on) && on) setup.frameFlags |= FrameKeepVisualStyles;
    if (GetBool(ctx, *table, "remove_other_languages", &on) && on)
        setup.layoutFlags |= LayoutRemoveOtherLanguages;
    ReadLook(ctx, *table, &setup);
    ReadBackground(ctx, *table, &setup);
    GetText(ctx, *table, "required_path", &setup.requiredPath);
    GetText(ctx, *table, "download_base", &setup.downloadBase);
    ReadDataOptions(ctx, *table, &setup);
    ReadIdentity(ctx, *table, &setup);

    if (const toml::table* key = GetTable(ctx, *table, "installed_key")) {
        CheckKeys(ctx, *key, {"root", "path"}, "installed_key");
        setup.installedKeyRoot = 0x80000002u;  // HKLM
        GetName(ctx, *key, "root", kRegistryRootNames, "registry root", true, &setup.installedKeyRoot);
        if (!GetText(ctx, *key, "path", &setup.installedKeyPath))
            if (!Find(*key, "path")) Error(ctx, key->source(), "installed_key needs a 'path'");
    }
    if (const toml::table* preset = GetTable(ctx, *table, "preset")) {
        CheckKeys(ctx, *preset, {"page", "language"}, "preset");
        setup.hasPreset = true;
        uint32_t page;
        if (GetName(ctx, *preset, "page", kPresetPageNames, "page", true, &page)) {
            if (page > 0xFFFF)
                Error(ctx, Find(*preset, "page")->source(), "page number out of range");
            else
                setup.preset.presetPage = uint16_t(page);
        }
        if (GetInteger(ctx, *preset, "language", 0, kMaxLanguages - 1, &value))
            setup.preset.presetLanguage = uint16_t(value);
    }
    if (GetInteger(ctx, *table, "magic_offset", kMagicSearchStart, kMagicLastStart, &value)) {
        setup.hasMagicOffset = true;
        setup.magicOffset = uint32_t(value);
        setup.magicOffsetAt = Location(Find(*table, "magic_offset")->source());
    }
}

// ---------------------------------------------------------------------------------------------
// [[language]]

// Counts the directives that make wsprintf take a string argument ("%s", "%-20s", ...).
int StringDirectives(const std::string& text) {
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        size_t k = i + 1;
        while (k < text.size() && strchr("-#0123456789.l", text[k])) ++k;
        if (k < text.size() && (text[k] == 's' || text[k] == 'S')) ++count;
        if (k < text.size() && text[k] == '%') i = k;  // "%%" is a percent sign
    }
    return count;
}

// The engine formats some texts with exactly one argument: a string for 's' texts, an integer
// for 'd' texts. A second string directive would read past the argument list.
bool FormatIsSafe(const std::string& text, char conversion) {
    int strings = StringDirectives(text);
    return conversion == 's' ? strings <= 1 : strings == 0;
}

// The directive a text may carry, or 0 when it is never formatted.
char FormatOf(int section, size_t index) {
    if (section == TextsFolder && index == 8) return 'd';
    if (section == TextsConfirmation && index == 3) return 's';
    if (section == TextsFinish && index == 5) return 's';
    if (section == TextsMessages) return index == 28 ? 'd' : 's';
    return 0;
}

void ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
    for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size()))
        text->replace(at, from.size(), to);
}

// One text of the [language.texts] table: a string or { file = "path" }.
bool ReadTextValue(Context& ctx, const toml::node& node, std::string* utf8) {
    if (node.is_string()) {
        *utf8 = node.as_string()->get();
        return true;
    }
    if (const toml::table* table = node.as_table()) {
        CheckKeys(ctx, *table, {"file"}, "a text");
        std::string file;
        if (!GetString(ctx, *table, "file", &file)) {
            if (!Find(*table, "file")) Error(ctx, node.source(), "a text table needs a 'file'");
            return false;
        }
        std::vector<uint8_t> bytes;
        std::string why;
        if (!ReadWholeFile(Resolve(ctx, file), &bytes, &why)) {
            Error(ctx, Find(*table, "file")->source(), "text file '" + file + "' " + why);
            return false;
        }
        utf8->assign(bytes.begin(), bytes.end());
        if (utf8->compare(0, 3, "\xEF\xBB\xBF") == 0) utf8->erase(0, 3);  // a UTF-8 byte-order mark
        ReplaceAll(utf8, "\r\n", "\n");                                   // one line feed per break
        while (!utf8->empty() && utf8->back() == '\n') utf8->pop_back();
        return true;
    }
    Error(ctx, node.source(), "a text must be a string or { file = \"...\" }");
    return false;
}

struct PendingText {
    const toml::node* node;  // where it came from, for messages
    std::string utf8;
};

void ReadTexts(Context& ctx, const toml::table& texts,
               std::vector<PendingText> (&sections)[kTextSectionCount]) {
    for (auto&& [key, node] : texts) {
        uint32_t section;
        if (!FindName(kTextSectionNames, key.str(), &section)) {
            std::vector<std::string_view> names;
            for (size_t i = 0; i < kTextSectionNames.count; ++i)
                names.push_back(kTextSectionNames.entries[i].name);
            Error(ctx, key.source(),
                  UnknownName("unknown text section '" + std::string(key.str()) + "'", key.str(), names));
            continue;
        }
        std::vector<PendingText>& list = sections[section];
        if (const toml::array* all = node.as_array()) {
            if (all->size() > 1000) {
                Error(ctx, node.source(), "a text section holds at most 1001 texts");
                continue;
            }
            list.clear();  // a full list replaces the section
            for (const toml::node& item : *all) {
                PendingText text{&item, ""};
                if (ReadTextValue(ctx, item, &text.utf8)) list.push_back(text);
            }
        } else if (const toml::table* some = node.as_table()) {
            for (auto&& [indexKey, item] : *some) {
                std::string name(indexKey.str());
                char* end = nullptr;
                long index = name.empty() ? -1 : strtol(name.c_str(), &end, 10);
                if (index < 0 || index > 1000 || *end) {
                    Error(ctx, indexKey.source(),
                          "text index '" + name + "' must be a number from 0 to 1000");
                    continue;
                }
                PendingText text{&item, ""};
                if (!ReadTextValue(ctx, item, &text.utf8)) continue;
                if (list.size() <= size_t(index)) list.resize(size_t(index) + 1, PendingText{&item, ""});
                list[size_t(index)] = text;
            }
        } else {
            Error(ctx, node.source(),
                  "text section '" + std::string(key.str()) +
                      "' must be a list of texts or a table of index = text");
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Uninstall records (block 5189): what the uninstaller removes besides the logged files. The
// engine copies them unchanged after the language's log, so they must be whole records in the
// log's framing, uncompressed, and none of the records the engine writes itself.

bool ReservedLogId(uint32_t id) {
    return id == LogFileSection || id == LogShortcutSection || id == LogEnd || id == LogUninstallerTexts;
}

// A removal record (4670 to 4673) that the builder's uninstaller could not read would make it
// refuse the whole log: "" when sound, else why not.
std::string RemovalRecordProblem(uint16_t id, const std::vector<uint8_t>& payload, size_t length) {
    if (!IsRemovalRecord(id) || RemovalRecordIsSound(payload.data(), uint32_t(length), id)) return "";
    return "record " + std::to_string(id) +
           " does not hold the fields of a removal record (see docs/uninstall-log.md)";
}

void AppendRecord(std::vector<uint8_t>* out, uint16_t id, const std::vector<uint8_t>& payload) {
    DataBlockHeader header = {id, 0, uint32_t(payload.size())};
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&header);
    out->insert(out->end(), raw, raw + sizeof header);
    out->insert(out->end(), payload.begin(), payload.end());
}

// A file of records as the uninstaller reads them: every header whole, every payload inside.
bool CheckRecordsFile(const std::vector<uint8_t>& bytes, std::string* why) {
    if (bytes.empty()) {
        *why = "holds no record";
        return false;
    }
    size_t at = 0;
    while (at < bytes.size()) {
        DataBlockHeader h;
        if (bytes.size() - at < sizeof h) {
            *why = "ends inside a record header at byte " + std::to_string(at);
            return false;
        }
        memcpy(&h, bytes.data() + at, sizeof h);
        if (h.length > bytes.size() - at - sizeof h) {
            *why = "record " + std::to_string(h.id) + " at byte " + std::to_string(at) +
                   " is longer than the file";
            return false;
        }
        if (h.flags & BlockCompressed) {
            *why = "record " + std::to_string(h.id) + " at byte " + std::to_string(at) +
                   " is marked compressed; log records are stored as they are";
            return false;
        }
        if (ReservedLogId(h.id)) {
            *why = "record " + std::to_string(h.id) + " at byte " + std::to_string(at) +
                   " is one the setup writes itself";
            return false;
        }
        std::vector<uint8_t> payload(bytes.begin() + at + sizeof h, bytes.begin() + at + sizeof h + h.length);
        std::string problem = RemovalRecordProblem(h.id, payload, payload.size());
        if (!problem.empty()) {
            *why = problem + " at byte " + std::to_string(at);
            return false;
        }
        at += sizeof h + h.length;
    }
    return true;
}

void ReadUninstallRecords(Context& ctx, const toml::table& table, const ProjectSetup& setup,
                          ProjectLanguage* language) {
    const toml::node* node = Find(table, "uninstall_records");
    if (!node) return;
    if (setup.noUninstaller)
        Error(ctx, node->source(), "'uninstall_records' has no use with uninstaller = false");
    std::vector<uint8_t>& out = language->uninstallRecords;
    if (node->is_string()) {
        std::string file = node->as_string()->get();
        std::string why;
        if (!ReadWholeFile(Resolve(ctx, file), &out))
            Error(ctx, node->source(), "cannot read uninstall records file '" + file + "'");
        else if (!CheckRecordsFile(out, &why))
            Error(ctx, node->source(), "uninstall records file '" + file + "' " + why);
        return;
    }
    const toml::array* list = node->as_array();
    if (!list || list->empty() || !list->is_array_of_tables()) {
        Error(ctx, node->source(),
              "'uninstall_records' must be a records file or a list of { id, text } or { id, file } tables");
        return;
    }
    for (const toml::node& item : *list) {
        const toml::table& record = *item.as_table();
        CheckKeys(ctx, record, {"id", "text", "file"}, "an uninstall record");
        int64_t id = 0;
        if (!GetInteger(ctx, record, "id", 1, 0xFFFF, &id)) {
            if (!Find(record, "id")) Error(ctx, record.source(), "an uninstall record needs an 'id'");
            continue;
        }
        if (ReservedLogId(uint32_t(id)))
            Error(ctx, Find(record, "id")->source(),
                  "record id " + std::to_string(id) +
                      " is one the setup writes itself (4660, 4661, 4662, 32639)");
        std::vector<uint8_t> payload;
        std::string text, file;
        bool hasText = Find(record, "text") != nullptr, hasFile = Find(record, "file") != nullptr;
        if (hasText == hasFile) {
            Error(ctx, record.source(), "an uninstall record needs either 'text' or 'file'");
        } else if (hasText) {
            if (GetText(ctx, record, "text", &text)) payload.assign(text.begin(), text.end());
        } else if (GetString(ctx, record, "file", &file) && !ReadWholeFile(Resolve(ctx, file), &payload)) {
            Error(ctx, Find(record, "file")->source(), "cannot read '" + file + "'");
        }
        std::string problem = RemovalRecordProblem(uint16_t(id), payload, payload.size());
        if (!problem.empty()) Error(ctx, record.source(), problem);
        AppendRecord(&out, uint16_t(id), payload);
    }
}

// AppendToExistingLog suits only an add-on: installed where an earlier installation left its
// uninstaller, it adds its files to that uninstaller's log. A first installation with it finds no
// such log and leaves an uninstaller with nothing to remove, and no uninstall registration.
void WarnAppendToExistingLog(Context& ctx, const toml::array& flags) {
    for (const toml::node& item : flags) {
        uint32_t value = 0;
        bool named = item.is_string() && FindName(kPackFlagNames, item.as_string()->get(), &value);
        if (!named && item.is_integer()) value = uint32_t(item.as_integer()->get());
        if (!(value & AppendToExistingLog)) continue;
        Warning(ctx, item.source(),
                "AppendToExistingLog is for add-ons that join the uninstaller of an installation already "
                "in the folder: their files are added to its log. A first installation with it leaves an "
                "uninstaller whose log has nothing to remove, and registers none");
        return;
    }
}

void ReadLanguage(Context& ctx, const toml::table& table, const ProjectSetup& setup,
                  ProjectLanguage* language) {
    const std::string& projectName = setup.name;
    CheckKeys(ctx, table,
              {"name", "title", "default_folder", "folder_registry", "folder_ini", "pages", "flags", "flags2",
               "compression", "texts", "default_texts", "uninstall_records", "uninstaller_texts"},
              "[[language]]");
    // The default texts: the set named by `default_texts`, else the one the language's name
    // names ("German", "Deutsch"), else English.
    std::string name;
    bool hasName = GetString(ctx, table, "name", &name);
    const DefaultTextSet* set = hasName ? FindDefaultTexts(name) : nullptr;
    std::string defaults;
    if (GetString(ctx, table, "default_texts", &defaults)) {
        set = FindDefaultTexts(defaults);
        if (!set)
            Error(ctx, Find(table, "default_texts")->source(),
                  "unknown default texts '" + defaults + "' (expected one of " + DefaultTextSetNames() + ")");
    }
    if (!set) set = &kEnglishTexts;
    if (!hasName) name = set->nativeName;
    std::string title = projectName;
    GetString(ctx, table, "title", &title);
    ToAnsi(ctx, hasName ? *Find(table, "name") : table, name, &language->name);
    if (const toml::node* node = Find(table, "title"))
        ToAnsi(ctx, *node, title, &language->title);
    else
        ToAnsi(ctx, table, title, &language->title);
    if (!GetText(ctx, table, "default_folder", &language->defaultFolder) && !Find(table, "default_folder"))
        ToAnsi(ctx, Find(table, "title") ? *Find(table, "title") : table, "#Program Files#\\" + title,
               &language->defaultFolder);

    if (const toml::table* reg = GetTable(ctx, table, "folder_registry")) {
        CheckKeys(ctx, *reg, {"root", "key", "value"}, "folder_registry");
        GetName(ctx, *reg, "root", kFolderRootNames, "registry root", true, &language->folderRegRoot);
        if (!GetText(ctx, *reg, "key", &language->folderRegKey) && !Find(*reg, "key"))
            Error(ctx, reg->source(), "folder_registry needs a 'key'");
        GetText(ctx, *reg, "value", &language->folderRegValue);
    }
    if (const toml::table* ini = GetTable(ctx, table, "folder_ini")) {
        CheckKeys(ctx, *ini, {"file", "section", "key"}, "folder_ini");
        const char* keys[] = {"file", "section", "key"};
        std::string* fields[] = {&language->folderIniFile, &language->folderIniSection,
                                 &language->folderIniKey};
        for (int i = 0; i < 3; ++i)
            if (!GetText(ctx, *ini, keys[i], fields[i]) && !Find(*ini, keys[i]))
                Error(ctx, ini->source(), std::string("folder_ini needs a '") + keys[i] + "'");
    }

    language->pages = {PageWelcome, PageFolder, PageConfirmation, PageProgress, PageFinish};
    if (const toml::node* node = Find(table, "pages")) {
        const toml::array* list = node->as_array();
        if (!list) {
            Error(ctx, node->source(), "'pages' must be a list of page names");
        } else if (list->size() > size_t(kPageSequenceSize - 1)) {
            Error(ctx, node->source(), "at most 14 pages");
        } else {
            language->pages.clear();
            for (const toml::node& item : *list) {
                uint32_t page;
                if (NameValue(ctx, item, kPageNames, "page", false, &page))
                    language->pages.push_back(uint8_t(page));
            }
        }
    }
    uint32_t flags;
    if (GetFlags(ctx, table, "flags", kPackFlagNames, "language flag", &flags)) {
        if (flags > 0xFFFF) Error(ctx, Find(table, "flags")->source(), "language flags are 16 bits");
        language->packFlags = uint16_t(flags);
        if (flags & AppendToExistingLog) WarnAppendToExistingLog(ctx, *Find(table, "flags")->as_array());
    }
    GetFlags(ctx, table, "flags2", kPackFlag2Names, "language flag", &language->packFlags2);
    if (setup.look.pageTitleInCaption) language->packFlags2 |= PageTitleInCaption;
    language->compression = setup.compression;
    GetCompression(ctx, table, &language->compression);

    // Texts: the default set, then the project's overrides; "{title}" becomes the title.
    std::vector<PendingText> sections[kTextSectionCount];
    for (int s = 0; s < kTextSectionCount; ++s)
        for (size_t i = 0; i < set->sections[s].count; ++i)
            sections[s].push_back(PendingText{nullptr, set->sections[s].texts[i]});
    if (const toml::table* texts = GetTable(ctx, table, "texts")) ReadTexts(ctx, *texts, sections);
    for (int s = 0; s < kTextSectionCount; ++s) {
        for (size_t i = 0; i < sections[s].size(); ++i) {
            PendingText& text = sections[s][i];
            const toml::node* titleNode = Find(table, "title");
            const toml::node& titleAt = titleNode ? *titleNode : table;
            const toml::node& at = text.node ? *text.node : titleAt;
            // A character that only the title brings in is the title's mistake, not the text's.
            std::string ansi;
            bool ownTextConverts =
                Utf8ToAnsi(text.utf8, &ansi, nullptr) && ansi.find('\0') == std::string::npos;
            ReplaceAll(&text.utf8, "{title}", title);
            char conversion = FormatOf(s, i);
            if (conversion && !FormatIsSafe(text.utf8, conversion)) {
                Error(ctx, at.source(),
                      "text " + std::to_string(s) + "/" + std::to_string(i) +
                          (conversion == 's' ? " may hold at most one '%s'" : " may not hold '%s'"));
            }
            ToAnsi(ctx, ownTextConverts ? titleAt : at, text.utf8, &ansi);
            language->texts[s].push_back(ansi);
        }
    }
    // The uninstaller's texts (record 4660): the default set's, then `uninstaller_texts` by index.
    std::vector<std::string> uninstaller(set->uninstaller.texts,
                                         set->uninstaller.texts + set->uninstaller.count);
    std::vector<const toml::node*> uninstallerAt(uninstaller.size(), nullptr);
    if (const toml::table* own = GetTable(ctx, table, "uninstaller_texts")) {
        for (auto&& [indexKey, item] : *own) {
            std::string name(indexKey.str());
            char* end = nullptr;
            long index = name.empty() ? -1 : strtol(name.c_str(), &end, 10);
            if (index < 0 || index >= long(uninstaller.size()) || *end) {
                Error(ctx, indexKey.source(),
                      "uninstaller text index '" + name + "' must be a number from 0 to " +
                          std::to_string(uninstaller.size() - 1));
                continue;
            }
            std::string text;
            if (ReadTextValue(ctx, item, &text)) {
                uninstaller[index] = text;
                uninstallerAt[index] = &item;
            }
        }
    }
    for (size_t i = 0; i < uninstaller.size(); ++i) {
        const toml::node& at = uninstallerAt[i]       ? *uninstallerAt[i]
                               : Find(table, "title") ? *Find(table, "title")
                                                      : table;
        std::string ansi;
        ReplaceAll(&uninstaller[i], "{title}", title);
        ToAnsi(ctx, at, uninstaller[i], &ansi);
        if (ansi.size() > 4096) Error(ctx, at.source(), "an uninstaller text holds at most 4096 characters");
        language->uninstallerTexts.push_back(ansi);
    }
    ReadUninstallRecords(ctx, table, setup, language);
}

// ---------------------------------------------------------------------------------------------
// [[file]]

bool ParseVersion(const std::string& text, VersionBlock* version) {
    unsigned parts[4] = {0, 0, 0, 0};
    int count = 0;
    const char* p = text.c_str();
    while (*p && count < 4) {
        char* end;
        unsigned long value = strtoul(p, &end, 10);
        if (end == p || value > 0xFFFF) return false;
        parts[count++] = unsigned(value);
        p = end;
        if (*p == '.')
            ++p;
        else if (*p)
            return false;
    }
    if (*p || count == 0) return false;
    version->versionHigh = (parts[0] << 16) | parts[1];
    version->versionLow = (parts[2] << 16) | parts[3];
    return true;
}

std::string Backslashes(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// The keys of a shortcut do nothing without its name, and the name is the link's file name: a
// mistake in either would be silently ignored by the setup, so both are errors.
void CheckShortcutKeys(Context& ctx, const toml::table& table, const char* nameKey,
                       std::initializer_list<const char*> keys, bool allUsersFlag, const char* flagName) {
    if (const toml::node* node = Find(table, nameKey)) {
        const toml::value<std::string>* value = node->as_string();
        if (!value) return;  // reported as not a string
        const std::string& name = value->get();
        std::string lower = name;
        for (char& c : lower) c = char(tolower(uint8_t(c)));
        bool link = lower.size() > 4 && (lower.compare(lower.size() - 4, 4, ".lnk") == 0 ||
                                         lower.compare(lower.size() - 4, 4, ".pif") == 0);
        if (name.find_first_of("\\/:*?\"<>|") != std::string::npos)
            Error(
                ctx, node->source(),
                std::string("'") + nameKey + "' is a file name: no folders and none of \\ / : * ? \" < > |");
        else if (!link)
            Error(ctx, node->source(),
                  std::string("'") + nameKey + "' must end with .lnk (the link's file name)");
        return;
    }
    for (const char* key : keys)
        if (const toml::node* node = Find(table, key))
            Error(ctx, node->source(), std::string("'") + key + "' needs '" + nameKey + "'");
    if (allUsersFlag)
        Error(ctx, Find(table, "flags")->source(), std::string(flagName) + " needs '" + nameKey + "'");
}

// `languages` of a [[file]], [[ini]], [[registry]] or [[patch]] table: language indexes or
// names, ascending and each once; every language when the key is absent.
void GetLanguages(Context& ctx, const toml::table& table, const Project& project,
                  std::vector<int>* languages) {
    if (const toml::node* node = Find(table, "languages")) {
        const toml::array* list = node->as_array();
        if (!list) Error(ctx, node->source(), "'languages' must be a list of language indexes or names");
        for (size_t i = 0; list && i < list->size(); ++i) {
            const toml::node& item = *list->get(i);
            int index = -1;
            if (item.is_integer()) {
                int64_t n = item.as_integer()->get();
                if (n >= 0 && n < int64_t(project.languages.size())) index = int(n);
            } else if (item.is_string()) {
                std::string ansi;
                Utf8ToAnsi(item.as_string()->get(), &ansi, nullptr);
                for (size_t k = 0; k < project.languages.size(); ++k)
                    if (project.languages[k].name == ansi) index = int(k);
            }
            if (index < 0)
                Error(
                    ctx, item.source(),
                    "no such language (there are " + std::to_string(project.languages.size()) + ", from 0)");
            else
                languages->push_back(index);
        }
        std::sort(languages->begin(), languages->end());
        languages->erase(std::unique(languages->begin(), languages->end()), languages->end());
    } else {
        for (size_t k = 0; k < project.languages.size(); ++k) languages->push_back(int(k));
    }
}

void ReadFile(Context& ctx, const toml::table& table, const Project& project,
              std::vector<ProjectFile>* files) {
    CheckKeys(ctx, table, {"source",        "destination",   "folder",        "flags",
                           "options",       "languages",     "compression",   "times",
                           "systems",       "run_stage",     "icon_index",    "shortcut_folders",
                           "shortcut_name", "shortcut_args", "shortcut_icon", "shortcut_show",
                           "desktop_name",  "desktop_args",  "desktop_icon",  "desktop_show",
                           "run_args",      "custom_folder", "version",       "version_language",
                           "download",      "delta"},
              "[[file]]");
    ProjectFile file;
    file.at = Location(table.source());
    file.compression = project.setup.compression;
    GetCompression(ctx, table, &file.compression);
    GetFlags(ctx, table, "flags", kFileFlagNames, "file flag", &file.flags);
    file.flags &= ~uint32_t(FileHasFileTimes | FileInPartFile | FileOsMaskBits | FileRunStageMask);
    uint32_t systems = FileOsMaskBits;
    if (GetFlags(ctx, table, "systems", kSystemNames, "system", &systems) && (systems & ~FileOsMaskBits)) {
        Error(ctx, Find(table, "systems")->source(), "system numbers must be OsMask bits");
    }
    file.flags |= systems & FileOsMaskBits;
    int64_t value;
    if (GetInteger(ctx, table, "run_stage", 0, 4, &value)) file.flags |= uint32_t(value) << kRunStageShift;
    GetFlags(ctx, table, "options", kFileOptionNames, "file option", &file.options);
    // The setup reads these options only when it registers the file.
    if ((file.options & (OptionRegisterByImport | OptionRegisterTypeLibrary)) &&
        !(file.flags & FileSelfRegister))
        Error(ctx, Find(table, "options")->source(),
              "options 'RegisterByImport' and 'RegisterTypeLibrary' need the flag 'SelfRegister'");
    uint32_t show;
    if (GetName(ctx, table, "shortcut_show", kShowModeNames, "show mode", false, &show)) file.options |= show;
    if (GetName(ctx, table, "desktop_show", kShowModeNames, "show mode", false, &show))
        file.options |= show << 2;
    if (GetInteger(ctx, table, "icon_index", 0, 0xFFFF, &value)) file.iconIndex = uint16_t(value);
    GetBool(ctx, table, "times", &file.times);
    file.download = project.setup.download && FileHasContent(file);
    if (GetBool(ctx, table, "download", &file.download) && file.download) {
        const toml::node& at = *Find(table, "download");
        if (!FileHasContent(file))
            Error(ctx, at.source(), "only a file whose content is stored can be downloaded");
        else if (project.setup.downloadBase.empty())
            Error(ctx, at.source(), "downloaded files need [setup] 'download_base'");
    }
    GetName(ctx, table, "folder", kFolderKindNames, "folder", true, &file.folderKind);
    std::string delta;
    if (GetString(ctx, table, "delta", &delta)) {
        if (delta == "always")
            file.delta = DeltaMode::Always;
        else if (delta == "never")
            file.delta = DeltaMode::Never;
        else if (delta != "auto")
            Error(ctx, Find(table, "delta")->source(), "delta must be \"auto\", \"always\" or \"never\"");
    }

    const char* stringKeys[] = {nullptr,         "shortcut_folders", "shortcut_name", "shortcut_args",
                                "shortcut_icon", "desktop_name",     "desktop_args",  "desktop_icon",
                                "run_args",      "custom_folder"};
    for (int s = 1; s <= kFileStringsAlwaysStored; ++s) GetText(ctx, table, stringKeys[s], &file.strings[s]);
    CheckShortcutKeys(ctx, table, "shortcut_name",
                      {"shortcut_folders", "shortcut_args", "shortcut_icon", "shortcut_show", "icon_index"},
                      file.flags & FileShortcutAllUsers, "ShortcutAllUsers");
    CheckShortcutKeys(ctx, table, "desktop_name", {"desktop_args", "desktop_icon", "desktop_show"},
                      file.flags & FileDesktopShortcutAllUsers, "DesktopShortcutAllUsers");
    if (file.folderKind == FolderFromString9 && !Find(table, "custom_folder"))
        Error(ctx, table.source(), "folder \"custom\" needs a 'custom_folder'");
    if (file.folderKind != FolderFromString9 && Find(table, "custom_folder"))
        Error(ctx, Find(table, "custom_folder")->source(), "'custom_folder' needs folder = \"custom\"");

    std::string versionText;
    if (GetString(ctx, table, "version", &versionText)) {
        if (ParseVersion(versionText, &file.version))
            file.hasVersion = true;
        else
            Error(ctx, Find(table, "version")->source(), "version must look like 1.2.3.4");
    }
    if (GetInteger(ctx, table, "version_language", 0, 0xFFFF, &value)) {
        file.version.languageId = uint32_t(value);
        file.hasVersion = true;
    }

    GetLanguages(ctx, table, project, &file.languages);

    std::string destination;
    const toml::node* destinationNode = Find(table, "destination");
    bool hasDestination = GetText(ctx, table, "destination", &destination);
    destination = Backslashes(destination);
    std::string source;
    const toml::node* sourceNode = Find(table, "source");
    bool hasSource = GetString(ctx, table, "source", &source);
    file.projectPath = source;
    if (hasDestination || hasSource)
        file.targetAt = Location((hasDestination ? destinationNode : sourceNode)->source());

    if (!FileHasContent(file)) {
        // Folders, files beside the setup and files copied from beside it store no content; a
        // source (one file) only gives the length and checksum.
        if (!hasDestination) {
            Error(ctx, table.source(), "this entry needs a 'destination'");
            return;
        }
        std::string problem = FileDestinationProblem(destination, file.flags & FileFolderOnly);
        if (!problem.empty()) {
            Error(ctx, destinationNode->source(), problem);
            return;
        }
        file.strings[0] = destination;
        file.label = hasSource ? "'" + source + "'" : "the entry '" + ShowPath(destination) + "'";
        if (hasSource) {
            file.source = Resolve(ctx, source);
            std::string why = NotARegularFile(file.source);
            if (!why.empty()) {
                Error(ctx, sourceNode->source(), "source '" + source + "': " + why);
                return;
            }
        }
        files->push_back(file);
        return;
    }
    if (!hasSource) {
        if (!sourceNode) Error(ctx, table.source(), "[[file]] needs a 'source'");
        return;
    }
    SourceKind kind;
    std::vector<SourceMatch> matches;
    std::vector<SourceSkip> skipped;
    std::string why;
    if (!ExpandSource(Resolve(ctx, source), &kind, &matches, &skipped, &why)) {
        Error(ctx, sourceNode->source(), "source '" + source + "': " + why);
        return;
    }
    for (const SourceSkip& skip : skipped)
        Warning(ctx, sourceNode->source(),
                "source '" + source + "': skipped '" + skip.relative + "', " + skip.why);
    // For a folder or pattern the destination is the folder the matches go into.
    if (hasDestination) {
        std::string problem = FileDestinationProblem(destination, kind != SourceKind::File);
        if (!problem.empty()) {
            Error(ctx, destinationNode->source(), problem);
            return;
        }
    }
    for (const SourceMatch& match : matches) {
        ProjectFile one = file;
        one.source = match.path;
        std::string relative, bad;
        if (!Utf8ToAnsi(Backslashes(match.relative), &relative, &bad)) {
            Error(ctx, sourceNode->source(),
                  "source '" + source + "': the name '" + match.relative + "' " +
                      (bad == "invalid UTF-8" ? "is not valid UTF-8"
                                              : "has a character '" + bad + "' with no Windows-1252 code"));
            continue;
        }
        one.label = kind == SourceKind::File ? "'" + source + "'"
                                             : "'" + match.relative + "' of source '" + source + "'";
        if (kind == SourceKind::File)
            one.strings[0] = hasDestination ? destination : relative;
        else
            one.strings[0] = destination.empty()          ? relative
                             : destination.back() == '\\' ? destination + relative
                                                          : destination + "\\" + relative;
        std::string problem = DestinationProblem(
            "source '" + source + "': the name '" + match.relative + "' gives the destination",
            one.strings[0], false);
        if (!problem.empty()) {
            Error(ctx, sourceNode->source(), problem);
            continue;
        }
        files->push_back(one);
    }
}

// Two entries that write the same file in one run: the later one silently replaces the earlier,
// and the earlier one's shortcuts then open the wrong file. Entries of different languages, or
// for different Windows versions, never meet in a run and may share a destination.
void CheckTargets(Context& ctx, const Project& project) {
    // The uninstaller is the first entry of every language's table when the setup has one.
    ProjectFile uninstaller;
    uninstaller.flags = FileOsMaskBits;
    uninstaller.strings[FileStringPath] = project.setup.uninstallerDestination;
    for (size_t k = 0; k < project.languages.size(); ++k) uninstaller.languages.push_back(int(k));
    std::vector<const ProjectFile*> files;
    bool hasUninstaller = !project.setup.noUninstaller;
    if (hasUninstaller) files.push_back(&uninstaller);
    for (const ProjectFile& file : project.files) files.push_back(&file);

    for (const TargetClash& clash : FindTargetClashes(files)) {
        const ProjectFile& earlier = *files[clash.earlier];
        const ProjectFile& later = *files[clash.later];
        std::string where = ctx.path + ":" + std::to_string(later.targetAt.line) + ":" +
                            std::to_string(later.targetAt.column) + ": error: ";
        std::string language;
        if (project.languages.size() > 1)
            language = " in language " + std::to_string(clash.language) + " '" +
                       AnsiToUtf8(project.languages[size_t(clash.language)].name) + "'";
        if (hasUninstaller && clash.earlier == 0) {
            Report(ctx, ctx.errors,
                   where + later.label + " installs to " + DescribeTarget(later) +
                       ", where the uninstaller goes (uninstaller_destination): it would replace the "
                       "uninstaller. Give it another destination, or set uninstaller_destination");
            continue;
        }
        std::string first = ctx.path + ":" + std::to_string(earlier.targetAt.line) + ":" +
                            std::to_string(earlier.targetAt.column);
        Report(ctx, ctx.errors,
               where + later.label + " and " + earlier.label + " (" + first + ") both install to " +
                   DescribeTarget(later) + language +
                   ": the later one would replace the earlier. Give one of them another destination, or "
                   "different 'languages' or 'systems'");
    }
}

// ---------------------------------------------------------------------------------------------
// [[ini]], [[registry]], [[patch]]

// A text that the table must give and that must not be empty; false (reported) otherwise.
bool RequiredText(Context& ctx, const toml::table& table, const char* key, const char* where,
                  std::string* out) {
    if (!GetText(ctx, table, key, out)) {
        if (!Find(table, key)) Error(ctx, table.source(), std::string(where) + " needs a '" + key + "'");
        return false;
    }
    if (out->empty()) {
        Error(ctx, Find(table, key)->source(), std::string("'") + key + "' must not be empty");
        return false;
    }
    return true;
}

// `uninstall`: "remove" (the default: the uninstaller removes what the record writes) or "keep".
void GetUninstallChoice(Context& ctx, const toml::table& table, ProjectListEntry* entry) {
    std::string choice;
    if (!GetString(ctx, table, "uninstall", &choice)) return;
    if (choice == "keep")
        entry->keep = true;
    else if (choice != "remove")
        Error(ctx, Find(table, "uninstall")->source(), "'uninstall' must be \"remove\" or \"keep\"");
}

// A boolean key that sets `bit` of the entry's flags when true.
void GetFlag(Context& ctx, const toml::table& table, const char* key, uint8_t bit, ProjectListEntry* entry) {
    bool on = false;
    if (GetBool(ctx, table, key, &on) && on) entry->flags |= bit;
}

void ReadIniEntry(Context& ctx, const toml::table& table, ProjectListEntry* entry) {
    CheckKeys(ctx, table, {"file", "section", "key", "value", "only_if_absent", "languages", "uninstall"},
              "[[ini]]");
    GetUninstallChoice(ctx, table, entry);
    entry->strings.resize(4);
    const char* keys[] = {"file", "section", "key", "value"};
    for (int i = 0; i < 3; ++i) RequiredText(ctx, table, keys[i], "[[ini]]", &entry->strings[i]);
    if (!GetText(ctx, table, "value", &entry->strings[3]) && !Find(table, "value"))
        Error(ctx, table.source(), "[[ini]] needs a 'value'");
    // The system writes "key=value" as one line: a line break would make lines of its own.
    for (int i = 1; i < 4; ++i)
        if (entry->strings[i].find_first_of("\r\n") != std::string::npos)
            Error(ctx, Find(table, keys[i])->source(),
                  std::string("'") + keys[i] + "' must not hold a line break");
    GetFlag(ctx, table, "only_if_absent", IniOnlyIfAbsent, entry);
}

void ReadRegistryEntry(Context& ctx, const toml::table& table, ProjectListEntry* entry) {
    CheckKeys(
        ctx, table,
        {"root", "key", "value", "data", "only_if_absent", "number", "delete", "languages", "uninstall"},
        "[[registry]]");
    GetUninstallChoice(ctx, table, entry);
    entry->strings.resize(3);
    if (!GetName(ctx, table, "root", kListRootNames, "registry root", false, &entry->root) &&
        !Find(table, "root"))
        Error(ctx, table.source(), "[[registry]] needs a 'root'");
    if (RequiredText(ctx, table, "key", "[[registry]]", &entry->strings[0]) && entry->strings[0][0] == '\\')
        Error(ctx, Find(table, "key")->source(), "'key' names a key below the root: no backslash in front");
    GetText(ctx, table, "value", &entry->strings[1]);
    GetFlag(ctx, table, "only_if_absent", RegistryOnlyIfAbsent, entry);
    GetFlag(ctx, table, "number", RegistryNumber, entry);
    GetFlag(ctx, table, "delete", RegistryDelete, entry);

    const toml::node* data = Find(table, "data");
    if (entry->flags & RegistryDelete) {
        // A deletion does nothing else: whatever else the table asks for would be lost.
        for (const char* key : {"data", "number", "only_if_absent"})
            if (Find(table, key))
                Error(ctx, Find(table, key)->source(),
                      std::string("'") + key + "' has no use with delete = true");
        return;
    }
    if (!data) {
        Error(ctx, table.source(), "[[registry]] needs a 'data' (or delete = true)");
    } else if (data->is_integer()) {
        // The engine reads the text as a signed decimal; 0x80000000 and up are written negative.
        int64_t value = data->as_integer()->get();
        if (!(entry->flags & RegistryNumber))
            Error(ctx, data->source(), "a number as 'data' needs number = true");
        else if (value < -0x80000000LL || value > 0xFFFFFFFFLL)
            Error(ctx, data->source(), "'data' must be from -2147483648 to 4294967295");
        else
            entry->strings[2] = std::to_string(int32_t(uint32_t(value)));
    } else if (!data->is_string()) {
        Error(ctx, data->source(), "'data' must be a string (or, with number = true, an integer)");
    } else {
        GetText(ctx, table, "data", &entry->strings[2]);
    }
}

void ReadPatchEntry(Context& ctx, const toml::table& table, ProjectListEntry* entry) {
    CheckKeys(ctx, table, {"file", "text", "append", "ensure_line_break", "offset", "marker", "languages"},
              "[[patch]]");
    entry->strings.resize(2);
    RequiredText(ctx, table, "file", "[[patch]]", &entry->strings[0]);
    RequiredText(ctx, table, "text", "[[patch]]", &entry->strings[1]);
    GetFlag(ctx, table, "append", PatchAppend, entry);
    GetFlag(ctx, table, "ensure_line_break", PatchEnsureLineBreak, entry);
    int64_t offset;
    if (GetInteger(ctx, table, "offset", 0, kPatchAfterMarker - 1, &offset)) entry->offset = uint32_t(offset);
    bool hasMarker = Find(table, "marker") && RequiredText(ctx, table, "marker", "[[patch]]", &entry->marker);
    if (hasMarker && entry->marker.size() > kMaxMarkerLength)
        Error(ctx, Find(table, "marker")->source(),
              "'marker' has " + std::to_string(entry->marker.size()) +
                  " bytes; the engine searches for at most " + std::to_string(kMaxMarkerLength));
    bool append = entry->flags & PatchAppend;
    int modes = int(append) + int(Find(table, "offset") != nullptr) + int(Find(table, "marker") != nullptr);
    if (modes != 1)
        Error(ctx, table.source(), "a [[patch]] needs exactly one of append = true, 'offset' and 'marker'");
    if ((entry->flags & PatchEnsureLineBreak) && !append)
        Error(ctx, Find(table, "ensure_line_break")->source(), "'ensure_line_break' needs append = true");
}

// Every [[ini]], [[registry]] and [[patch]] table, into the project's lists.
void ReadLists(Context& ctx, const toml::table& root, Project* project) {
    struct Kind {
        const char* name;
        void (*read)(Context&, const toml::table&, ProjectListEntry*);
    };
    const Kind kinds[] = {{"ini", ReadIniEntry}, {"registry", ReadRegistryEntry}, {"patch", ReadPatchEntry}};
    for (int kind = 0; kind < 3; ++kind) {
        const toml::node* node = Find(root, kinds[kind].name);
        if (!node) continue;
        if (!node->is_array_of_tables()) {
            Error(ctx, node->source(),
                  std::string("'") + kinds[kind].name + "' must be written as [[" + kinds[kind].name +
                      "]] tables");
            continue;
        }
        std::vector<size_t> counts(project->languages.size());
        for (const toml::node& item : *node->as_array()) {
            const toml::table& table = *item.as_table();
            ProjectListEntry entry;
            entry.at = Location(table.source());
            GetLanguages(ctx, table, *project, &entry.languages);
            kinds[kind].read(ctx, table, &entry);
            for (int k : entry.languages)
                if (++counts[k] == 0x10000)
                    Error(ctx, table.source(), "a language's list holds at most 65535 entries");
            project->lists[kind].push_back(entry);
        }
    }
}

}  // namespace

bool FileHasContent(const ProjectFile& file) {
    return !(file.flags & (FileFolderOnly | FileSourceReference | FileCopyFromSource));
}

bool LoadProject(const std::string& path, Project* project, std::vector<std::string>* errors) {
    *project = Project();
    project->path = path;
    Context ctx{path, fs::path(path).parent_path().string(), errors, &project->warnings, {}};
    if (ctx.folder.empty()) ctx.folder = ".";
    project->folder = ctx.folder;
    size_t errorsBefore = errors->size();

    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadWholeFile(path, &bytes, &why)) {
        errors->push_back(path + ": error: the project file " + why);
        return false;
    }
    std::string document(bytes.begin(), bytes.end());
    toml::parse_result parsed = toml::parse(document, path);
    if (!parsed) {
        const toml::parse_error& error = parsed.error();
        Error(ctx, error.source(), std::string(error.description()));
        return false;
    }
    const toml::table& root = parsed.table();
    CheckKeys(ctx, root, {"setup", "language", "file", "ini", "registry", "patch"}, "the project");

    ReadSetup(ctx, root, project);

    const toml::node* languages = Find(root, "language");
    if (!languages) {
        errors->push_back(path + ":1:1: error: the project has no [[language]]");
    } else if (!languages->is_array_of_tables()) {
        Error(ctx, languages->source(), "'language' must be written as [[language]] tables");
    } else {
        const toml::array& list = *languages->as_array();
        if (list.size() > size_t(kMaxLanguages))
            Error(ctx, list.get(kMaxLanguages)->source(), "at most 16 languages");
        for (size_t i = 0; i < list.size() && i < size_t(kMaxLanguages); ++i) {
            project->languages.emplace_back();
            ReadLanguage(ctx, *list.get(i)->as_table(), project->setup, &project->languages.back());
        }
    }
    if (project->setup.hasPreset && project->setup.preset.presetLanguage >= project->languages.size() &&
        !project->languages.empty()) {
        const toml::node* at = root["setup"]["preset"]["language"].node();
        Error(ctx, at ? at->source() : root.source(),
              "preset language " + std::to_string(project->setup.preset.presetLanguage) +
                  " does not exist (there are " + std::to_string(project->languages.size()) + ")");
    }

    if (const toml::node* files = Find(root, "file")) {
        if (!files->is_array_of_tables()) {
            Error(ctx, files->source(), "'file' must be written as [[file]] tables");
        } else {
            for (const toml::node& item : *files->as_array())
                ReadFile(ctx, *item.as_table(), *project, &project->files);
        }
    }
    CheckTargets(ctx, *project);
    ReadLists(ctx, root, project);
    return errors->size() == errorsBefore;
}

bool ParseByteSize(const std::string& text, uint64_t* bytes) {
    // The free space of a freshly formatted 3.5-inch 1.44 MB disk.
    if (strcasecmp(text.c_str(), "floppy") == 0) {
        *bytes = 1457664;
        return true;
    }
    size_t at = 0;
    uint64_t whole = 0, fraction = 0, scale = 1;
    size_t digits = 0;
    for (; at < text.size() && isdigit(uint8_t(text[at])); ++at, ++digits) {
        whole = whole * 10 + uint64_t(text[at] - '0');
        if (whole > (1ull << 33)) return false;  // far beyond any size, and no overflow below
    }
    if (at < text.size() && text[at] == '.') {
        for (++at; at < text.size() && isdigit(uint8_t(text[at])); ++at, ++digits) {
            if (scale > 100000000) return false;  // nine decimals are plenty
            fraction = fraction * 10 + uint64_t(text[at] - '0');
            scale *= 10;
        }
    }
    if (digits == 0) return false;
    while (at < text.size() && text[at] == ' ') ++at;
    std::string unit = text.substr(at);
    uint64_t factor;
    if (unit.empty() || strcasecmp(unit.c_str(), "B") == 0)
        factor = 1;
    else if (strcasecmp(unit.c_str(), "KB") == 0)
        factor = 1ull << 10;
    else if (strcasecmp(unit.c_str(), "MB") == 0)
        factor = 1ull << 20;
    else if (strcasecmp(unit.c_str(), "GB") == 0)
        factor = 1ull << 30;
    else
        return false;
    if (factor == 1 && scale > 1) return false;  // no parts of a byte
    *bytes = whole * factor + fraction * factor / scale;
    return true;
}
