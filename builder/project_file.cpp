// Reading a project file (TOML) into a Project: the document, then its tables in the order they
// depend on each other (project_tables.h). Every check reports the file, line and column of the
// value at fault and goes on, so one run shows all the mistakes it can.
#include <toml++/toml.h>

#include <filesystem>

#include "builder/file_sources.h"
#include "builder/project.h"
#include "builder/project_tables.h"
#include "builder/utf8_paths.h"

namespace fs = std::filesystem;
using namespace project_reading;

// The entry stores content unless it is folder-only, refers to a file beside the setup, or is
// copied from beside it; any one of these flags is enough.
bool FileHasContent(const ProjectFile& file) {
    return !(file.flags & (FileFolderOnly | FileSourceReference | FileCopyFromSource));
}

uint32_t SetupOptionsOf(const Project& project) {
    const ProjectSetup& setup = project.setup;
    bool registers = false;
    for (const ProjectLanguage& language : project.languages)
        registers = registers || (language.packFlags & RegisterUninstall);
    // Without an explicit upgrade key, upgrade is on only when some language registers an
    // uninstaller and the project has not set `uninstaller = false`.
    bool upgrade = setup.hasUpgrade ? setup.upgrade : registers && !setup.noUninstaller;
    uint32_t options = 0;
    if (setup.rollback) options |= SetupRollback;
    if (upgrade) options |= SetupUpgrade;
    if (setup.perUser) options |= SetupPerUser;
    if (setup.progressByBytes) options |= SetupProgressByBytes;
    if (setup.autoLanguage) options |= SetupAutoLanguage;
    return options;
}

bool LoadProject(const std::string& path, Project* project, std::vector<std::string>* errors) {
    *project = Project();
    project->path = path;
    // Relative paths resolve against the project file's folder. A bare file name has an empty
    // parent, so '.' is used instead.
    Context ctx{path, PathUtf8(Utf8Path(path).parent_path()), errors, &project->warnings, {}, 1252, {}};
    if (ctx.folder.empty()) ctx.folder = ".";
    project->folder = ctx.folder;
    // Success is judged by the errors added during this call, so the caller's list may already
    // hold entries.
    size_t errorsBefore = errors->size();

    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadWholeFile(path, &bytes, &why)) {
        errors->push_back(path + ": error: the project file " + why);
        return false;
    }
    std::string document(bytes.begin(), bytes.end());
    toml::parse_result parsed = toml::parse(document, path);
    // A syntax error ends the load, since there is no table to walk.
    if (!parsed) {
        const toml::parse_error& error = parsed.error();
        Error(ctx, error.source(), std::string(error.description()));
        return false;
    }
    const toml::table& root = parsed.table();
    CheckKeys(ctx, root, {"setup", "language", "file", "ini", "registry", "patch"}, "the project");

    // Each language's code page first: the [setup] table's texts are shared by all languages.
    const toml::node* languages = Find(root, "language");
    const toml::array* list = languages ? languages->as_array() : nullptr;
    if (list && list->is_array_of_tables()) {
        // Languages past kMaxLanguages are reported once, at the first extra table, and are never
        // read.
        if (list->size() > size_t(kMaxLanguages))
            Error(ctx, list->get(kMaxLanguages)->source(), "at most 16 languages");
        for (size_t i = 0; i < list->size() && i < size_t(kMaxLanguages); ++i) {
            project->languages.emplace_back();
            ReadLanguageCodePage(ctx, *list->get(i)->as_table(), &project->languages.back());
        }
    }
    std::vector<int> all;
    for (size_t k = 0; k < project->languages.size(); ++k) all.push_back(int(k));
    // Each group of languages that share a code page adds its first language's code page. The
    // setup's texts are read in the first of these.
    for (const std::vector<int>& group : CodePageGroups(*project, all))
        ctx.sharedCodePages.push_back(project->languages[size_t(group[0])].codePage);
    if (!ctx.sharedCodePages.empty()) ctx.codePage = ctx.sharedCodePages[0];
    // With a single code page the list is cleared, leaving only ctx.codePage in force for the
    // setup.
    if (ctx.sharedCodePages.size() < 2) ctx.sharedCodePages.clear();
    ReadSetup(ctx, root, project);
    // The code pages are reset so that the setup's code pages do not carry over into the tables
    // read next.
    ctx.sharedCodePages.clear();
    ctx.codePage = 1252;

    // A missing [[language]] has no node to point at, so it is placed at 1:1.
    if (!languages) {
        errors->push_back(path + ":1:1: error: the project has no [[language]]");
    } else if (!list || !list->is_array_of_tables()) {
        Error(ctx, languages->source(), "'language' must be written as [[language]] tables");
    } else {
        // project->languages holds at most kMaxLanguages entries, each read from list->get(i), so
        // every index lies within the list.
        for (size_t i = 0; i < project->languages.size(); ++i)
            ReadLanguage(ctx, *list->get(i)->as_table(), project->setup, &project->languages[i]);
    }
    // The preset's language index is checked only when languages exist, so a project without any
    // languages gets only the missing-language error. The location falls back to the document root
    // when the key is absent.
    if (project->setup.hasPreset && project->setup.preset.presetLanguage >= project->languages.size() &&
        !project->languages.empty()) {
        const toml::node* at = root["setup"]["preset"]["language"].node();
        Error(ctx, at ? at->source() : root.source(),
              "preset language " + std::to_string(project->setup.preset.presetLanguage) +
                  " does not exist (there are " + std::to_string(project->languages.size()) + ")");
    }

    // Files are read after the languages and the setup, because their code-page groups,
    // compression and download defaults come from these.
    if (const toml::node* files = Find(root, "file")) {
        if (!files->is_array_of_tables()) {
            Error(ctx, files->source(), "'file' must be written as [[file]] tables");
        } else {
            for (const toml::node& item : *files->as_array())
                ReadFile(ctx, *item.as_table(), *project, &project->files);
        }
    }
    // Clashes compare every entry, so this check runs only after all [[file]] tables have been
    // read.
    CheckTargets(ctx, *project);
    ReadLists(ctx, root, project);
    // True only when this call appended no error; warnings do not count.
    return errors->size() == errorsBefore;
}
