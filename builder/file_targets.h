// Where the entries of a project land on the target machine, compared as Windows compares paths,
// to find two entries that would write the same file in one run.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

#include "builder/project.h"

// The file an entry writes, as one key: the folder its kind names (the install folder for kinds
// 0 and 4 alike, string 9 for a custom folder) and the part of the destination that kind uses
// (the whole path for kinds 0, 9 and 10, else the name after the last '\'), without regard to
// case. "" for an entry that writes no file: a FolderOnly or SourceReference entry.
std::string FileTargetKey(const ProjectFile& file);

// The target as a reader would say it: "'bin\app.exe' in the install folder" (UTF-8).
std::string DescribeTarget(const ProjectFile& file);

// Two entries that write the same file in a run: `later` would replace what `earlier` placed.
struct TargetClash {
    size_t earlier, later;  // indexes into the list given
    int language;           // the first language whose table holds both
};

// Every entry that writes the same file as an earlier entry of the list in a language whose table
// holds both and on a Windows version both apply to (each entry is reported once, against the
// first such entry). Entries for different languages or different systems may share a target.
std::vector<TargetClash> FindTargetClashes(const std::vector<const ProjectFile*>& files);

// True for a destination that names a place of its own instead of one below its folder: a drive
// ("C:\x"), the root of the current drive ("\x") or a network share ("\\server\x"); `/` counts
// as `\`. ("C:x" is left to the check of names, which refuses its ':'.)
bool IsAbsoluteDestination(const std::string& destination);
