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
