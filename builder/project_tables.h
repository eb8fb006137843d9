// The readers of the project file's tables, one file each, called by LoadProject in the order
// the tables depend on each other: [setup], then [[language]], then [[file]] (its `languages`
// name languages), then the [[ini]], [[registry]] and [[patch]] lists.
#pragma once

#include <toml++/toml.h>

#include <vector>

#include "builder/project.h"
#include "builder/project_values.h"

namespace project_reading {

// [setup] with the wizard's look, the full-screen background, the data options (volumes,
// downloads, uninstaller) and the setup file's identity (project_setup.cpp).
void ReadSetup(Context& ctx, const toml::table& root, Project* project);

// The code page and language identifier of a [[language]] table, into `language`.
void ReadLanguageCodePage(Context& ctx, const toml::table& table, ProjectLanguage* language);
// One [[language]] (its code page already read): its folder lookups, pages, flags, texts over the
// default set, the uninstaller's texts and the uninstall records (project_language.cpp).
void ReadLanguage(Context& ctx, const toml::table& table, const ProjectSetup& setup,
                  ProjectLanguage* language);

// One [[file]], appending an entry per file its source names (project_file_entries.cpp).
void ReadFile(Context& ctx, const toml::table& table, const Project& project,
              std::vector<ProjectFile>* files);
// Reports entries that would write the same file in one run (project_file_entries.cpp).
void CheckTargets(Context& ctx, const Project& project);

// Every [[ini]], [[registry]] and [[patch]] table, into the project's lists (project_lists.cpp).
void ReadLists(Context& ctx, const toml::table& root, Project* project);

// What a per-user setup may not ask for, each reported at its key (project_privileges.cpp);
// called for a setup with privileges = "user" once the table is read. `list` is a SystemList.
void CheckUserLanguage(Context& ctx, const toml::table& table, const ProjectLanguage& language);
void CheckUserFile(Context& ctx, const toml::table& table, const ProjectFile& file);
void CheckUserListEntry(Context& ctx, const toml::table& table, int list, const ProjectListEntry& entry);

// `[setup] sign`, an inline table (project_signing.cpp).
void ReadSigning(Context& ctx, const toml::table& setupTable, SigningSettings* sign);

}  // namespace project_reading
