// One entry of a language's file table with what its record holds after the header: as the
// builder plans it before writing (WriteFileTable) and as the setup reader reads it back.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "format/install_data.h"

struct FileTableEntry {
    uint32_t offset = 0;  // read back: where the record starts in the FileTable; planned: 0
    FileEntryHeader header = {};
    bool hasVersion = false;  // a VersionBlock follows the header (CompareVersion or CompareLanguage)
    VersionBlock version = {};
    bool hasTimes = false;  // StoredFileTimes follow (HasFileTimes)
    StoredFileTimes times = {};
    std::vector<std::string> strings;  // 0..8, and 9 for a custom folder
};
