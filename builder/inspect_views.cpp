/*
 * Turns parsed setup contents into the text and lists the inspect printers show: the program
 * image's icon, version and execution level, the shortcuts each file entry expands to, and names
 * for flag bits, roots, pages and versions. Utf8 converts bytes from a file-level code page that a
 * TextCodePage object sets for its lifetime and restores when destroyed, so per-language output is
 * wrapped in one, and setup-wide strings use the page SharedCodePage picks. ShortcutsOf splits
 * each entry's folder list on ';' and resolves each part through Place.
 */
#include "builder/inspect_views.h"

#include <string.h>
#include <strings.h>

#include <algorithm>

#include "builder/codepage.h"

namespace inspect {

namespace {

// Case-insensitive prefix match; false whenever text is shorter than the keyword.
bool StartsWithKeyword(const std::string& text, const char* keyword) {
    size_t length = strlen(keyword);
    return text.size() >= length && strncasecmp(text.c_str(), keyword, length) == 0;
}

// A part that starts with a keyword gets that keyword's folder and the rest as subPath; any other
// part stays under "programs" with the whole part as subPath. Keywords marked whole match only the
// exact part, so "#Startup#\Tools" stays under programs. Example: "#Start Menu#\Tools\App" gives
// folder start-menu, subPath "Tools\App", depth 1.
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
    // The first matching keyword wins; the break stops later ones from overriding it.
    for (const auto& k : kKeywords) {
        size_t length = strlen(k.keyword);
        if (StartsWithKeyword(folderPart, k.keyword) && (!k.whole || folderPart.size() == length)) {
            view.folder = k.folder;
            view.subPath = folderPart.substr(length);
            // Only one leading backslash is dropped, so "\\x" keeps one.
            if (!view.subPath.empty() && view.subPath[0] == '\\') view.subPath.erase(0, 1);
            break;
        }
    }
    // An empty subPath gives depth 0; "A\B\C" gives 2.
    view.depth = int(std::count(view.subPath.begin(), view.subPath.end(), '\\'));
    return view;
}

}  // namespace

// Indexed by the stored show value 0..3; 0 and 3 both print as "normal".
const char* const kShowNames[4] = {"normal", "minimized", "maximized", "normal"};

// Only the first icon group is read, even when it is damaged, and only the first version resource
// that parses. Resources named by text type are skipped. A later failure overwrites an earlier
// error message, and a later success does not clear it.
ImageIdentity ReadImageIdentity(const SetupContents& c) {
    ImageIdentity identity;
    // A negative magicOffset takes the whole file as the image.
    size_t end = c.magicOffset >= 0 ? size_t(c.magicOffset) : c.bytes.size();
    std::vector<uint8_t> image(c.bytes.begin(), c.bytes.begin() + end);
    std::vector<Resource> resources;
    // A zero checksum offset returns an empty identity with no error.
    if (PeChecksumOffset(image) == 0) return identity;  // no PE file: nothing to show
    if (!ReadResources(image, &resources, &identity.error)) {
        identity.error = "the program image " + identity.error;
        return identity;
    }
    identity.executionLevel = ExecutionLevel(resources);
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

namespace {
// The code page Utf8 reads from; 1252 until a TextCodePage replaces it. It is one shared variable,
// not one per thread.
uint32_t gTextCodePage = 1252;
}

// Keeps the previous page so the destructor restores it; nested objects restore correctly because
// they are destroyed in reverse order.
TextCodePage::TextCodePage(uint32_t codePage) : saved_(gTextCodePage) {
    gTextCodePage = codePage ? codePage : 1252;
}
TextCodePage::~TextCodePage() { gTextCodePage = saved_; }

// Each language's page counts as 1252 when stored as 0. Example: 1251 and 1251 give 1251; 1251
// then 0 compares 1251 with 1252 and gives 1252. No languages also gives 1252.
uint32_t SharedCodePage(const SetupContents& c) {
    uint32_t shared = 0;
    for (const ReadLanguage& language : c.languages) {
        uint32_t codePage = language.header.codePage ? language.header.codePage : 1252;
        if (shared && codePage != shared) return 1252;
        shared = codePage;
    }
    return shared ? shared : 1252;
}

std::string Utf8(const std::string& ansi) { return CodePageToUtf8(ansi, gTextCodePage); }

std::string FaceName(const StoredLogFont& font) {
    // strnlen is bounded by the array, so a name that fills it without a NUL is read only within
    // it.
    return std::string(font.faceName, strnlen(font.faceName, sizeof font.faceName));
}

std::string Hex(uint32_t value, int digits) {
    char text[16];
    // Upper-case digits, zero-padded to `digits`: Hex(255, 4) is "0x00FF".
    snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// Only table entries with exactly one bit set are used; zero and multi-bit entries are ignored.
// Bits no entry names come last as one 8-digit hex value. Example: value 0x5 with a name only for
// 0x1 gives that name, then "0x00000004".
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

// The OS mask, run stage, HasFileTimes and InPartFile bits are removed before BitNames, so they
// never show as hex leftovers. The two flags are then appended by fixed names after the table's
// names.
std::vector<std::string> FileFlagNames(uint32_t flags) {
    std::vector<std::string> list = BitNames(
        kFileFlagNames, flags & ~(FileOsMaskBits | FileRunStageMask | FileHasFileTimes | FileInPartFile));
    if (flags & FileHasFileTimes) list.push_back("HasFileTimes");
    if (flags & FileInPartFile) list.push_back("InPartFile");
    return list;
}

// Unlike BitNames, an entry matches when it shares any bit with flags. The entry equal to the
// whole OS mask is skipped, and unnamed bits are not reported.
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

// parts[0] is the low half, parts[1] the high half.
uint64_t FileTime(const uint32_t (&parts)[2]) { return uint64_t(parts[1]) << 32 | parts[0]; }

std::string VersionText(const VersionBlock& v) {
    // Each 32-bit half splits into two 16-bit numbers, high word first: versionHigh 0x00010002
    // gives "1.2".
    return std::to_string(v.versionHigh >> 16) + "." + std::to_string(v.versionHigh & 0xFFFF) + "." +
           std::to_string(v.versionLow >> 16) + "." + std::to_string(v.versionLow & 0xFFFF);
}

std::string ListRootText(uint32_t root) {
    const char* name = NameOf(kListRootNames, root);
    if (name) return name;
    // Unnamed roots print HKLM only for RootLocalMachineThenUser, and HKCU for every other value,
    // with the number after it.
    return std::string(root == RootLocalMachineThenUser ? "HKLM" : "HKCU") + " (root " +
           std::to_string(root) + ")";
}

const NameTable& ListFlagNames(SystemList kind) {
    // Any kind other than INI or registry gets the patch flag names.
    return kind == ListIni ? kIniFlagNames : kind == ListRegistry ? kRegistryFlagNames : kPatchFlagNames;
}

// Views come out in file-table order: an entry's folder-part views first, then its desktop view.
// logged is true unless the entry has FileNoUninstall.
std::vector<ShortcutView> ShortcutsOf(const ReadLanguage& language) {
    std::vector<ShortcutView> list;
    for (size_t i = 0; i < language.files.size(); ++i) {
        const FileTableEntry& entry = language.files[i];
        const FileEntryHeader& h = entry.header;
        bool logged = !(h.flags & FileNoUninstall);
        if (!entry.strings[FileStringShortcutName].empty()) {
            const std::string& specs = entry.strings[FileStringShortcutFolders];
            size_t at = 0;
            for (;;) {
                // "A;B" gives A and B. "A;" gives only A, because a trailing ';' ends the loop. An
                // empty list gives one view with an empty part under programs. "A;;B" yields an
                // empty middle part.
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
                // The folder shortcut takes the masked low bits of options; the desktop one at 199
                // shifts its own mask down by 2.
                view.show = h.options & OptionShortcutShowMask;
                list.push_back(view);
                if (end == std::string::npos || end + 1 == specs.size()) break;
                at = end + 1;
            }
        }
        if (!entry.strings[FileStringDesktopName].empty()) {
            // Desktop views set no iconIndex, so it stays 0.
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
    // Scans in table order and returns the first match.
    for (size_t i = 0; i < language.files.size(); ++i)
        if (language.files[i].header.kind & FileKindUninstaller) return int(i);
    return -1;
}

const char* RemovalKind(uint16_t id) {
    // Any id not listed prints as "other".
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

}  // namespace inspect
