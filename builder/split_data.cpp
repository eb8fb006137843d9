/*
 * Splits the FileDataArea between the setup file and numbered data volumes, and writes the setup,
 * its volumes and the download part files. SplitArea computes the sizes first;
 * WriteSetupAndVolumes then writes head plus the first parts[0] bytes of area to the setup file
 * and consecutive slices to each volume, each slice preceded by its u32 size. It then removes
 * higher-numbered volumes left from an earlier build.
 */
#include "builder/split_data.h"
#include "builder/utf8_paths.h"

#include <stdio.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Writes the pieces one after another into a new file.
bool WritePieces(const std::string& path, std::initializer_list<std::pair<const uint8_t*, size_t>> pieces,
                 std::string* error) {
    // trunc replaces any existing file; writes stop once the stream fails, and close flushes so a
    // late failure is still caught by the final check.
    std::ofstream out(Utf8Path(path), std::ios::binary | std::ios::trunc);
    for (const auto& [data, size] : pieces)
        if (out && size) out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    out.close();
    if (!out) *error = "cannot write '" + path + "'";
    return bool(out);
}

}  // namespace

bool SplitArea(uint64_t areaSize, uint64_t headerSize, const ProjectSetup& setup,
               std::vector<uint32_t>* parts, std::string* error, std::string* key) {
    parts->clear();
    // With no volume sizes at all, the whole area is one part in the setup file.
    if (setup.volumeSize == 0 && !setup.hasFirstVolumeSize) {
        parts->push_back(uint32_t(areaSize));
        return true;
    }
    // first_volume_size, when set, limits the setup file; otherwise volume_size does. A
    // first_volume_size of 0 skips the block below and puts no area bytes in the setup file.
    uint64_t limit = setup.hasFirstVolumeSize ? setup.firstVolumeSize : setup.volumeSize;
    uint64_t first = 0;
    if (limit != 0 || !setup.hasFirstVolumeSize) {
        if (headerSize > limit) {
            *key = setup.hasFirstVolumeSize ? "first_volume_size" : "volume_size";
            *error = "the setup file needs " + std::to_string(headerSize) +
                     " bytes before its file data, more than " + *key + " (" + std::to_string(limit) + ")" +
                     (setup.hasFirstVolumeSize ? "" : "; set first_volume_size for the setup file");
            return false;
        }
        // The setup file gets what fits after its header, e.g. area 5000, header 1000 and limit
        // 4000 give first 3000, leaving 2000 for volumes.
        first = std::min(areaSize, limit - headerSize);
    }
    parts->push_back(uint32_t(first));
    // Without volume_size one data volume takes the rest.
    uint64_t perVolume = setup.volumeSize ? setup.volumeSize - kVolumeHeaderSize : areaSize;
    uint64_t rest = areaSize - first;
    // Ceiling division: rest 2000 over perVolume 900 needs 3 volumes.
    uint64_t volumes = rest ? (rest + perVolume - 1) / perVolume : 0;
    if (volumes > kMaxDataVolumes) {
        *key = "volume_size";
        *error = "the file data needs " + std::to_string(volumes) + " data volumes of volume_size (" +
                 std::to_string(setup.volumeSize) + "), more than " + std::to_string(kMaxDataVolumes);
        return false;
    }
    // Every volume is full except possibly the last: 900, 900, 200 in that example.
    for (; rest; rest -= std::min(rest, perVolume)) parts->push_back(uint32_t(std::min(rest, perVolume)));
    return true;
}

std::string VolumeFileName(const std::string& setupPath, uint32_t number) {
    // A dot counts only inside the last path component, so a dot in a folder name is not taken for
    // an extension.
    size_t component = setupPath.find_last_of("\\/");
    size_t dot = setupPath.rfind('.');
    size_t cut = dot != std::string::npos && (component == std::string::npos || dot > component)
                     ? dot
                     : setupPath.size();
    char suffix[16];
    // %02u pads to two digits but widens past 99, giving .D01 and .D100.
    snprintf(suffix, sizeof suffix, ".D%02u", number);
    return setupPath.substr(0, cut) + suffix;
}

std::string PartFileName(const std::string& folder, uint32_t number) {
    return PathUtf8(Utf8Path(folder) / (std::to_string(number) + ".bin"));
}

bool WriteSetupAndVolumes(const std::string& setupPath, const std::vector<uint8_t>& head,
                          const std::vector<uint8_t>& area, const std::vector<uint32_t>& parts,
                          std::string* error) {
    // parts.at(0) throws when parts is empty; the setup file holds head, then the first parts[0]
    // bytes of area.
    if (!WritePieces(setupPath, {{head.data(), head.size()}, {area.data(), parts.at(0)}}, error))
        return false;
    // at is the area offset where the next volume's slice starts.
    uint64_t at = parts[0];
    uint32_t number = 1;
    for (; number < parts.size(); ++number) {
        uint32_t size = parts[number];
        if (!WritePieces(VolumeFileName(setupPath, number),
                         {{reinterpret_cast<const uint8_t*>(&size), sizeof size}, {area.data() + at, size}},
                         error))
            return false;
        at += size;
    }
    std::error_code ec;
    // Removal continues upward from the first unused number and stops at the first gap.
    for (;; ++number) {
        std::string stale = VolumeFileName(setupPath, number);
        if (!fs::is_regular_file(Utf8Path(stale), ec)) break;
        if (!fs::remove(Utf8Path(stale), ec)) {
            *error = "cannot remove '" + stale + "' of an earlier build";
            return false;
        }
    }
    return true;
}

bool WritePartFiles(const std::string& folder, const std::vector<std::vector<uint8_t>>& parts,
                    std::string* error) {
    if (parts.empty()) return true;
    std::error_code ec;
    // Errors from create_directories are ignored; a folder that cannot be made shows up as a write
    // failure.
    fs::create_directories(Utf8Path(folder), ec);
    for (size_t i = 0; i < parts.size(); ++i)
        if (!WritePieces(PartFileName(folder, uint32_t(i + 1)), {{parts[i].data(), parts[i].size()}}, error))
            return false;
    return true;
}
