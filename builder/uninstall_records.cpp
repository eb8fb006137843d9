/*
 * Builds the extra records a language's uninstaller replays after removing logged files: registry
 * values and INI entries to delete, the remembered install folder, and the program-list entry.
 * Each record is a DataBlockHeader followed by texts that each carry a 16-bit length prefix.
 * IniFileForUninstaller rewrites an INI name into a form the uninstaller can locate. Entries it
 * cannot resolve, or texts over 259 bytes, become warnings pointing at the project line.
 * UninstallKeyValues makes Uninstall-key entries marked keep, which RemovalRecords skips.
 */
#include "builder/uninstall_records.h"

#include <strings.h>

#include <algorithm>

#include "builder/byte_writer.h"
#include "builder/codepage.h"

namespace {

// One record in the DataBlock framing; false when a text is longer than the uninstaller reads.
bool AddRecord(ByteWriter* out, uint16_t id, const uint32_t* root, const std::vector<std::string>& texts) {
    // The payload is built separately, so a text that is too long returns false before anything
    // reaches `out`, which stays unchanged.
    ByteWriter payload;
    // Only registry records start with the root; INI and program-list records pass null and begin
    // straight with their texts.
    if (root) payload.Put(RegistryRemovalHead{*root});
    for (const std::string& text : texts) {
        // A text of exactly 259 bytes is still accepted; 260 makes the whole record fail.
        if (text.size() > 259) return false;
        payload.U16(uint16_t(text.size()));
        payload.Raw(text.data(), text.size());
    }
    out->Put(DataBlockHeader{id, 0, payload.Size()});
    out->Raw(payload.bytes.data(), payload.bytes.size());
    return true;
}

// strncasecmp stops at the end of the shorter string, so a text shorter than the prefix never
// matches, and letter case is ignored.
bool StartsWith(const std::string& text, const char* prefix) {
    return strncasecmp(text.c_str(), prefix, strlen(prefix)) == 0;
}

// The INI file as the uninstaller finds it: "#InstallDir#", "#Windows#" or "#System#" and the
// rest, or an absolute path; "" when it cannot be told without the engine's other macros.
std::string IniFileForUninstaller(const Project& project, size_t lang, const std::string& file) {
    // The first project file for this language whose path matches case-insensitively decides the
    // result, even when its folder kind maps to nothing.
    for (const ProjectFile& entry : project.files) {
        bool listed = false;
        for (int k : entry.languages) listed = listed || size_t(k) == lang;
        if (!listed || strcasecmp(entry.strings[FileStringPath].c_str(), file.c_str()) != 0) continue;
        if (entry.folderKind == FolderInstallRelative) return "#InstallDir#\\" + file;
        if (entry.folderKind == FolderWindows) return "#Windows#\\" + file;
        if (entry.folderKind == FolderSharedSystem) return "#System#\\" + file;
        return "";
    }
    // A bare name such as "win.ini" becomes "#Windows#\win.ini".
    if (file.find('\\') == std::string::npos && file.find('#') == std::string::npos)
        return "#Windows#\\" + file;
    if (StartsWith(file, "#InstallDir#\\") || StartsWith(file, "#Windows#\\") ||
        StartsWith(file, "#System#\\"))
        return file;
    // A drive path like "D:\a.ini" is kept as given. A path of three characters or fewer, or any
    // path holding '#', falls through to "".
    if (file.size() > 3 && file[1] == ':' && file[2] == '\\' && file.find('#') == std::string::npos)
        return file;
    return "";
}

std::string At(const Project& project, const SourceLocation& at) {
    // The prefix has the form "project:line:column: warning: ", so every warning points at the
    // entry that caused it.
    return project.path + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": warning: ";
}

}  // namespace

std::vector<uint8_t> RemovalRecords(const Project& project, size_t lang, std::vector<std::string>* warnings) {
    ByteWriter out;
    const ProjectLanguage& language = project.languages[lang];
    auto listed = [lang](const ProjectListEntry& entry) {
        for (int k : entry.languages)
            if (size_t(k) == lang) return true;
        return false;
    };
    for (const ProjectListEntry& entry : project.lists[ListRegistry]) {
        // Entries for other languages, entries marked keep and entries flagged RegistryDelete
        // produce no record.
        if (!listed(entry) || entry.keep || (entry.flags & RegistryDelete)) continue;
        if (!AddRecord(&out, RemoveRegistryValue, &entry.root, {entry.strings[0], entry.strings[1]}))
            warnings->push_back(At(project, entry.at) +
                                "the key or value name is too long for the uninstaller; " +
                                "it stays after uninstalling");
    }
    for (const ProjectListEntry& entry : project.lists[ListIni]) {
        if (!listed(entry) || entry.keep) continue;
        // An empty result, meaning the file cannot be located, produces the same warning as a
        // record that is too long.
        std::string file = IniFileForUninstaller(project, lang, entry.strings[0]);
        if (file.empty() ||
            !AddRecord(&out, RemoveIniEntry, nullptr, {file, entry.strings[1], entry.strings[2]}))
            warnings->push_back(At(project, entry.at) + "the uninstaller cannot find '" + entry.strings[0] +
                                "'; the entry stays after uninstalling (uninstall = \"keep\" says so)");
    }
    // The remembered install folder.
    if ((language.packFlags & SaveFolderToRegistry) && !language.folderRegKey.empty()) {
        const std::string& value = language.folderRegValue;
        // With RootLocalMachineThenUser, the value is split at its first backslash. "Dir\Usr"
        // gives "Dir" under the local machine and "Usr" under the current user.
        size_t cut = value.find('\\');
        if (language.folderRegRoot == RootLocalMachineThenUser && cut != std::string::npos) {
            uint32_t machine = RootLocalMachine, user = RootCurrentUser;
            AddRecord(&out, RemoveRegistryValue, &machine, {language.folderRegKey, value.substr(0, cut)});
            AddRecord(&out, RemoveRegistryValue, &user, {language.folderRegKey, value.substr(cut + 1)});
        } else {
            uint32_t root = language.folderRegRoot;
            AddRecord(&out, RemoveRegistryValue, &root, {language.folderRegKey, value});
            // Without a backslash, the same key and value are removed under both roots: the
            // combined root first, then the current user.
            if (root == RootLocalMachineThenUser) {
                uint32_t user = RootCurrentUser;
                AddRecord(&out, RemoveRegistryValue, &user, {language.folderRegKey, value});
            }
        }
    }
    if ((language.packFlags & SaveFolderToIni) && !language.folderIniFile.empty()) {
        std::string file = IniFileForUninstaller(project, lang, language.folderIniFile);
        // An INI folder file that cannot be resolved is skipped without a warning.
        if (!file.empty())
            AddRecord(&out, RemoveIniEntry, nullptr,
                      {file, language.folderIniSection, language.folderIniKey});
    }
    // The entry in the system's list of programs, last.
    if ((language.packFlags & RegisterUninstall) && !language.title.empty())
        AddRecord(&out, RemoveUninstallEntry, nullptr, {language.title});
    return out.bytes;
}

std::vector<ProjectListEntry> UninstallKeyValues(const Project& project, size_t lang,
                                                 uint64_t installedBytes) {
    const ProjectSetup& setup = project.setup;
    const ProjectLanguage& language = project.languages[lang];
    // The engine names the key after the title and registers nothing when the path would not fit
    // its 520-character buffer.
    static const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
    // An add-on joining another installation's uninstaller leaves that key to the product's own
    // setup: its version, size and icon would replace the product's, and a first installation
    // with the flag registers nothing, so the values would make a key without a program.
    if (!setup.hasUninstaller || !(language.packFlags & RegisterUninstall) ||
        (language.packFlags & AppendToExistingLog) || language.title.empty() ||
        language.title.size() >= 520 - sizeof kUninstallKey)
        return {};
    // The key prefix is 52 characters, and sizeof counts its terminator as well (53). A title of
    // 466 characters still fits (52 + 466 plus the terminator is 519), while 467 or more returns
    // nothing.
    std::string key = kUninstallKey + language.title;
    std::string uninstaller = "#InstallDir#\\" + setup.uninstallerDestination;
    std::vector<std::pair<const char*, std::string>> texts = {{"DisplayIcon", uninstaller}};
    std::string ansi, bad;
    // The version and the publisher are added only when they convert to the language's code page.
    // `ansi` is overwritten by each conversion after its value has been copied into `texts`.
    if (!setup.version.empty() && Utf8ToCodePage(setup.version, language.codePage, &ansi, &bad))
        texts.push_back({"DisplayVersion", ansi});
    if (!setup.publisher.empty() && Utf8ToCodePage(setup.publisher, language.codePage, &ansi, &bad))
        texts.push_back({"Publisher", ansi});
    texts.push_back({"InstallLocation", "#InstallDir#"});
    // The quoted path followed by /X keeps the command line intact when the install folder
    // contains spaces.
    texts.push_back({"QuietUninstallString", "\"" + uninstaller + "\" /X"});
    std::vector<ProjectListEntry> entries;
    auto add = [&](const char* name, const std::string& data, uint8_t flags) {
        ProjectListEntry entry;
        entry.at = setup.identityAt;
        entry.languages = {int(lang)};
        entry.flags = flags;
        entry.root = setup.perUser ? RootCurrentUser : RootLocalMachine;  // beside the engine's values
        entry.strings = {key, name, data};
        // keep makes RemovalRecords skip these entries, leaving removal of the whole key to the
        // uninstaller.
        entry.keep = true;
        entries.push_back(entry);
    };
    for (const auto& [name, data] : texts) add(name, data, 0);
    // Rounds up to whole KiB: 1 byte gives 1, 1025 bytes give 2, and 0 gives 0.
    uint64_t kib = (installedBytes + 1023) / 1024;
    // Capped at the largest positive 32-bit signed value, so a very large total still fits the
    // numeric registry value.
    add("EstimatedSize", std::to_string(std::min<uint64_t>(kib, 0x7FFFFFFF)), RegistryNumber);
    add("NoModify", "1", RegistryNumber);
    add("NoRepair", "1", RegistryNumber);
    return entries;
}
