#include "engine/file_table.h"

#include "container/block_loader.h"
#include "base/run_state.h"

uint8_t* EntryOfLanguage(int language, uint32_t index) {
    // Walks the language's table from its start, since records vary in size; an index out of range
    // gives null.
    if (language < 0 || language >= Data.languageCount) return nullptr;
    FileTableView view;
    SelectFileTable(Data.slots[language].fileTable, Data.slots[language].fileTableSize, &view);
    if (index >= view.count) return nullptr;
    uint8_t* entry = view.firstEntry;
    for (uint32_t i = 0; i < index; ++i) entry = NextEntry(entry);
    return entry;
}

bool AppliesToThisWindows(const FileEntryHeader* h) { return (h->flags & Run.OsMask) != 0; }
