/*
 * Finds the data volumes and part files that sit beside a setup, and reads byte ranges of its
 * FileDataArea, which runs across the setup file and those volumes. FindDataFiles must run first.
 * It gives each volume a base, which is the area offset of the volume's first byte. ReadAreaBytes
 * then walks that chain of volumes. StreamsEnd gives how far the area's streams reach, so a caller
 * can check the volumes against it.
 */
#include "builder/data_files.h"

#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "builder/file_sources.h"
#include "builder/split_data.h"
#include "builder/utf8_paths.h"

namespace fs = std::filesystem;

namespace {

// Folders, source references, copies from a source and part-file entries have no stream in the
// area; any other entry has one.
bool StoredInArea(const FileEntryHeader& h) {
    return !(h.flags & (FileFolderOnly | FileSourceReference | FileCopyFromSource | FileInPartFile));
}

}  // namespace

void FindDataFiles(const std::string& setupPath, const std::string& partsFolder,
                   const SetupContents& contents, DataFiles* files) {
    *files = DataFiles();
    files->setupPath = setupPath;
    files->partsFolder = partsFolder;
    // Volume 1 starts where the setup file's own bytes of the area end. With areaSize 1000 and
    // volume sizes 500 and 300, the bases are 1000 and 1500.
    uint64_t base = contents.areaSize;
    // The search stops at the first volume that is missing, unreadable or too short for its size
    // field, and nextVolume records the reason.
    for (uint32_t number = 1;; ++number) {
        DataVolumeFile volume;
        volume.number = number;
        volume.path = VolumeFileName(setupPath, number);
        // Checked before opening: a FIFO in a volume's place would wait for a writer.
        std::error_code ec;
        std::string why = NotARegularFile(volume.path);
        if (!why.empty()) {
            files->nextVolume =
                volume.path +
                (fs::exists(fs::symlink_status(Utf8Path(volume.path), ec)) ? " " + why : " is missing");
            break;
        }
        std::ifstream in(Utf8Path(volume.path), std::ios::binary);
        if (!in) {
            files->nextVolume = volume.path + " cannot be read";
            break;
        }
        volume.fileSize = fs::file_size(Utf8Path(volume.path), ec);
        if (ec || !in.read(reinterpret_cast<char*>(&volume.size), sizeof volume.size)) {
            files->nextVolume = volume.path + " is too short for its size field";
            break;
        }
        volume.base = base;
        base += volume.size;
        files->volumes.push_back(volume);
    }

    if (partsFolder.empty()) return;
    std::vector<uint32_t> numbers;
    for (const ReadLanguage& language : contents.languages)
        for (const FileTableEntry& entry : language.files)
            if (entry.header.flags & FileInPartFile) numbers.push_back(entry.header.dataOffset);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (uint32_t number : numbers) {
        PartFile part;
        part.number = number;
        part.path = PartFileName(partsFolder, number);
        std::error_code ec;
        // If the check fails, ec stays set and the part counts as absent, so its fileSize stays 0.
        part.present = fs::is_regular_file(Utf8Path(part.path), ec);
        if (part.present) part.fileSize = fs::file_size(Utf8Path(part.path), ec);
        files->parts.push_back(part);
    }
}

uint64_t StreamsEnd(const SetupContents& contents) {
    uint64_t end = 0;
    for (const ReadLanguage& language : contents.languages)
        for (const FileTableEntry& entry : language.files)
            if (StoredInArea(entry.header))
                end = std::max(end, uint64_t(entry.header.dataOffset) + entry.header.packedLength);
    return end;
}

bool ReadAreaBytes(const SetupContents& contents, const DataFiles& files, uint64_t offset, uint32_t length,
                   std::vector<uint8_t>* out, std::string* error) {
    out->clear();
    // offset and end are area offsets, and end is one past the last byte wanted.
    uint64_t end = offset + length;
    // The setup file's own part.
    if (offset < contents.areaSize) {
        uint64_t stop = std::min<uint64_t>(end, contents.areaSize);
        if (contents.areaStart + stop > contents.bytes.size()) {
            *error = "the setup file ends inside its part of the FileDataArea";
            return false;
        }
        out->insert(out->end(), contents.bytes.begin() + contents.areaStart + offset,
                    contents.bytes.begin() + contents.areaStart + stop);
        offset = stop;
    }
    for (const DataVolumeFile& volume : files.volumes) {
        if (offset >= end) break;
        // Volumes that end at or before offset are skipped.
        if (offset >= volume.base + volume.size) continue;
        // from and stop count from the start of the volume's data, after its header. With base
        // 1000, size 500, offset 1200 and end 1600, from is 200 and stop is 500. The read takes
        // 300 bytes, and offset moves to 1500 for the next volume.
        uint64_t from = offset - volume.base;
        uint64_t stop = std::min<uint64_t>(end - volume.base, volume.size);
        if (kVolumeHeaderSize + stop > volume.fileSize) {
            *error = volume.path + " holds " + std::to_string(volume.fileSize - kVolumeHeaderSize) +
                     " of the " + std::to_string(volume.size) + " bytes its size field states";
            return false;
        }
        std::ifstream in(Utf8Path(volume.path), std::ios::binary);
        size_t at = out->size();
        out->resize(at + size_t(stop - from));
        in.seekg(std::streamoff(kVolumeHeaderSize + from));
        if (!in.read(reinterpret_cast<char*>(out->data() + at), std::streamsize(stop - from))) {
            *error = "cannot read " + volume.path;
            return false;
        }
        offset = volume.base + stop;
    }
    // If bytes are still wanted after the last volume that was found, nextVolume says why the next
    // one is missing.
    if (offset < end) {
        *error = "the stream needs byte " + std::to_string(offset) + " of the FileDataArea, but " +
                 (files.setupPath.empty() ? "no data volume is looked for" : files.nextVolume);
        return false;
    }
    return true;
}
