#include "builder/inspect_command.h"

#include <string.h>
#include <strings.h>

#include <algorithm>
#include <filesystem>

#include "builder/cli.h"
#include "builder/codepage.h"
#include "builder/data_files.h"
#include "builder/json_writer.h"
#include "builder/names.h"
#include "builder/pe_resources.h"
#include "builder/setup_reader.h"
#include "builder/setup_verify.h"
#include "builder/uninstaller_view.h"

namespace {

// The icon and version information of the setup file's program image (the bytes before the
// magic), as Windows shows them.
struct ImageIdentity {
    std::string error;              // why the resources could not be read
    std::vector<std::string> icon;  // the first icon group's images, "WxH N-bit"
    bool hasVersion = false;
    VersionInfo version;
};

ImageIdentity ReadImageIdentity(const SetupContents& c) {
    ImageIdentity identity;
    size_t end = c.magicOffset >= 0 ? size_t(c.magicOffset) : c.bytes.size();
    std::vector<uint8_t> image(c.bytes.begin(), c.bytes.begin() + end);
    std::vector<Resource> resources;
    if (PeChecksumOffset(image) == 0) return identity;  // no PE file: nothing to show
    if (!ReadResources(image, &resources, &identity.error)) {
        identity.error = "the program image " + identity.error;
        return identity;
    }
    bool iconSeen = false;
    for (const Resource& r : resources) {
        if (!r.type.text.empty()) continue;
        if (r.type.number == ResourceGroupIcon && !iconSeen) {
            iconSeen = true;
            if (!IconGroupSizes(r.data, &identity.icon)) identity.error = "the icon group is damaged";
        } else if (r.type.number == ResourceVersion && !identity.hasVersion) {
            identity.hasVersion = ParseVersionResource(r.data, &identity.version);
            if (!identity.hasVersion) identity.error = "the version information is damaged";
        }
    }
    return identity;
}

std::string VersionNumbersText(const VersionInfo& info) {
    return std::to_string(info.version[0]) + "." + std::to_string(info.version[1]) + "." +
           std::to_string(info.version[2]) + "." + std::to_string(info.version[3]);
}

std::string Utf8(const std::string& ansi) { return AnsiToUtf8(ansi); }

// A stored font's face name, which need not end in a NUL.
std::string FaceName(const StoredLogFont& font) {
    return std::string(font.faceName, strnlen(font.faceName, sizeof font.faceName));
}

std::string Hex(uint32_t value, int digits) {
    char text[16];
    snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// The names of the bits of `value` that `names` knows, then any other bits as a number.
std::vector<std::string> BitNames(const NameTable& names, uint32_t value) {
    std::vector<std::string> list;
    uint32_t known = 0;
    for (size_t i = 0; i < names.count; ++i) {
        uint32_t bit = names.entries[i].value;
        if (bit && (bit & (bit - 1)) == 0 && (value & bit)) {
            list.push_back(names.entries[i].name);
            known |= bit;
        }
    }
    if (value & ~known) list.push_back(Hex(value & ~known, 8));
    return list;
}

std::vector<std::string> FileFlagNames(uint32_t flags) {
    std::vector<std::string> list = BitNames(
        kFileFlagNames, flags & ~(FileOsMaskBits | FileRunStageMask | FileHasFileTimes | FileInPartFile));
    if (flags & FileHasFileTimes) list.push_back("HasFileTimes");
    if (flags & FileInPartFile) list.push_back("InPartFile");
    return list;
}

std::vector<std::string> SystemNames(uint32_t flags) {
    std::vector<std::string> list;
    for (size_t i = 0; i < kSystemNames.count; ++i)
        if (kSystemNames.entries[i].value != FileOsMaskBits && (flags & kSystemNames.entries[i].value))
            list.push_back(kSystemNames.entries[i].name);
    return list;
}

std::string PageName(uint32_t page) {
    const char* name = NameOf(kPresetPageNames, page);
    return name ? name : std::to_string(page);
}

std::string Joined(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& item : list) text += (text.empty() ? "" : " ") + item;
    return text.empty() ? "-" : text;
}

uint64_t FileTime(const uint32_t (&parts)[2]) { return uint64_t(parts[1]) << 32 | parts[0]; }

std::string VersionText(const VersionBlock& v) {
    return std::to_string(v.versionHigh >> 16) + "." + std::to_string(v.versionHigh & 0xFFFF) + "." +
           std::to_string(v.versionLow >> 16) + "." + std::to_string(v.versionLow & 0xFFFF);
}

// A COLORREF as "#RRGGBB", or "default" for the system's colour.
std::string ColourText(uint32_t colour) {
    if (colour == kDefaultColour) return "default";
    char text[8];
    snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    return text;
}

const char* KindName(uint16_t kind) {
    switch (kind) {
        case ControlStatic:
            return "text";
        case ControlEdit:
            return "edit box";
        case ControlPushButton:
            return "push button";
        case ControlCheckBox:
            return "check box";
        case ControlRadioButton:
            return "radio button";
        case ControlGroupBox:
            return "group box";
        case ControlProgressBar:
            return "progress bar";
        case ControlRichText:
            return "rich text";
        default:
            return "(no window class)";
    }
}

// " (delta)", " (uninstaller)" or "" for a FileEntry's stored Kind.
std::string KindText(uint16_t kind) {
    std::string text;
    if (kind & FileKindDelta) text += " delta";
    if (kind & FileKindUninstaller) text += " uninstaller";
    return text.empty() ? text : " (" + text.substr(1) + ")";
}

// The registry key a root index of the registry list selects.
std::string ListRootText(uint32_t root) {
    const char* name = NameOf(kListRootNames, root);
    if (name) return name;
    return std::string(root == RootLocalMachineThenUser ? "HKLM" : "HKCU") + " (root " +
           std::to_string(root) + ")";
}

const NameTable& ListFlagNames(SystemList kind) {
    return kind == ListIni ? kIniFlagNames : kind == ListRegistry ? kRegistryFlagNames : kPatchFlagNames;
}

// A text of a list in double quotes, with quotes and control characters escaped (\", \r, \n,
// \t, \xHH); backslashes, common in paths, stay as they are.
std::string Quoted(const std::string& ansi) {
    std::string text = "\"";
    for (char c : Utf8(ansi)) {
        uint8_t b = uint8_t(c);
        if (c == '\r') {
            text += "\\r";
        } else if (c == '\n') {
            text += "\\n";
        } else if (c == '\t') {
            text += "\\t";
        } else if (c == '"') {
            text += "\\\"";
        } else if (b < 0x20 || b == 0x7F) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", b);
            text += hex;
        } else {
            text += c;
        }
    }
    return text + "\"";
}

// ---------------------------------------------------------------------------------------------
// JSON

void JsonStrings(JsonWriter& json, const std::vector<std::string>& list) {
    json.BeginArray();
    for (const std::string& item : list) json.Value(item);
    json.EndArray();
}

// Layout flag bits that place the background picture.
const uint32_t kPlacementBits = LayoutPictureStretch | LayoutPictureTile | LayoutPictureCentreX |
                                LayoutPictureRight | LayoutPictureCentreY | LayoutPictureBottom;

void JsonText(JsonWriter& json, const std::string& key, const std::string& ansi) {
    json.Key(key);
    json.Value(Utf8(ansi));
}

void JsonFileEntry(JsonWriter& json, size_t index, const ReadFileEntry& entry) {
    const FileEntryHeader& h = entry.header;
    json.BeginObject();
    json.Member("index", uint64_t(index));
    json.Member("offset", entry.offset);
    json.Member("record_size", h.recordSize);
    json.Member("kind", h.kind);
    json.Member("icon_index", h.iconIndex);
    json.Member("flags", h.flags);
    json.Key("flag_names");
    JsonStrings(json, FileFlagNames(h.flags));
    json.Key("systems");
    JsonStrings(json, SystemNames(h.flags));
    json.Member("run_stage", uint32_t((h.flags & FileRunStageMask) >> kRunStageShift));
    json.Member("options", h.options);
    json.Key("option_names");
    JsonStrings(json, BitNames(kFileOptionNames, h.options & ~0xFu));
    json.Member("folder_kind", h.folderKind);
    const char* folder = NameOf(kFolderKindNames, h.folderKind);
    json.Member("folder", folder ? folder : "");
    json.Member("checksum", h.checksum);
    json.Member("length", h.length);
    json.Member("data_offset", h.dataOffset);
    json.Member("packed_length", h.packedLength);
    json.Member("pending_path", h.pendingPath);
    json.Member("data_entry", h.dataEntry);
    json.Member("data_language", h.dataLanguage);
    json.Key("delta");  // data_entry/data_language then name its base
    json.Bool(h.kind & FileKindDelta);
    json.Key("version");
    if (entry.hasVersion) {
        json.BeginObject();
        json.Member("high", entry.version.versionHigh);
        json.Member("low", entry.version.versionLow);
        json.Member("text", VersionText(entry.version));
        json.Member("language", entry.version.languageId);
        json.EndObject();
    } else {
        json.Null();
    }
    json.Key("times");
    if (entry.hasTimes) {
        json.BeginObject();
        json.Member("creation", FileTime(entry.times.creation));
        json.Member("last_access", FileTime(entry.times.lastAccess));
        json.Member("last_write", FileTime(entry.times.lastWrite));
        json.EndObject();
    } else {
        json.Null();
    }
    json.Key("strings");
    json.BeginArray();
    for (const std::string& text : entry.strings) json.Value(Utf8(text));
    json.EndArray();
    json.EndObject();
}

void JsonList(JsonWriter& json, const ReadList& list, SystemList kind) {
    if (!list.present) {
        json.Null();
        return;
    }
    static const char* const kStringKeys[3][4] = {
        {"file", "section", "key", "value"}, {"key", "value", "data"}, {"file", "text"}};
    json.BeginObject();
    json.Member("count", list.count);
    json.Key("entries");
    json.BeginArray();
    for (const ReadListRecord& r : list.records) {
        json.BeginObject();
        json.Member("offset", r.offset);
        json.Member("flags", uint32_t(r.flags));
        json.Key("flag_names");
        JsonStrings(json, BitNames(ListFlagNames(kind), r.flags));
        if (kind == ListRegistry) {
            json.Member("root", r.root);
            json.Member("root_name", ListRootText(r.root));
        }
        if (kind == ListPatches) json.Member("position", r.position);
        for (size_t i = 0; i < r.strings.size(); ++i) JsonText(json, kStringKeys[kind][i], r.strings[i]);
        if (kind == ListPatches) JsonText(json, "marker", r.marker);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

void JsonControls(JsonWriter& json, const std::vector<ControlRecord>& controls) {
    json.BeginArray();
    for (const ControlRecord& r : controls) {
        json.BeginObject();
        json.Member("kind", r.kind);
        json.Member("id", r.id);
        json.Member("style", r.style);
        json.Member("ex_style", r.exStyle);
        json.Member("options", r.options);
        json.Key("rect");
        json.BeginArray();
        json.Value(r.left);
        json.Value(r.top);
        json.Value(r.right);
        json.Value(r.bottom);
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
}

void JsonPageFrame(JsonWriter& json, const ReadPageFrame& read) {
    const PageFrameRecord& f = read.frame;
    json.BeginObject();
    json.Member("page", uint32_t(read.pageType));
    json.Member("offset", read.offset);
    json.Member("flags", f.flags);
    json.Member("page_colour", f.pageColour);
    json.Member("page_text_colour", f.pageTextColour);
    json.Member("edit_colour", f.editColour);
    json.Member("side_panel_width", f.sidePanelWidth);
    json.Member("side_panel_colour", f.sidePanelColour);
    json.Member("side_panel_picture", f.sidePanelPicture);
    json.Member("banner_height", f.bannerHeight);
    json.Member("banner_colour", f.bannerColour);
    json.Member("banner_text_colour", f.bannerTextColour);
    json.Member("banner_picture", f.bannerPicture);
    json.Key("banner_controls");
    JsonControls(json, read.bannerControls);
    json.Key("page_controls");
    JsonControls(json, read.pageControls);
    json.EndObject();
}

// The shortcuts a language's entries ask for, as the engine makes them: one per ';'-separated
// folder part of string 1 when string 2 names a link, and a desktop link for string 5.
struct ShortcutView {
    size_t entry = 0;
    bool desktop = false;
    std::string folderPart, folder, subPath;  // folder: the shell folder the folder part names
    int depth = 0;                            // backslashes in the sub-path
    bool allUsers = false, logged = false;
    std::string name, arguments, icon;
    unsigned iconIndex = 0, show = 0;
};

const char* const kShowNames[] = {"normal", "minimized", "maximized", "normal"};

bool StartsWithKeyword(const std::string& text, const char* keyword) {
    size_t length = strlen(keyword);
    return text.size() >= length && strncasecmp(text.c_str(), keyword, length) == 0;
}

ShortcutView Place(const std::string& folderPart) {
    ShortcutView view;
    view.folderPart = folderPart;
    view.folder = "programs";
    view.subPath = folderPart;
    static const struct {
        const char* keyword;
        const char* folder;
        bool whole;
    } kKeywords[] = {{"#Start Menu#", "start-menu", false},
                     {"#Startup#", "startup", true},
                     {"#QuickLaunch#", "quick-launch", true},
                     {"#Desktop#", "desktop", false}};
    for (const auto& k : kKeywords) {
        size_t length = strlen(k.keyword);
        if (StartsWithKeyword(folderPart, k.keyword) && (!k.whole || folderPart.size() == length)) {
            view.folder = k.folder;
            view.subPath = folderPart.substr(length);
            if (!view.subPath.empty() && view.subPath[0] == '\\') view.subPath.erase(0, 1);
            break;
        }
    }
    view.depth = int(std::count(view.subPath.begin(), view.subPath.end(), '\\'));
    return view;
}

std::vector<ShortcutView> ShortcutsOf(const ReadLanguage& language) {
    std::vector<ShortcutView> list;
    for (size_t i = 0; i < language.files.size(); ++i) {
        const ReadFileEntry& entry = language.files[i];
        const FileEntryHeader& h = entry.header;
        bool logged = !(h.flags & FileNoUninstall);
        if (!entry.strings[FileStringShortcutName].empty()) {
            const std::string& specs = entry.strings[FileStringShortcutFolders];
            size_t at = 0;
            for (;;) {
                size_t end = specs.find(';', at);
                ShortcutView view =
                    Place(specs.substr(at, end == std::string::npos ? std::string::npos : end - at));
                view.entry = i;
                view.allUsers = (h.flags & FileShortcutAllUsers) != 0;
                view.logged = logged;
                view.name = entry.strings[FileStringShortcutName];
                view.arguments = entry.strings[FileStringShortcutArguments];
                view.icon = entry.strings[FileStringShortcutIcon];
                view.iconIndex = h.iconIndex;
                view.show = h.options & OptionShortcutShowMask;
                list.push_back(view);
                if (end == std::string::npos || end + 1 == specs.size()) break;
                at = end + 1;
            }
        }
        if (!entry.strings[FileStringDesktopName].empty()) {
            ShortcutView view = Place("#Desktop#");
            view.entry = i;
            view.desktop = true;
            view.allUsers = (h.flags & FileDesktopShortcutAllUsers) != 0;
            view.logged = logged;
            view.name = entry.strings[FileStringDesktopName];
            view.arguments = entry.strings[FileStringDesktopArguments];
            view.icon = entry.strings[FileStringDesktopIcon];
            view.show = (h.options & OptionDesktopShowMask) >> 2;
            list.push_back(view);
        }
    }
    return list;
}

// The uninstaller entry of a language's file table, or -1.
int UninstallerEntry(const ReadLanguage& language) {
    for (size_t i = 0; i < language.files.size(); ++i)
        if (language.files[i].header.kind & FileKindUninstaller) return int(i);
    return -1;
}

const char* RemovalKind(uint16_t id) {
    switch (id) {
        case RemoveRegistryValue:
            return "registry value";
        case RemoveRegistryKey:
            return "registry key";
        case RemoveIniEntry:
            return "INI entry";
        case RemoveUninstallEntry:
            return "Uninstall key";
        default:
            return "other";
    }
}

// The JSON names of a removal record's texts, by id.
std::vector<const char*> RemovalTextNames(uint16_t id) {
    if (id == RemoveRegistryValue) return {"key", "value"};
    if (id == RemoveRegistryKey) return {"key"};
    if (id == RemoveIniEntry) return {"file", "section", "key"};
    return {"title"};
}

void JsonLanguage(JsonWriter& json, size_t index, const SetupContents& c, const DataFiles& files,
                  const ReadLanguage& language) {
    json.BeginObject();
    json.Member("index", uint64_t(index));
    JsonText(json, "name", language.name);
    JsonText(json, "title", language.title);
    json.Member("pack_flags", language.header.packFlags);
    json.Key("pack_flag_names");
    JsonStrings(json, BitNames(kPackFlagNames, language.header.packFlags));
    json.Member("pack_flags2", language.header.packFlags2);
    json.Key("pack_flag2_names");
    JsonStrings(json, BitNames(kPackFlag2Names, language.header.packFlags2));
    JsonText(json, "default_folder", language.defaultFolder);
    json.Key("folder_registry");
    if (language.header.folderRegKey) {
        json.BeginObject();
        json.Member("root", language.header.folderRegRoot);
        JsonText(json, "key", language.folderRegKey);
        JsonText(json, "value", language.folderRegValue);
        json.EndObject();
    } else {
        json.Null();
    }
    json.Key("folder_ini");
    if (language.header.folderIniFile) {
        json.BeginObject();
        JsonText(json, "file", language.folderIniFile);
        JsonText(json, "section", language.folderIniSection);
        JsonText(json, "key", language.folderIniKey);
        json.EndObject();
    } else {
        json.Null();
    }
    json.Key("pages");
    json.BeginArray();
    for (uint8_t page : language.pages) json.Value(uint32_t(page));
    json.EndArray();
    json.Key("page_names");
    json.BeginArray();
    for (uint8_t page : language.pages) json.Value(PageName(page));
    json.EndArray();
    json.Key("texts");
    json.BeginArray();
    for (int s = 0; s < kTextSectionCount; ++s) {
        if (!language.sectionPresent[s]) {
            json.Null();
            continue;
        }
        json.BeginArray();
        for (const std::string& text : language.texts[s]) json.Value(Utf8(text));
        json.EndArray();
    }
    json.EndArray();
    json.Key("has_file_table");
    json.Bool(language.hasFileTable);
    json.Key("files");
    json.BeginArray();
    for (size_t i = 0; i < language.files.size(); ++i) JsonFileEntry(json, i, language.files[i]);
    json.EndArray();
    json.Key("shortcuts");
    json.BeginArray();
    for (const ShortcutView& v : ShortcutsOf(language)) {
        json.BeginObject();
        json.Member("entry", uint64_t(v.entry));
        JsonText(json, "target", language.files[v.entry].strings[FileStringPath]);
        json.Key("desktop");
        json.Bool(v.desktop);
        JsonText(json, "folder_part", v.folderPart);
        json.Member("folder", v.folder);
        JsonText(json, "sub_path", v.subPath);
        json.Member("depth", uint64_t(v.depth));
        json.Key("all_users");
        json.Bool(v.allUsers);
        JsonText(json, "name", v.name);
        JsonText(json, "arguments", v.arguments);
        JsonText(json, "icon", v.icon);
        json.Member("icon_index", uint64_t(v.iconIndex));
        json.Member("show", std::string(kShowNames[v.show]));
        json.Key("logged");
        json.Bool(v.logged);
        json.Key("systems");
        JsonStrings(json, SystemNames(language.files[v.entry].header.flags));
        json.EndObject();
    }
    json.EndArray();
    json.Key("uninstaller");
    int entry = UninstallerEntry(language);
    if (entry < 0 || !c.hasArea) {
        json.Null();
    } else {
        UninstallerStreamView u = ReadUninstallerStream(c, files, language.files[entry].header);
        json.BeginObject();
        json.Member("entry", uint64_t(entry));
        json.Key("read");
        json.Bool(u.read);
        json.Key("sound");
        json.Bool(u.sound);
        json.Key("error");
        if (u.error.empty())
            json.Null();
        else
            json.Value(u.error);
        json.Member("install_folder_depth", uint64_t(u.installFolderDepth));
        json.Key("texts");
        if (u.hasTexts) {
            json.BeginArray();
            for (const std::string& text : u.texts) json.Value(Utf8(text));
            json.EndArray();
        } else {
            json.Null();
        }
        json.EndObject();
    }
    json.Key("uninstall_records");
    bool whole = false;
    std::vector<RemovalView> records;
    if (language.hasUninstallRecords) records = ReadRemovalRecords(language.uninstallRecords, &whole);
    if (!language.hasUninstallRecords) {
        json.Null();
    } else {
        json.BeginArray();
        for (const RemovalView& r : records) {
            json.BeginObject();
            json.Member("id", uint64_t(r.header.id));
            json.Member("flags", uint64_t(r.header.flags));
            json.Member("length", uint64_t(r.header.length));
            json.Member("kind", std::string(r.removal ? RemovalKind(r.header.id) : "other"));
            json.Key("damaged");
            json.Bool(r.damaged);
            if (r.removal && !r.damaged) {
                if (r.header.id == RemoveRegistryValue || r.header.id == RemoveRegistryKey) {
                    json.Member("root", uint64_t(r.root));
                    json.Member("root_name", ListRootText(r.root));
                }
                std::vector<const char*> names = RemovalTextNames(r.header.id);
                for (size_t i = 0; i < names.size() && i < r.texts.size(); ++i)
                    JsonText(json, names[i], r.texts[i]);
            }
            json.EndObject();
        }
        json.EndArray();
    }
    json.Key("uninstall_records_whole");
    json.Bool(!language.hasUninstallRecords || whole);
    json.Key("ini");
    JsonList(json, language.lists[ListIni], ListIni);
    json.Key("registry");
    JsonList(json, language.lists[ListRegistry], ListRegistry);
    json.Key("patches");
    JsonList(json, language.lists[ListPatches], ListPatches);
    json.EndObject();
}

void JsonDataFiles(JsonWriter& json, const DataFiles& files) {
    json.Key("volumes");
    json.BeginArray();
    for (const DataVolumeFile& volume : files.volumes) {
        json.BeginObject();
        json.Member("number", volume.number);
        json.Member("file", volume.path);
        json.Member("base", volume.base);
        json.Member("size", volume.size);
        json.Member("file_size", volume.fileSize);
        json.EndObject();
    }
    json.EndArray();
    json.Member("parts_folder", files.partsFolder);
    json.Key("parts");
    json.BeginArray();
    for (const PartFile& part : files.parts) {
        json.BeginObject();
        json.Member("number", part.number);
        json.Member("file", part.path);
        json.Key("present");
        json.Bool(part.present);
        json.Member("file_size", part.fileSize);
        json.EndObject();
    }
    json.EndArray();
}

void PrintJson(FILE* out, const std::string& path, const SetupContents& c, const DataFiles& files,
               bool verified, const std::vector<std::string>& failures,
               const std::vector<std::string>& warnings) {
    JsonWriter json;
    json.BeginObject();
    json.Member("file", path);
    json.Member("size", uint64_t(c.bytes.size()));
    json.Member("magic_offset", c.magicOffset);
    json.Member("records_offset", c.recordsOffset);
    ImageIdentity identity = ReadImageIdentity(c);
    json.Key("image");
    json.BeginObject();
    json.Member("error", identity.error);
    json.Key("icon");
    JsonStrings(json, identity.icon);
    json.Key("version");
    if (identity.hasVersion) {
        json.BeginObject();
        json.Member("numbers", VersionNumbersText(identity.version));
        json.Key("strings");
        json.BeginObject();
        for (const auto& [key, value] : identity.version.strings) json.Member(key, value);
        json.EndObject();
        json.EndObject();
    } else {
        json.Null();
    }
    json.EndObject();
    json.Key("blocks");
    json.BeginArray();
    for (const ReadBlockInfo& block : c.blocks) {
        json.BeginObject();
        json.Member("offset", block.offset);
        json.Member("id", block.header.id);
        const char* name = NameOf(kBlockNames, block.header.id);
        json.Member("name", name ? name : "");
        json.Member("flags", block.header.flags);
        json.Member("length", block.header.length);
        json.Member("unpacked_size", block.unpackedSize);
        json.Key("method");
        json.Value(!(block.header.flags & BlockCompressed) || block.header.id == BlockStartPreset ? "raw"
                   : block.method == StreamZlib                                                   ? "zlib"
                   : block.method == StreamBzip2                                                  ? "bzip2"
                                                 : "unknown");
        json.Member("language", int64_t(block.language));
        json.EndObject();
    }
    json.EndArray();

    json.Key("layout");
    if (c.hasLayout) {
        const SetupLayoutHeader& l = c.layout;
        json.BeginObject();
        json.Member("flags", l.flags);
        json.Member("width", l.width);
        json.Member("height", l.height);
        json.Member("frame_flags", l.frameFlags);
        json.Key("font");
        json.BeginObject();
        std::string face = FaceName(l.font);
        JsonText(json, "face", face);
        json.Member("height", l.font.height);
        json.Member("weight", l.font.weight);
        json.Member("charset", uint32_t(l.font.charSet));
        json.EndObject();
        json.Member("button_bar_colour", l.buttonBarColour);
        json.Member("button_bar_height", l.buttonBarHeight);
        json.Key("button_bar_controls");
        JsonControls(json, c.buttonBarControls);
        json.Member("installed_key_root", l.installedKeyRoot);
        JsonText(json, "installed_key_path", c.installedKeyPath);
        JsonText(json, "required_path", c.requiredPath);
        JsonText(json, "download_base", c.downloadBase);
        json.Key("page_frames");
        json.BeginArray();
        for (uint32_t frame : l.pageFrames) json.Value(frame);
        json.EndArray();
        json.Member("background_colour", l.backgroundColour);
        json.Member("gradient_end_colour", l.gradientEndColour);
        json.Key("frames");
        json.BeginArray();
        for (const ReadPageFrame& frame : c.pageFrames) JsonPageFrame(json, frame);
        json.EndArray();
        json.EndObject();
    } else {
        json.Null();
    }
    json.Key("pictures");
    if (c.hasPictureTable) {
        json.BeginObject();
        json.Member("slots", c.pictureSlots);
        json.Key("pictures");
        json.BeginArray();
        for (const ReadPicture& picture : c.pictures) {
            json.BeginObject();
            json.Member("index", picture.index);
            json.Member("offset", picture.offset);
            json.Member("width", picture.info.width);
            json.Member("height", picture.info.height);
            json.Member("bit_count", uint32_t(picture.info.bitCount));
            json.Member("colours", picture.info.colours);
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
    } else {
        json.Null();
    }

    json.Key("background");
    json.BeginObject();
    json.Member("placement", c.hasLayout ? c.layout.flags & kPlacementBits : 0);
    json.Key("pictures");
    json.BeginArray();
    for (size_t k = 0; k < c.backgroundPictures.size(); ++k) {
        const DibInfo& info = c.backgroundPictures[k];
        json.BeginObject();
        if (k < c.screenVariants.size()) {
            json.Member("screen_width", c.screenVariants[k].width);
            json.Member("screen_height", c.screenVariants[k].height);
        }
        json.Member("width", info.width);
        json.Member("height", info.height);
        json.Member("bit_count", uint32_t(info.bitCount));
        json.EndObject();
    }
    json.EndArray();
    if (c.hasBackgroundTitle)
        JsonText(json, "title", c.backgroundTitle);
    else
        json.Key("title"), json.Null();
    json.Key("title_style");
    if (c.hasTitleStyle) {
        const BackgroundTitleStyle& t = c.titleStyle;
        json.BeginObject();
        json.Member("colour", t.textColour);
        json.Member("shadow_colour", t.shadowColour);
        json.Member("right_align", t.rightAlign);
        std::string face = FaceName(t.font);
        JsonText(json, "face", face);
        json.Member("height", t.font.height);
        json.Member("weight", t.font.weight);
        json.Member("italic", uint32_t(t.font.italic));
        json.EndObject();
    } else {
        json.Null();
    }
    json.EndObject();

    json.Key("preset");
    if (c.hasPreset) {
        json.BeginObject();
        json.Member("page", c.preset.presetPage);
        json.Member("language", c.preset.presetLanguage);
        json.EndObject();
    } else {
        json.Null();
    }
    json.Key("languages");
    json.BeginArray();
    for (size_t k = 0; k < c.languages.size(); ++k) JsonLanguage(json, k, c, files, c.languages[k]);
    json.EndArray();
    json.Key("area");
    if (c.hasArea) {
        json.BeginObject();
        json.Member("record_offset", c.areaRecordOffset);
        json.Member("record_length", c.areaHeaderLength);
        json.Member("size_offset", c.areaSizePos);
        json.Member("start", c.areaStart);
        json.Member("size", c.areaSize);
        json.Member("streams_end", StreamsEnd(c));
        json.EndObject();
    } else {
        json.Null();
    }
    JsonDataFiles(json, files);
    json.Key("problems");
    JsonStrings(json, c.problems);
    json.Key("verify");
    if (verified) {
        json.BeginObject();
        json.Key("ok");
        json.Bool(failures.empty());
        json.Key("failures");
        JsonStrings(json, failures);
        json.Key("warnings");
        JsonStrings(json, warnings);
        json.EndObject();
    } else {
        json.Null();
    }
    json.EndObject();
    fprintf(out, "%s\n", json.Text().c_str());
}

// ---------------------------------------------------------------------------------------------
// Text

void PrintFileEntry(FILE* out, size_t index, const ReadFileEntry& entry) {
    const FileEntryHeader& h = entry.header;
    const char* folder = NameOf(kFolderKindNames, h.folderKind);
    fprintf(out, "    %zu: %s  [%s]\n", index, Utf8(entry.strings[FileStringPath]).c_str(),
            folder ? folder : std::to_string(h.folderKind).c_str());
    fprintf(out, "       length %u, packed %u %s %u, RotSum %s, %s entry %u in language %u\n", h.length,
            h.packedLength, h.flags & FileInPartFile ? "in part" : "at", h.dataOffset,
            Hex(h.checksum, 8).c_str(), h.kind & FileKindDelta ? "delta against" : "data of", h.dataEntry,
            h.dataLanguage);
    if ((h.kind & FileKindDelta) && h.length)
        fprintf(out, "       the delta stores the file's %u bytes in %u (%.1f %%)\n", h.length,
                h.packedLength, 100.0 * h.packedLength / h.length);
    fprintf(out, "       flags %s (%s), systems %s", Hex(h.flags, 8).c_str(),
            Joined(FileFlagNames(h.flags)).c_str(), Joined(SystemNames(h.flags)).c_str());
    if (h.flags & FileRunStageMask)
        fprintf(out, ", run stage %u", (h.flags & FileRunStageMask) >> kRunStageShift);
    fprintf(out, "\n       options %s (%s), kind %u%s, icon %u, record %u bytes\n", Hex(h.options, 8).c_str(),
            Joined(BitNames(kFileOptionNames, h.options & ~0xFu)).c_str(), h.kind, KindText(h.kind).c_str(),
            h.iconIndex, h.recordSize);
    if (entry.hasVersion)
        fprintf(out, "       version %s, language %s\n", VersionText(entry.version).c_str(),
                Hex(entry.version.languageId, 4).c_str());
    if (entry.hasTimes)
        fprintf(out, "       last write %llu (FILETIME)\n",
                (unsigned long long)FileTime(entry.times.lastWrite));
    static const char* const kStringNames[] = {
        "path",         "shortcut folders",  "shortcut name", "shortcut arguments", "shortcut icon",
        "desktop name", "desktop arguments", "desktop icon",  "run arguments",      "custom folder"};
    for (size_t s = 1; s < entry.strings.size(); ++s)
        if (!entry.strings[s].empty())
            fprintf(out, "       %s: %s\n", kStringNames[s], Utf8(entry.strings[s]).c_str());
}

std::string FlagsText(SystemList kind, uint8_t flags) {
    return flags ? " (" + Joined(BitNames(ListFlagNames(kind), flags)) + ")" : "";
}

void PrintLists(FILE* out, const ReadLanguage& language) {
    static const char* const kTitles[] = {"INI entries", "registry entries", "file patches"};
    for (SystemList kind : {ListIni, ListRegistry, ListPatches}) {
        const ReadList& list = language.lists[kind];
        if (!list.present) continue;
        fprintf(out, "  %s: %u\n", kTitles[kind], list.count);
        for (size_t i = 0; i < list.records.size(); ++i) {
            const ReadListRecord& r = list.records[i];
            const std::vector<std::string>& t = r.strings;
            std::string line;
            if (kind == ListIni) {
                line = Utf8(t[0]) + " [" + Utf8(t[1]) + "] " + Utf8(t[2]) + " = " + Quoted(t[3]);
            } else if (kind == ListRegistry) {
                line = ListRootText(r.root) + " " + Utf8(t[0]);
                if (!(r.flags & RegistryDelete))
                    line += ", value " + Quoted(t[1]) + " = " + Quoted(t[2]);
                else if (t[1].empty())
                    line += ": delete the key with its sub-keys";
                else
                    line += ": delete the value " + Quoted(t[1]);
            } else {
                line = Utf8(t[0]) + ": ";
                if (r.flags & PatchAppend)
                    line += "append";
                else if (r.position != kPatchAfterMarker)
                    line += "at offset " + std::to_string(r.position) + " write";
                else
                    line += "after the marker " + Quoted(r.marker) + " write";
                line += " " + Quoted(t[1]);
            }
            fprintf(out, "    %zu: %s%s\n", i, line.c_str(), FlagsText(kind, r.flags).c_str());
        }
        if (list.records.size() < list.count)
            fprintf(out, "    (record %zu does not lie inside the list)\n", list.records.size());
    }
}

void PrintControls(FILE* out, const SetupLayoutHeader& layout, const std::vector<ControlRecord>& controls) {
    for (const ControlRecord& r : controls) {
        ControlBox box = ControlBoxOf(layout, r);
        fprintf(out, "      %5u %-13s %d,%d %d x %d, style %s", r.id, KindName(r.kind), box.x, box.y,
                box.width, box.height, Hex(r.style, 8).c_str());
        if (r.exStyle) fprintf(out, " ex %s", Hex(r.exStyle, 8).c_str());
        if (r.options) fprintf(out, " options %u", r.options);
        fprintf(out, "\n");
    }
}

void PrintPageFrame(FILE* out, const SetupLayoutHeader& layout, const ReadPageFrame& read) {
    const PageFrameRecord& f = read.frame;
    fprintf(out, "  page frame %s (flags %s): page %s, text %s, edit %s", PageName(read.pageType).c_str(),
            Hex(f.flags, 4).c_str(), ColourText(f.pageColour).c_str(), ColourText(f.pageTextColour).c_str(),
            ColourText(f.editColour).c_str());
    if (f.sidePanelWidth)
        fprintf(out, "; side panel %d wide, %s, picture %u", f.sidePanelWidth,
                ColourText(f.sidePanelColour).c_str(), f.sidePanelPicture);
    if (f.bannerHeight)
        fprintf(out, "; banner %d high, %s, text %s, picture %u", f.bannerHeight,
                ColourText(f.bannerColour).c_str(), ColourText(f.bannerTextColour).c_str(), f.bannerPicture);
    fprintf(out, "\n");
    if (!read.bannerControls.empty()) fprintf(out, "    banner controls:\n");
    PrintControls(out, layout, read.bannerControls);
    if (!read.pageControls.empty()) fprintf(out, "    page controls:\n");
    PrintControls(out, layout, read.pageControls);
}

void PrintText(FILE* out, const std::string& path, const SetupContents& c, const DataFiles& files,
               bool texts) {
    fprintf(out, "%s: %zu bytes\n", path.c_str(), c.bytes.size());
    if (c.magicOffset < 0) return;
    fprintf(out, "install data magic at %lld, records from %u\n", (long long)c.magicOffset, c.recordsOffset);
    ImageIdentity identity = ReadImageIdentity(c);
    if (!identity.error.empty()) fprintf(out, "program image: %s\n", identity.error.c_str());
    if (!identity.icon.empty()) {
        std::string sizes;
        for (const std::string& size : identity.icon) sizes += (sizes.empty() ? "" : ", ") + size;
        fprintf(out, "icon: %s\n", sizes.c_str());
    }
    if (identity.hasVersion) {
        fprintf(out, "version information: %s\n", VersionNumbersText(identity.version).c_str());
        for (const auto& [key, value] : identity.version.strings)
            fprintf(out, "  %s: %s\n", key.c_str(), value.c_str());
    }
    fprintf(out, "\n");
    fprintf(out, "blocks:\n  %10s  %5s  %-20s  %5s  %10s  %10s\n", "offset", "id", "name", "flags", "stored",
            "unpacked");
    for (const ReadBlockInfo& block : c.blocks) {
        const char* name = NameOf(kBlockNames, block.header.id);
        std::string label = name ? name : "(unknown)";
        if (block.language >= 0) label += " [" + std::to_string(block.language) + "]";
        fprintf(out, "  %10u  %5u  %-20s  %5u  %10u  %10u\n", block.offset, block.header.id, label.c_str(),
                block.header.flags, block.header.length, block.unpackedSize);
    }
    if (c.hasLayout) {
        const SetupLayoutHeader& l = c.layout;
        std::string face = FaceName(l.font);
        fprintf(out,
                "\nlayout: %d x %d, font \"%s\" height %d weight %d, button bar %d high with %zu controls\n",
                l.width, l.height, Utf8(face).c_str(), l.font.height, l.font.weight, l.buttonBarHeight,
                c.buttonBarControls.size());
        if (l.installedKeyRoot)
            fprintf(out, "  installed key: %s %s\n", Hex(l.installedKeyRoot, 8).c_str(),
                    Utf8(c.installedKeyPath).c_str());
        if (!c.requiredPath.empty()) fprintf(out, "  required path: %s\n", Utf8(c.requiredPath).c_str());
        if (!c.downloadBase.empty()) fprintf(out, "  download base: %s\n", Utf8(c.downloadBase).c_str());
        fprintf(out, "  flags %s, frame flags %s, button bar colour %s", Hex(l.flags, 8).c_str(),
                Hex(l.frameFlags, 8).c_str(), ColourText(l.buttonBarColour).c_str());
        if (l.flags & LayoutFullScreen)
            fprintf(out, ", full-screen background %s%s%s", ColourText(l.backgroundColour).c_str(),
                    l.flags & LayoutGradient ? " to " : "",
                    l.flags & LayoutGradient ? ColourText(l.gradientEndColour).c_str() : "");
        fprintf(out, "\n");
        for (const ReadPageFrame& read : c.pageFrames) PrintPageFrame(out, l, read);
    }
    if (c.hasPictureTable) {
        fprintf(out, "\npictures: %u slots\n", c.pictureSlots);
        for (const ReadPicture& picture : c.pictures)
            fprintf(out, "  %u: %d x %d, %u bits per pixel, at %u\n", picture.index, picture.info.width,
                    picture.info.height, picture.info.bitCount, picture.offset);
    }
    if (!c.backgroundPictures.empty() || c.hasBackgroundTitle) {
        fprintf(out, "\nbackground: placement %s\n",
                Hex(c.hasLayout ? c.layout.flags & kPlacementBits : 0, 4).c_str());
        for (size_t k = 0; k < c.backgroundPictures.size(); ++k) {
            const DibInfo& info = c.backgroundPictures[k];
            fprintf(out, "  picture %zu", k);
            if (k < c.screenVariants.size())
                fprintf(out, " for %d x %d screens", c.screenVariants[k].width, c.screenVariants[k].height);
            fprintf(out, ": %d x %d, %u bits per pixel\n", info.width, info.height, info.bitCount);
        }
        if (c.hasBackgroundTitle) fprintf(out, "  title: %s\n", Utf8(c.backgroundTitle).c_str());
        if (c.hasTitleStyle) {
            const BackgroundTitleStyle& t = c.titleStyle;
            std::string face = FaceName(t.font);
            fprintf(out, "  title style: \"%s\" height %d weight %d%s, colour %s, shadow %s%s\n",
                    Utf8(face).c_str(), t.font.height, t.font.weight, t.font.italic ? " italic" : "",
                    ColourText(t.textColour).c_str(), ColourText(t.shadowColour).c_str(),
                    t.rightAlign ? ", right-aligned" : "");
        }
    }
    if (c.hasPreset)
        fprintf(out, "\nstart preset: page %s, language %u\n", PageName(c.preset.presetPage).c_str(),
                c.preset.presetLanguage);
    for (size_t k = 0; k < c.languages.size(); ++k) {
        const ReadLanguage& language = c.languages[k];
        fprintf(out, "\nlanguage %zu: %s\n", k, Utf8(language.name).c_str());
        fprintf(out, "  title: %s\n", Utf8(language.title).c_str());
        fprintf(out, "  flags: %s (%s), flags2: %s (%s)\n", Hex(language.header.packFlags, 4).c_str(),
                Joined(BitNames(kPackFlagNames, language.header.packFlags)).c_str(),
                Hex(language.header.packFlags2, 8).c_str(),
                Joined(BitNames(kPackFlag2Names, language.header.packFlags2)).c_str());
        fprintf(out, "  default folder: %s\n", Utf8(language.defaultFolder).c_str());
        if (language.header.folderRegKey)
            fprintf(out, "  folder memory: registry root %u, %s, value \"%s\"\n",
                    language.header.folderRegRoot, Utf8(language.folderRegKey).c_str(),
                    Utf8(language.folderRegValue).c_str());
        if (language.header.folderIniFile)
            fprintf(out, "  folder memory: %s [%s] %s\n", Utf8(language.folderIniFile).c_str(),
                    Utf8(language.folderIniSection).c_str(), Utf8(language.folderIniKey).c_str());
        std::vector<std::string> pages;
        for (uint8_t page : language.pages) pages.push_back(PageName(page));
        fprintf(out, "  pages: %s\n", Joined(pages).c_str());
        if (texts) {
            for (int s = 0; s < kTextSectionCount; ++s)
                for (size_t i = 0; i < language.texts[s].size(); ++i) {
                    std::string text = Utf8(language.texts[s][i]);
                    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
                        text.replace(at, 1, "\\n");
                    fprintf(out, "  text %d/%zu: %s\n", s, i, text.c_str());
                }
        } else {
            size_t count = 0;
            for (int s = 0; s < kTextSectionCount; ++s) count += language.texts[s].size();
            fprintf(out, "  texts: %zu (list them with --texts)\n", count);
        }
        fprintf(out, "  files: %zu%s\n", language.files.size(),
                language.hasFileTable ? "" : " (no FileTable)");
        for (size_t i = 0; i < language.files.size(); ++i) PrintFileEntry(out, i, language.files[i]);
        std::vector<ShortcutView> shortcuts = ShortcutsOf(language);
        if (!shortcuts.empty()) fprintf(out, "  shortcuts: %zu\n", shortcuts.size());
        for (const ShortcutView& v : shortcuts) {
            std::string where = v.folder + (v.allUsers ? " (all users)" : "");
            if (!v.subPath.empty()) where += "\\" + Utf8(v.subPath);
            fprintf(out, "    %s\\%s -> entry %zu (%s)", where.c_str(), Utf8(v.name).c_str(), v.entry,
                    Utf8(language.files[v.entry].strings[FileStringPath]).c_str());
            if (!v.arguments.empty()) fprintf(out, ", arguments %s", Utf8(v.arguments).c_str());
            if (!v.icon.empty() || v.iconIndex)
                fprintf(out, ", icon %s,%u", Utf8(v.icon).c_str(), v.iconIndex);
            fprintf(out, ", %s%s\n", kShowNames[v.show], v.logged ? "" : ", not logged (NoUninstall)");
        }
        int entry = UninstallerEntry(language);
        if (entry >= 0 && c.hasArea) {
            UninstallerStreamView u = ReadUninstallerStream(c, files, language.files[entry].header);
            fprintf(out, "  uninstaller (entry %d): ", entry);
            if (u.hasTexts)
                fprintf(out, "%zu texts, the install folder %u folder%s up%s%s\n", u.texts.size(),
                        u.installFolderDepth, u.installFolderDepth == 1 ? "" : "s", u.sound ? "" : ", ",
                        u.error.c_str());
            else
                fprintf(out, "%s\n",
                        u.read ? (u.sound ? "no texts (built-in English)" : u.error.c_str())
                               : ("stream fails: " + u.error).c_str());
            for (size_t i = 0; i < u.texts.size(); ++i)
                fprintf(out, "    text %zu: %s\n", i, Utf8(u.texts[i]).c_str());
        }
        if (language.hasUninstallRecords) {
            bool whole;
            std::vector<RemovalView> records = ReadRemovalRecords(language.uninstallRecords, &whole);
            fprintf(out, "  uninstall records: %zu bytes%s\n", language.uninstallRecords.size(),
                    whole ? "" : " (not whole records)");
            for (const RemovalView& r : records) {
                const std::vector<std::string>& t = r.texts;
                std::string flags = r.header.flags ? ", flags " + std::to_string(r.header.flags) : "";
                if (!r.removal || r.damaged) {
                    fprintf(out, "    %u: %s%s, %u bytes\n", r.header.id,
                            r.damaged ? "damaged" : "passed over by the uninstaller", flags.c_str(),
                            r.header.length);
                    continue;
                }
                std::string what;
                if (r.header.id == RemoveRegistryValue)
                    what = ListRootText(r.root) + " " + Utf8(t[0]) + ", value \"" + Utf8(t[1]) + "\"";
                else if (r.header.id == RemoveRegistryKey)
                    what = ListRootText(r.root) + " " + Utf8(t[0]) + " with its sub-keys";
                else if (r.header.id == RemoveIniEntry)
                    what = Utf8(t[0]) + " [" + Utf8(t[1]) + "] " + Utf8(t[2]);
                else
                    what = "\"" + Utf8(t[0]) + "\"";
                fprintf(out, "    %u %s: %s%s\n", r.header.id, RemovalKind(r.header.id), what.c_str(),
                        flags.c_str());
            }
        }
        PrintLists(out, language);
    }
    if (c.hasArea)
        fprintf(out,
                "\narea record at %u (length field %u), size field at %u: %u bytes of file data from %u\n",
                c.areaRecordOffset, c.areaHeaderLength, c.areaSizePos, c.areaSize, c.areaStart);
}

void PrintDataFiles(FILE* out, const SetupContents& c, const DataFiles& files) {
    if (!c.hasArea) return;
    uint64_t end = StreamsEnd(c);
    uint64_t held = c.areaSize;
    for (const DataVolumeFile& volume : files.volumes) held = volume.base + volume.size;
    if (!files.volumes.empty() || end > c.areaSize) {
        fprintf(out,
                "data volumes: the streams need %llu bytes of file data, the setup file and %zu volume%s "
                "hold %llu\n",
                (unsigned long long)end, files.volumes.size(), files.volumes.size() == 1 ? "" : "s",
                (unsigned long long)held);
        for (const DataVolumeFile& volume : files.volumes) {
            fprintf(out, "  %u: %s, %u bytes from %llu", volume.number, volume.path.c_str(), volume.size,
                    (unsigned long long)volume.base);
            if (volume.fileSize != kVolumeHeaderSize + uint64_t(volume.size))
                fprintf(out, " (the file has %llu bytes, not %llu)", (unsigned long long)volume.fileSize,
                        (unsigned long long)(kVolumeHeaderSize + uint64_t(volume.size)));
            fprintf(out, "\n");
        }
        if (held < end) fprintf(out, "  %s\n", files.nextVolume.c_str());
    }
    if (!files.parts.empty()) {
        fprintf(out, "download parts in %s:\n", files.partsFolder.c_str());
        for (const PartFile& part : files.parts) {
            if (part.present)
                fprintf(out, "  %u: %s, %llu bytes\n", part.number, part.path.c_str(),
                        (unsigned long long)part.fileSize);
            else
                fprintf(out, "  %u: %s is missing\n", part.number, part.path.c_str());
        }
    }
}

}  // namespace

int RunInspect(const InspectOptions& options, FILE* out, FILE* err) {
    SetupContents contents;
    std::string why;
    if (!ReadSetupFile(options.setup, &contents, &why)) {
        fprintf(err, "tovra-build: error: '%s' %s\n", options.setup.c_str(), why.c_str());
        return ExitIoError;
    }
    std::string partsFolder = options.parts;
    if (partsFolder.empty()) partsFolder = std::filesystem::path(options.setup).parent_path().string();
    if (partsFolder.empty()) partsFolder = ".";
    DataFiles files;
    FindDataFiles(options.setup, partsFolder, contents, &files);
    std::vector<std::string> failures, warnings;
    if (options.verify) {
        VerifySetup(contents, files, &failures);
        VerifyWarnings(contents, &warnings);
    }
    if (options.json) {
        PrintJson(out, options.setup, contents, files, options.verify, failures, warnings);
    } else {
        PrintText(out, options.setup, contents, files, options.texts);
        PrintDataFiles(out, contents, files);
        if (options.verify && contents.problems.empty() && failures.empty())
            fprintf(out, "\nverify: all blocks and streams are sound\n");
    }
    for (const std::string& problem : contents.problems)
        fprintf(err, "%s: malformed: %s\n", options.setup.c_str(), problem.c_str());
    for (const std::string& failure : failures)
        fprintf(err, "%s: verify: %s\n", options.setup.c_str(), failure.c_str());
    for (const std::string& warning : warnings)
        fprintf(err, "%s: verify: warning: %s\n", options.setup.c_str(), warning.c_str());
    return contents.problems.empty() && failures.empty() ? ExitOk : ExitBadSetup;
}
