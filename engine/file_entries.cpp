// The pure part of the file table: walking the entries of a table that CheckFileTable accepted.
// No Windows calls, so that the fuzz targets walk tables the way the engine does.
#include <string.h>

#include "engine/file_table.h"

FileTableView CurrentFiles = {0, nullptr};

void SelectFileTable(uint8_t* table, uint32_t size, FileTableView* view) {
    view->count = 0;
    view->firstEntry = nullptr;
    if (!table || size < 4) return;
    memcpy(&view->count, table, 4);
    view->firstEntry = table + 4;
}

const char* EntryString(const uint8_t* entry, int index) {
    const FileEntryHeader* h = EntryHeader(entry);
    int stored = kFileStringsAlwaysStored + (h->folderKind == FolderFromString9 ? 1 : 0);
    if (index < 0 || index >= stored) return "";
    const char* text = reinterpret_cast<const char*>(entry + FileEntryStringsOffset(h->flags));
    for (int i = 0; i < index; ++i) text += strlen(text) + 1;
    return text;
}
