// The files beside a setup that hold the rest of its file data, as inspect finds them: the data
// volumes that continue the FileDataArea and the download parts.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "builder/setup_reader.h"

struct DataVolumeFile {
    uint32_t number = 0;  // 1 for setup.D01
    std::string path;
    uint64_t base = 0;      // offset in the FileDataArea of its first byte
    uint32_t size = 0;      // its part of the FileDataArea, as its size field states
    uint64_t fileSize = 0;  // the file's real size (4 + size when it is whole)
};

struct PartFile {
    uint32_t number = 0;
    std::string path;
    bool present = false;
    uint64_t fileSize = 0;
};

struct DataFiles {
    std::string setupPath;
    std::vector<DataVolumeFile> volumes;  // volume 1, 2, ... up to the first that cannot be read
    std::string nextVolume;               // why the volume after the last one cannot be read
    std::string partsFolder;              // empty: part files are not looked for
    std::vector<PartFile> parts;          // every part number a file entry names, ascending
};

// Looks for the data volumes beside `setupPath` (as long as they exist and have their size
// field) and for the part files that the entries name in `partsFolder`.
void FindDataFiles(const std::string& setupPath, const std::string& partsFolder,
                   const SetupContents& contents, DataFiles* files);

// Where the streams of the FileDataArea end: the largest DataOffset + PackedLength of the entries
// stored there (0 when there are none).
uint64_t StreamsEnd(const SetupContents& contents);

// Reads `length` bytes of the FileDataArea from `offset`, from the setup file and the volumes as
// the engine would. False with a reason (a missing or short volume) in `error`.
bool ReadAreaBytes(const SetupContents& contents, const DataFiles& files, uint64_t offset, uint32_t length,
                   std::vector<uint8_t>* out, std::string* error);
