// INI, registry and file-patch lists: the loader descrambles a list and checks it; every record of
// an accepted list must then be readable in place, the way the engine reads it when it applies the
// list. The target of each kind includes this with its kind.
#pragma once

#include <stdlib.h>
#include <string.h>

#include "format/system_lists.h"
#include "fuzz/fuzz_input.h"

inline int FuzzSystemList(const uint8_t* data, size_t size, SystemList kind) {
    std::vector<uint8_t> block = AsLoadedBlock(data, size);
    uint8_t* list = block.data();
    if (!DescrambleAndCheckList(list, uint32_t(size), kind)) return 0;
    ListCursor cursor;
    ListRecord record;
    StartList(&cursor, list, uint32_t(size));
    uint32_t count = cursor.left;
    uint32_t read = 0;
    static volatile size_t sink;
    const uint8_t* end = list + size;
    while (NextListRecord(&cursor, kind, &record)) {
        ++read;
        int strings = kind == ListIni ? 4 : kind == ListRegistry ? 3 : 2;
        for (int s = 0; s < strings; ++s) {
            size_t length = strlen(record.strings[s]);
            if (reinterpret_cast<const uint8_t*>(record.strings[s]) + length >= end) abort();
            sink = length;
        }
        if (kind == ListPatches) {
            FilePatchRecordHead head;
            memcpy(&head, record.head, sizeof head);
            if (record.marker + head.markerLength > end) abort();
            for (uint32_t i = 0; i < head.markerLength; ++i) sink = sink + record.marker[i];
        }
    }
    if (read != count) abort();  // an accepted list holds every record it counts
    return 0;
}
