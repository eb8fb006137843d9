// The full name of a TrueType font, read from its "name" table. Pure code without Windows calls,
// so that damaged fonts can be tried on the host: every count, offset and length of the font is
// checked against the bytes given, and damage gives an empty name.
#pragma once

#include <stdint.h>

static const uint32_t kFontNameSize = 520;  // bytes of a full-name buffer, NUL included

// The head of a font file that holds its offset table and the first 40 table records.
static const uint32_t kFontHeadSize = 12 + 40 * 16;

// Everything a "name" table can address: its header, 65,535 name records, and strings whose
// start and length are 16-bit numbers.
static const uint32_t kFontNameTableLimit = 6 + 12 * 65535;

// Finds the "name" table among the first (at most 40) table records of `head`, the first `size`
// bytes of a font file. True with the table's offset and length in the file.
bool FindFontNameTable(const uint8_t* head, uint32_t size, uint32_t* offset, uint32_t* length);

// Copies the Macintosh full name (platform 1, name 4; the last such record counts) of a "name"
// table of `size` bytes into `name` (kFontNameSize bytes), cut after 519 bytes. The name is
// empty when there is none, or when a record or string lies outside the table.
void FullNameFromNameTable(const uint8_t* table, uint32_t size, char* name);
