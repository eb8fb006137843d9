// The host side of the files a project installs: expanding folders and patterns, reading
// contents, times and version resources.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "format/install_data.h"

enum class SourceKind { File, Folder, Pattern };

struct SourceMatch {
    std::string path;      // host path of the file
    std::string relative;  // path below the folder or the pattern's fixed part, "/"-separated
};

// An entry met below a folder or pattern that is not taken: a link to a folder or to nothing,
// a device, a FIFO or a socket, or a folder that is already being walked.
struct SourceSkip {
    std::string relative;  // as in SourceMatch
    std::string why;       // "a link to a folder, not followed", "a FIFO, not a file", ...
};

// Expands a source: a single file, a folder (every file below it), or a pattern in which "*"
// and "?" match within one path component and "**" across components. Below a folder only
// regular files, links to them and real subfolders are taken: links to folders are never
// followed, so a walk stays inside the folder and always ends. What is left out is listed in
// `skipped` (for a pattern, only where the pattern could have matched). Matches and skips are
// sorted by their relative path, so the order never depends on the file system. False with a
// reason in `error` when nothing exists, nothing matches, a folder cannot be read, or a single
// file is not a regular file.
bool ExpandSource(const std::string& source, SourceKind* kind, std::vector<SourceMatch>* matches,
                  std::vector<SourceSkip>* skipped, std::string* error);

// True when `path` ("/"-separated) matches `pattern` as ExpandSource describes. Takes time in
// proportion to the pattern's length times the path's, whatever the pattern.
bool GlobMatch(std::string_view pattern, std::string_view path);

// "" when `path` is a regular file or a link to one; else why it cannot be read as a file's
// contents: "cannot be read (no such file)", "is a folder, not a file", "is a device, not a
// file", "is a FIFO, not a file", "is a socket, not a file".
std::string NotARegularFile(const std::string& path);

// Reads a whole regular file. False with `why` (as NotARegularFile, or "cannot be read
// (reason)") when it cannot be read; a device or FIFO is never opened.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* contents, std::string* why = nullptr);

// The file's modification time as a Windows FILETIME (100 ns units since 1601). False when the
// file cannot be examined.
bool FileModificationTime(const std::string& path, uint64_t* fileTime);

// Finds the fixed version information of a Windows program or library: the file version and,
// when the image has a translation entry, its language. False when the image has none.
bool ReadVersionResource(const std::vector<uint8_t>& image, VersionBlock* version);
