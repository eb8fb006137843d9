// The file table of a language: a u32 count and FileEntry records walked by RecordSize.
#pragma once

#include <stdint.h>

#include "format/install_data.h"

struct FileTableView {
    uint32_t count;       // entries of the current language
    uint8_t* firstEntry;  // null without a table
};

// The table of the current language (set by SelectLanguage).
extern FileTableView CurrentFiles;

// Points `view` at a table that CheckFileTable accepted (or an empty one for null).
void SelectFileTable(uint8_t* table, uint32_t size, FileTableView* view);

// The record header of an entry (entries are walked, never indexed directly).
inline const FileEntryHeader* EntryHeader(const uint8_t* entry) {
    return reinterpret_cast<const FileEntryHeader*>(entry);
}

// The entry after `entry`.
inline uint8_t* NextEntry(uint8_t* entry) { return entry + EntryHeader(entry)->recordSize; }

// True when the entry applies to the running Windows (its OsMask bits meet ours).
bool AppliesToThisWindows(const FileEntryHeader* h);

// String `index` of an entry (0 .. 8, and 9 for FolderFromString9); "" beyond its strings.
const char* EntryString(const uint8_t* entry, int index);

// Entry `index` of a language's table, or null when it has no such entry.
uint8_t* EntryOfLanguage(int language, uint32_t index);
