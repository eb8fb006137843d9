// A [[file]] table, one entry per file its source names, and the check that no two entries of a
// run write the same file.
#include <stdlib.h>

#include <algorithm>

#include "builder/codepage.h"
#include "builder/file_sources.h"
#include "builder/file_targets.h"
#include "builder/project_tables.h"

namespace project_reading {

namespace {

// A destination is relative to its folder kind, so a path such as 'C:\Tools\x.dll' would only
// be refused for its ':'. Says how to reach another folder instead; `folder` when the destination
// names a folder (a FolderOnly entry, or the folder a folder source goes into).
std::string AbsoluteDestinationProblem(const std::string& ansi, bool folder, uint32_t codePage) {
    std::string text = "destination '" + ShowPath(ansi, codePage) +
                       "' is an absolute path, but a destination is relative to its 'folder' (the "
                       "install folder unless 'folder' names another). To install outside the install "
                       "folder, ";
    size_t slash = ansi.find_last_of('\\');
    std::string parent = ansi.substr(0, slash), name = ansi.substr(slash + 1);
    if (!parent.empty() && parent.back() == ':') parent += '\\';  // "C:\x" lies in "C:\"
    bool split = !folder && slash != std::string::npos && !name.empty() && !parent.empty() && parent != "\\";
    if (split)
        text += "write folder = \"custom\", custom_folder = '" + ShowPath(parent, codePage) +
                "' (macros allowed) and destination = '" + ShowPath(name, codePage) + "'";
    else
        text += "use folder = \"custom\" and give that folder as custom_folder (macros allowed)";
    return text +
           ", or use one of the folder kinds windows, shared-system, fonts, desktop, common-desktop, temp, "
           "documents, appdata";
}

// Why a [[file]]'s `destination` cannot be used, or "".
std::string FileDestinationProblem(const std::string& ansi, bool folder, uint32_t codePage) {
    if (IsAbsoluteDestination(ansi)) return AbsoluteDestinationProblem(ansi, folder, codePage);
    return DestinationProblem("destination", ansi, folder, codePage);
}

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
// Where a [[file]]'s content comes from and where it goes, as the table gives them.
struct FileTarget {
    std::string destination;  // backslashes for slashes
    const toml::node* destinationNode;
    bool hasDestination;
    std::string source;  // as written
    const toml::node* sourceNode;
    bool hasSource;
};

// The entry's flags, options, compression, download, folder kind and delta mode.
void ReadFileSettings(Context& ctx, const toml::table& table, const Project& project, ProjectFile* entry) {
    ProjectFile& file = *entry;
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
}

// The shortcut, run and custom folder strings, and the keys that need each other.
void ReadFileStrings(Context& ctx, const toml::table& table, ProjectFile* entry) {
    ProjectFile& file = *entry;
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
}

// The version the setup compares with the installed file's, when the project gives it.
void ReadFileVersion(Context& ctx, const toml::table& table, ProjectFile* entry) {
    ProjectFile& file = *entry;
    std::string versionText;
    if (GetString(ctx, table, "version", &versionText)) {
        if (ParseVersion(versionText, &file.version))
            file.hasVersion = true;
        else
            Error(ctx, Find(table, "version")->source(), "version must look like 1.2.3.4");
    }
    int64_t value;
    if (GetInteger(ctx, table, "version_language", 0, 0xFFFF, &value)) {
        file.version.languageId = uint32_t(value);
        file.hasVersion = true;
    }
}

// Folders, files beside the setup and files copied from beside it store no content; a source
// (one file) only gives the length and checksum.
void AddEntryWithoutContent(Context& ctx, const toml::table& table, const FileTarget& target,
                            ProjectFile file, std::vector<ProjectFile>* files) {
    const std::string& destination = target.destination;
    const std::string& source = target.source;
    if (!target.hasDestination) {
        Error(ctx, table.source(), "this entry needs a 'destination'");
        return;
    }
    std::string problem = FileDestinationProblem(destination, file.flags & FileFolderOnly, ctx.codePage);
    if (!problem.empty()) {
        Error(ctx, target.destinationNode->source(), problem);
        return;
    }
    file.strings[0] = destination;
    file.label =
        target.hasSource ? "'" + source + "'" : "the entry '" + ShowPath(destination, ctx.codePage) + "'";
    if (target.hasSource) {
        file.source = Resolve(ctx, source);
        std::string why = NotARegularFile(file.source);
        if (!why.empty()) {
            Error(ctx, target.sourceNode->source(), "source '" + source + "': " + why);
            return;
        }
    }
    files->push_back(file);
}

// One entry per file the source names: the file itself, or each match of a folder or pattern,
// its destination below the table's destination.
void AddSourceEntries(Context& ctx, const toml::table& table, const FileTarget& target,
                      const ProjectFile& file, std::vector<ProjectFile>* files) {
    const std::string& destination = target.destination;
    const std::string& source = target.source;
    if (!target.hasSource) {
        if (!target.sourceNode) Error(ctx, table.source(), "[[file]] needs a 'source'");
        return;
    }
    SourceKind kind;
    std::vector<SourceMatch> matches;
    std::vector<SourceSkip> skipped;
    std::string why;
    if (!ExpandSource(Resolve(ctx, source), &kind, &matches, &skipped, &why)) {
        Error(ctx, target.sourceNode->source(), "source '" + source + "': " + why);
        return;
    }
    for (const SourceSkip& skip : skipped)
        Warning(ctx, target.sourceNode->source(),
                "source '" + source + "': skipped '" + skip.relative + "', " + skip.why);
    // For a folder or pattern the destination is the folder the matches go into.
    if (target.hasDestination) {
        std::string problem = FileDestinationProblem(destination, kind != SourceKind::File, ctx.codePage);
        if (!problem.empty()) {
            Error(ctx, target.destinationNode->source(), problem);
            return;
        }
    }
    for (const SourceMatch& match : matches) {
        ProjectFile one = file;
        one.source = match.path;
        std::string relative, bad;
        if (!Utf8ToCodePage(Backslashes(match.relative), ctx.codePage, &relative, &bad)) {
            Error(ctx, target.sourceNode->source(),
                  "source '" + source + "': the name '" + match.relative + "' " +
                      (bad == "invalid UTF-8" ? "is not valid UTF-8"
                       : ctx.codePage == 1252 ? "has a character '" + bad + "' with no Windows-1252 code"
                                              : "has a character '" + bad + "' with no code in code page " +
                                                    std::to_string(ctx.codePage)));
            continue;
        }
        one.label = kind == SourceKind::File ? "'" + source + "'"
                                             : "'" + match.relative + "' of source '" + source + "'";
        if (kind == SourceKind::File)
            one.strings[0] = target.hasDestination ? destination : relative;
        else
            one.strings[0] = destination.empty()          ? relative
                             : destination.back() == '\\' ? destination + relative
                                                          : destination + "\\" + relative;
        std::string problem = DestinationProblem(
            "source '" + source + "': the name '" + match.relative + "' gives the destination",
            one.strings[0], false, ctx.codePage);
        if (!problem.empty()) {
            Error(ctx, target.sourceNode->source(), problem);
            continue;
        }
        files->push_back(one);
    }
}

// One [[file]] table for `languages`, which share a code page.
void ReadFileFor(Context& ctx, const toml::table& table, const Project& project,
                 const std::vector<int>& languages, std::vector<ProjectFile>* files) {
    ProjectFile file;
    file.at = Location(table.source());
    file.languages = languages;
    file.codePage = ctx.codePage;
    ReadFileSettings(ctx, table, project, &file);
    ReadFileStrings(ctx, table, &file);
    ReadFileVersion(ctx, table, &file);
    if (project.setup.perUser) CheckUserFile(ctx, table, file);

    FileTarget target;
    target.destinationNode = Find(table, "destination");
    target.hasDestination = GetText(ctx, table, "destination", &target.destination);
    target.destination = Backslashes(target.destination);
    target.sourceNode = Find(table, "source");
    target.hasSource = GetString(ctx, table, "source", &target.source);
    file.projectPath = target.source;
    if (target.hasDestination || target.hasSource)
        file.targetAt =
            Location((target.hasDestination ? target.destinationNode : target.sourceNode)->source());

    if (!FileHasContent(file))
        AddEntryWithoutContent(ctx, table, target, file, files);
    else
        AddSourceEntries(ctx, table, target, file, files);
}

}  // namespace

// Languages of different code pages get entries of their own, each with its strings in that code
// page; a stored content they share is stored once all the same.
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
    std::vector<int> languages;
    GetLanguages(ctx, table, project, &languages);
    std::vector<std::vector<int>> groups = CodePageGroups(project, languages);
    if (groups.empty()) groups.emplace_back();  // no language: read it all the same, for its mistakes
    for (const std::vector<int>& group : groups) {
        CodePageScope scope(ctx, group.empty() ? 1252 : project.languages[size_t(group[0])].codePage);
        ReadFileFor(ctx, table, project, group, files);
    }
}

// Two entries that write the same file in one run: the later one silently replaces the earlier,
// and the earlier one's shortcuts then open the wrong file. Entries of different languages, or
// for different Windows versions, never meet in a run and may share a destination.
void CheckTargets(Context& ctx, const Project& project) {
    // The uninstaller is the first entry of every language's table when the setup has one.
    // One per code page, as its destination is compared in each language's code page.
    std::vector<int> all;
    for (size_t k = 0; k < project.languages.size(); ++k) all.push_back(int(k));
    std::vector<ProjectFile> uninstallers;
    for (const std::vector<int>& group : CodePageGroups(project, all)) {
        ProjectFile uninstaller;
        uninstaller.flags = FileOsMaskBits;
        uninstaller.strings[FileStringPath] = project.setup.uninstallerDestination;
        uninstaller.languages = group;
        uninstaller.codePage = project.languages[size_t(group[0])].codePage;
        uninstallers.push_back(uninstaller);
    }
    std::vector<const ProjectFile*> files;
    bool hasUninstaller = !project.setup.noUninstaller;
    if (hasUninstaller)
        for (const ProjectFile& uninstaller : uninstallers) files.push_back(&uninstaller);
    for (const ProjectFile& file : project.files) files.push_back(&file);

    for (const TargetClash& clash : FindTargetClashes(files)) {
        const ProjectFile& earlier = *files[clash.earlier];
        const ProjectFile& later = *files[clash.later];
        std::string where = ctx.path + ":" + std::to_string(later.targetAt.line) + ":" +
                            std::to_string(later.targetAt.column) + ": error: ";
        std::string language;
        if (project.languages.size() > 1)
            language = " in language " + std::to_string(clash.language) + " '" +
                       project.languages[size_t(clash.language)].nameUtf8 + "'";
        if (hasUninstaller && clash.earlier < uninstallers.size()) {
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

}  // namespace project_reading
