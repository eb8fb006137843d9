/*
 * Reads the current language's system lists and expands macros into buffers of their own, for the
 * INI, registry and file-patch appliers.
 */
#include "integration/list_support.h"

#include "container/block_loader.h"
#include "base/files.h"
#include "model/macros.h"
#include "base/run_state.h"

void StartCurrentList(SystemList kind, ListCursor* cursor) {
    const LanguageSlot& slot = Data.slots[Run.currentLanguage];
    StartList(cursor, slot.systemLists[kind], slot.systemListSizes[kind]);
}

char* ExpandedText(const char* text) {
    // A first pass with no buffer measures the expansion; the second fills a buffer one byte
    // longer for the NUL.
    uint32_t length = ExpandMacros(nullptr, text, kMacroScratchSize);
    char* buffer;
    if (BufferAlloc(&buffer, length + 1)) ExpandMacros(buffer, text, length + 1);
    return buffer;
}
