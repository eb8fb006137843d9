// Where file data goes besides the setup file: the data volumes that continue its FileDataArea
// (setup.D01, setup.D02, ...) and the download parts ("1.bin", "2.bin", ...).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "builder/project.h"

// More volumes than this are refused: a volume size far too small for the data would otherwise
// flood the output folder.
static const uint32_t kMaxDataVolumes = 9999;

// The sizes of the FileDataArea's parts: [0] stays in the setup file, whose bytes before the area
// are `headerSize`; [n] goes to data volume n. Without volume sizes everything stays in the setup
// file. False with a reason and the key at fault ("volume_size" or "first_volume_size") when the
// setup file's limit leaves no room for its install data or more than kMaxDataVolumes volumes
// would be needed.
bool SplitArea(uint64_t areaSize, uint64_t headerSize, const ProjectSetup& setup,
               std::vector<uint32_t>* parts, std::string* error, std::string* key);

// The path of data volume `number` (1 or more) of the setup at `setupPath`, as the engine derives
// it: the extension of the last path component replaced by ".D01", ".D02", ... ".D99", ".D100"
// (appended when the component has no dot).
std::string VolumeFileName(const std::string& setupPath, uint32_t number);

// The path of download part `number`: "<number>.bin" in `folder`.
std::string PartFileName(const std::string& folder, uint32_t number);

// Writes the setup file (`head`, the install data up to the area size, then the first part of
// `area`) and each data volume (its u32 size, then its part). Numbered volumes beyond the last one
// (left by an earlier build) are removed, so they cannot pass for part of this setup.
bool WriteSetupAndVolumes(const std::string& setupPath, const std::vector<uint8_t>& head,
                          const std::vector<uint8_t>& area, const std::vector<uint32_t>& parts,
                          std::string* error);

// Writes part n to "<n>.bin" in `folder`, creating the folder when it is missing.
bool WritePartFiles(const std::string& folder, const std::vector<std::vector<uint8_t>>& parts,
                    std::string* error);
