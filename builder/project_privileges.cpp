// What a per-user setup (privileges = "user") may not ask for: everything that writes where only
// an administrator may write. Such a setup runs without elevation, so each of these would fail on
// the user's machine, or, run by an administrator, reach beyond the user's own profile.
#include <string.h>
#include <strings.h>

#include <string>

#include "builder/codepage.h"
#include "builder/project_tables.h"

namespace project_reading {

namespace {

// The folder macro an administrator's folder starts with, or null: the Windows and system
// folders, and the program folders shared by every user.
const char* AdminFolderMacro(const std::string& path) {
    for (const char* macro : {"#Windows#", "#System#", "#Program Files#", "#CommonFiles#"})
        if (strncasecmp(path.c_str(), macro, strlen(macro)) == 0) return macro;
    return nullptr;
}

void Refuse(Context& ctx, const toml::node* at, const toml::table& table, const std::string& what,
            const std::string& hint) {
    Error(ctx, at ? at->source() : table.source(),
          what + " needs administrator rights, which a setup with privileges = \"user\" never has; " + hint +
              ", or use privileges = \"admin\"");
}

void RefuseAdminFolder(Context& ctx, const toml::table& table, const char* key, const std::string& path) {
    if (const char* macro = AdminFolderMacro(path))
        Refuse(ctx, Find(table, key), table, std::string("a path in ") + macro,
               "use a folder of the user's (#LocalAppData#, #AppData#, #MyDocuments#, the install folder)");
}

}  // namespace

void CheckUserLanguage(Context& ctx, const toml::table& table, const ProjectLanguage& language) {
    RefuseAdminFolder(ctx, table, "default_folder", language.defaultFolder);
    const toml::node* node = Find(table, "folder_registry");
    if (const toml::table* reg = node ? node->as_table() : nullptr) {
        if (language.folderRegRoot != RootCurrentUser)
            Refuse(ctx, Find(*reg, "root"), *reg, "remembering the folder outside HKCU",
                   "leave out 'root' (HKCU is the default of a per-user setup)");
    }
    node = Find(table, "folder_ini");
    if (const toml::table* ini = node ? node->as_table() : nullptr) {
        const std::string& file = language.folderIniFile;
        // A trail byte 0x5C of a two-byte character is no folder separator.
        if (!file.empty() && SingleByteMask(file, language.codePage).find('\\') == std::string::npos &&
            file.find('#') == std::string::npos)
            Refuse(ctx, Find(*ini, "file"), *ini, "an INI file in the Windows folder",
                   "give a path in a folder of the user's");
        else
            RefuseAdminFolder(ctx, *ini, "file", file);
    }
}

void CheckUserFile(Context& ctx, const toml::table& table, const ProjectFile& file) {
    const toml::node* flags = Find(table, "flags");
    if (file.flags & (FileShortcutAllUsers | FileDesktopShortcutAllUsers))
        Refuse(ctx, flags, table, "a shortcut for all users",
               "drop ShortcutAllUsers and DesktopShortcutAllUsers");
    // The engine counts shared use only outside the install folder.
    if ((file.flags & FileCountShared) && file.folderKind != FolderInstallRelative)
        Refuse(ctx, flags, table, "a shared-use count (CountShared)", "drop the flag");
    if (file.flags & FileSelfRegister)
        Refuse(ctx, flags, table, "registering a component (SelfRegister)", "drop the flag");
    const char* folders[] = {
        nullptr, "the Windows folder",      "the shared system folder", "the fonts folder", nullptr,
        nullptr, "the desktop of all users"};
    if (file.folderKind < sizeof folders / sizeof *folders && folders[file.folderKind])
        Refuse(ctx, Find(table, "folder"), table, std::string("a file in ") + folders[file.folderKind],
               "install it below the install folder");
    if (file.folderKind == FolderFromString9)
        RefuseAdminFolder(ctx, table, "custom_folder", file.strings[FileStringFolder]);
}

void CheckUserListEntry(Context& ctx, const toml::table& table, int list, const ProjectListEntry& entry) {
    if (list == ListRegistry && entry.root != RootCurrentUser) {
        Refuse(ctx, Find(table, "root"), table, "a registry entry outside HKCU", "write it under HKCU");
    } else if (list == ListIni && !entry.strings.empty() &&
               SingleByteMask(entry.strings[0], ctx.codePage).find('\\') == std::string::npos &&
               entry.strings[0].find('#') == std::string::npos) {
        Refuse(ctx, Find(table, "file"), table, "an INI file in the Windows folder",
               "give a path in a folder of the user's");
    } else if (list != ListRegistry && !entry.strings.empty()) {
        RefuseAdminFolder(ctx, table, "file", entry.strings[0]);
    }
}

}  // namespace project_reading
