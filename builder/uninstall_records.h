// What the uninstaller removes besides the logged files: records of UninstallRecords (block
// 5189) derived from a language's registry and INI lists and its remembered install folder.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "builder/project.h"

// The removal records of language `lang`, in project order: a RemoveRegistryValue for every
// registry value written, a RemoveIniEntry for every INI entry (both unless uninstall = "keep")
// and the same for the remembered folder. An INI file the uninstaller cannot locate gets no
// record but a warning in `warnings`.
std::vector<uint8_t> RemovalRecords(const Project& project, size_t lang, std::vector<std::string>* warnings);

// The Uninstall key's values besides "DisplayName" and "UninstallString" (which the engine
// writes), as registry-list entries of language `lang`: DisplayIcon, DisplayVersion, Publisher,
// InstallLocation, QuietUninstallString, EstimatedSize (`installedBytes` in KiB), NoModify and
// NoRepair, under HKEY_LOCAL_MACHINE where the engine registers the uninstaller. None without an
// uninstaller, without RegisterUninstall, with AppendToExistingLog or without a title. They are
// kept by the value-removal records: the uninstaller removes the whole key.
std::vector<ProjectListEntry> UninstallKeyValues(const Project& project, size_t lang,
                                                 uint64_t installedBytes);
