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

// Points `view` at a decoded table (or an empty one for null).
void SelectFileTable(uint8_t* table, uint32_t size, FileTableView* view);

// Checks that every record lies inside the `size` bytes of the table and holds its fixed
// fields, its optional blocks and its strings. False when the table is malformed.
bool ValidateFileTable(const uint8_t* table, uint32_t size);
