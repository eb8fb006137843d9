// The install data container: the engine image, the magic, the blocks and the area record, in
// the order the engine's loader expects; the FileDataArea follows (split_data.h).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "builder/byte_writer.h"
#include "builder/file_data.h"
#include "builder/project.h"

// Appends one DataBlock: the value raw, or (flags bit 0) its u32 size and a stream of it.
// False when the compression library fails.
bool AppendBlock(ByteWriter* out, uint16_t id, const std::vector<uint8_t>& value, Compression compression);

// Where the magic goes behind an image of `imageSize` bytes: right after it, or at
// `magic_offset` with zeros between. False with a reason when the engine could not find it there.
bool PlaceMagic(const ProjectSetup& setup, size_t imageSize, uint32_t* magicAt, std::string* error);

// The setup file up to its FileDataArea: image, magic, blocks, the area record and the area
// size, which is 0 until SetAreaSize. False with a reason when a block cannot be compressed or the
// image already holds the magic where the engine searches.
bool WriteSetupFile(const Project& project, const std::vector<uint8_t>& image, uint32_t magicAt,
                    const FileData& files, std::vector<uint8_t>* out, std::string* error);

// Sets the size of the FileDataArea part that follows in the setup file, in the area record and
// in the area size of a head that WriteSetupFile wrote.
void SetAreaSize(std::vector<uint8_t>* head, uint32_t areaSize);
