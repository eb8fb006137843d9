// Language packs: one language's texts and settings, and the text lookup.
#pragma once

#include <stdint.h>

#include "format/install_data.h"

// A language pack after its load-time fix-up: the record's references as pointers into the
// record (null when absent). The record itself stays owned by the loader.
struct LanguagePack {
    const uint8_t* record;
    uint32_t size;
    uint16_t PackFlags;
    uint32_t PackFlags2;
    const char* Title;
    const char* LanguageName;
    const char* DefaultFolder;
    uint32_t FolderRegRoot;
    const char* FolderRegKey;
    const char* FolderRegValue;
    const char* FolderIniFile;
    const char* FolderIniSection;
    const char* FolderIniKey;
    const uint8_t* PageSequence;                     // ends with kPageSequenceEnd
    const uint8_t* TextSections[kTextSectionCount];  // u16 count + strings, or null
};

// Checks the record (every reference, string and text section inside its `size` bytes, a
// terminated page sequence) and resolves its references into `pack`. False when the record is
// malformed; the install data is then refused.
bool FixUpLanguagePack(const uint8_t* record, uint32_t size, LanguagePack* pack);

// The current pack (null before the first language is selected).
extern const LanguagePack* CurrentPack;

// Text `index` of `section` in the current pack; the shared empty string when it does not exist.
const char* GetText(unsigned section, unsigned index);

// The same lookup in a given pack.
const char* GetPackText(const LanguagePack* pack, unsigned section, unsigned index);

// The one shared empty text.
extern const char kEmptyText[];
