// Walking the INI, registry and file-patch lists of a language (blocks 5184 .. 5186). Pure code
// without Windows: the engine's loader and the builder's inspect check a list with the very same
// functions.
#pragma once

#include <stdint.h>

#include "format/install_data.h"

// Scrambles or descrambles (the same operation) `size` bytes of a list in place.
void ScrambleList(uint8_t* list, uint32_t size, SystemList kind);

// One record, pointing into the descrambled list.
struct ListRecord {
    const uint8_t* head;     // the fixed fields: the INI flags byte, a RegistryRecordHead or a
                             // FilePatchRecordHead (read with memcpy: not aligned)
    const char* strings[4];  // INI: File, Section, Key, Value; registry: KeyPath, ValueName,
                             // Data; patch: File, Text
    const uint8_t* marker;   // patch: the marker's bytes
};

struct ListCursor {
    const uint8_t* list;
    uint32_t size;
    uint32_t at;    // offset of the next record
    uint32_t left;  // records still to read
};

// Starts reading a descrambled list (null or too short for its count: no records).
void StartList(ListCursor* cursor, const uint8_t* list, uint32_t size);

// Reads the next record. False when no record is left or the next one does not lie wholly
// inside the list (the cursor then has no records left).
bool NextListRecord(ListCursor* cursor, SystemList kind, ListRecord* record);

// Descrambles a list as loaded and checks that it holds its count and every record it counts.
// False for a damaged list.
bool DescrambleAndCheckList(uint8_t* list, uint32_t size, SystemList kind);
