// The file tables, the FileDataArea and the download parts: every file's content read, identical
// contents stored once, streams laid out in the order of first use. With an uninstaller, every
// table starts with its entry.
#pragma once

#include <stdint.h>

#include <set>
#include <string>
#include <vector>

#include "builder/file_table_entry.h"
#include "builder/progress.h"
#include "builder/project.h"

struct FileData {
    std::vector<std::vector<FileTableEntry>> tables;  // by language
    std::vector<uint8_t> area;                        // the FileDataArea
    std::vector<std::vector<uint8_t>> parts;          // download part n ("n.bin") is parts[n - 1]
    size_t deltas = 0;                                // contents stored as deltas
    uint64_t deltaSaving = 0;                         // bytes they take less than stored whole
};

// Entries (language, index in its table) that must have a stream of their own even when an
// identical content was stored before: with data volumes, an earlier copy may lie in a volume the
// install has already left.
typedef std::set<std::pair<size_t, uint32_t>> EntriesStoredApart;

// Reads, deduplicates and compresses the project's files; a file marked for download gets a part
// of its own (shared by identical contents), numbered from 1. An identical content shares the
// latest stream stored for it, unless the entry is in `storedApart`. False with a message in
// `error` when a source cannot be read (an I/O error) or the data grows past 4 GiB. The files are
// compressed on `jobs` threads; the result does not depend on their number.
bool BuildFileData(const Project& project, const EntriesStoredApart& storedApart, unsigned jobs,
                   Progress* progress, FileData* data, std::string* error);

// The entries of `data` whose shared stream starts in a volume before the one the install is in
// when it reaches them (each table is read in order, and data volumes only forward). `parts` are
// the sizes of the FileDataArea's parts (SplitArea).
EntriesStoredApart EntriesReadingBackwards(const FileData& data, const std::vector<uint32_t>& parts);

// The FileTable block (5178) of one language.
std::vector<uint8_t> WriteFileTable(const std::vector<FileTableEntry>& entries);
