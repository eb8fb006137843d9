#include "format/system_lists.h"

#include <string.h>

namespace {

// Fixed bytes and strings of each kind's records.
const uint8_t kHeadSize[] = {1, sizeof(RegistryRecordHead), sizeof(FilePatchRecordHead)};
const uint8_t kStringCount[] = {4, 3, 2};

// Reads the record at `at` (at least 2, at most `size`). Returns the offset right after it, or 0
// when it does not lie wholly inside the list.
uint32_t ReadRecord(const uint8_t* list, uint32_t size, uint32_t at, SystemList kind, ListRecord* record) {
    if (size - at < kHeadSize[kind]) return 0;
    record->head = list + at;
    at += kHeadSize[kind];
    for (int s = 0; s < kStringCount[kind]; ++s) {
        const uint8_t* end = static_cast<const uint8_t*>(memchr(list + at, 0, size - at));
        if (!end) return 0;
        record->strings[s] = reinterpret_cast<const char*>(list + at);
        at = uint32_t(end - list) + 1;
    }
    record->marker = list + at;
    if (kind == ListPatches) {
        FilePatchRecordHead head;
        memcpy(&head, record->head, sizeof head);
        if (head.markerLength > size - at) return 0;
        at += head.markerLength;
    }
    return at;
}

}  // namespace

void ScrambleList(uint8_t* list, uint32_t size, SystemList kind) {
    for (uint32_t i = 0; i < size; ++i) list[i] ^= uint8_t(i + kListScrambleKey + kind);
}

void StartList(ListCursor* cursor, const uint8_t* list, uint32_t size) {
    cursor->list = list;
    cursor->size = size;
    cursor->at = 2;
    cursor->left = list && size >= 2 ? uint32_t(list[0] | list[1] << 8) : 0;
}

bool NextListRecord(ListCursor* cursor, SystemList kind, ListRecord* record) {
    if (cursor->left == 0) return false;
    uint32_t next = ReadRecord(cursor->list, cursor->size, cursor->at, kind, record);
    if (next == 0) {
        cursor->left = 0;  // nothing after a damaged record is read
        return false;
    }
    cursor->at = next;
    cursor->left--;
    return true;
}

bool DescrambleAndCheckList(uint8_t* list, uint32_t size, SystemList kind) {
    ScrambleList(list, size, kind);
    if (size < 2) return false;
    ListCursor cursor;
    ListRecord record;
    StartList(&cursor, list, size);
    for (uint32_t count = cursor.left; count > 0; --count)
        if (!NextListRecord(&cursor, kind, &record)) return false;
    return true;
}
