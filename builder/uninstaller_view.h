// What `inspect` shows of the uninstaller: the records of its entry's stream (the texts, record
// 4660) and the removal records of a language's UninstallRecords, read through the uninstaller's
// own format readers so that a record the uninstaller would refuse shows as damaged.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "builder/data_files.h"
#include "builder/setup_reader.h"

struct UninstallerStreamView {
    bool read = false;   // the stream could be read and decoded (else `error`)
    std::string error;   // why not, or why the uninstaller would refuse its records
    bool sound = false;  // the uninstaller reads the records: texts, then the open closing record
    bool hasTexts = false;
    uint8_t installFolderDepth = 0;
    std::vector<std::string> texts;  // by UninstallerText index
};

// The records of uninstaller entry `h` (its stream, always in the FileDataArea).
UninstallerStreamView ReadUninstallerStream(const SetupContents& contents, const DataFiles& files,
                                            const FileEntryHeader& h);

struct RemovalView {
    DataBlockHeader header = {};
    bool removal = false;            // one of the ids the uninstaller acts on
    bool damaged = false;            // a removal record the uninstaller refuses (and with it the whole log)
    uint32_t root = 0;               // registry records
    std::vector<std::string> texts;  // key and value; file, section and key; title
};

// The records of a language's UninstallRecords payload; `whole` false when the framing breaks off
// (the records before that point are given).
std::vector<RemovalView> ReadRemovalRecords(const std::vector<uint8_t>& payload, bool* whole);

// Why the uninstaller would refuse a log holding these UninstallRecords: "" when it reads them.
std::string RemovalRecordsProblem(const std::vector<uint8_t>& payload);
