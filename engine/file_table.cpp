#include "engine/file_table.h"

#include <string.h>

#include "container/block_loader.h"
#include "startup/run_state.h"

FileTableView CurrentFiles = {0, nullptr};

void SelectFileTable(uint8_t* table, uint32_t size, FileTableView* view) {
    view->count = 0;
    view->firstEntry = nullptr;
    if (!table || size < 4) return;
    memcpy(&view->count, table, 4);
    view->firstEntry = table + 4;
}

bool ValidateFileTable(const uint8_t* table, uint32_t size) {
    if (size < 4) return false;
    uint32_t count;
    memcpy(&count, table, 4);
    uint32_t at = 4;
    for (uint32_t i = 0; i < count; ++i) {
        if (size - at < sizeof(FileEntryHeader)) return false;
        FileEntryHeader h;
        memcpy(&h, table + at, sizeof h);
        if (h.recordSize > size - at) return false;
        const uint8_t* record = table + at;
        uint32_t offset = FileEntryStringsOffset(h.flags);
        int strings = kFileStringsAlwaysStored + (h.folderKind == FolderFromString9 ? 1 : 0);
        for (int s = 0; s < strings; ++s) {
            if (offset >= h.recordSize) return false;
            const void* end = memchr(record + offset, 0, h.recordSize - offset);
            if (!end) return false;
            offset = uint32_t(static_cast<const uint8_t*>(end) - record) + 1;
        }
        at += h.recordSize;
    }
    return true;
}

const char* EntryString(const uint8_t* entry, int index) {
    const FileEntryHeader* h = EntryHeader(entry);
    int stored = kFileStringsAlwaysStored + (h->folderKind == FolderFromString9 ? 1 : 0);
    if (index < 0 || index >= stored) return "";
    const char* text = reinterpret_cast<const char*>(entry + FileEntryStringsOffset(h->flags));
    for (int i = 0; i < index; ++i) text += strlen(text) + 1;
    return text;
}

uint8_t* EntryOfLanguage(int language, uint32_t index) {
    if (language < 0 || language >= Data.languageCount) return nullptr;
    FileTableView view;
    SelectFileTable(Data.slots[language].fileTable, Data.slots[language].fileTableSize, &view);
    if (index >= view.count) return nullptr;
    uint8_t* entry = view.firstEntry;
    for (uint32_t i = 0; i < index; ++i) entry = NextEntry(entry);
    return entry;
}

bool AppliesToThisWindows(const FileEntryHeader* h) { return (h->flags & Run.OsMask) != 0; }
