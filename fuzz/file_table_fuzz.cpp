// FileTables: the loader's check decides whether a table is accepted; the entries of an accepted
// table must then be walkable by RecordSize with every string readable, the way the engine walks
// them, and every entry must lie inside the table.
#include <stdlib.h>
#include <string.h>

#include "engine/file_table.h"
#include "format/install_data_checks.h"
#include "fuzz/fuzz_input.h"

namespace {

volatile size_t sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> block = AsLoadedBlock(data, size);
    if (!CheckFileTable(block.data(), uint32_t(size))) return 0;
    FileTableView view;
    SelectFileTable(block.data(), uint32_t(size), &view);
    uint8_t* end = block.data() + size;
    uint8_t* entry = view.firstEntry;
    for (uint32_t i = 0; i < view.count; ++i) {
        if (entry + sizeof(FileEntryHeader) > end) abort();
        const FileEntryHeader* h = EntryHeader(entry);
        if (h->flags & (FileCompareVersion | FileCompareLanguage)) {
            VersionBlock version;
            memcpy(&version, entry + sizeof(FileEntryHeader), sizeof version);
            sink = version.languageId;
        }
        for (int s = 0; s <= FileStringFolder; ++s) {
            const char* text = EntryString(entry, s);
            size_t length = strlen(text);
            if (length && (reinterpret_cast<const uint8_t*>(text) < entry ||
                           reinterpret_cast<const uint8_t*>(text) + length >= entry + h->recordSize))
                abort();
            sink = length;
        }
        entry = NextEntry(entry);
        if (entry > end) abort();
    }
    return 0;
}
