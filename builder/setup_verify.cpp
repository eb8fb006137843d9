/*
 * Checks a setup read back from disk the way the engine would consume it, and appends one readable
 * line per failure to the caller's vector. VerifySetup first runs the signature checks and the
 * block, list and uninstaller checks, none of which need the FileDataArea. It then walks every
 * file entry of every language: shared entries are compared with the entry they name, and delta
 * entries go through VerifyDelta. Other streams are decoded once per key of part-file flag, offset
 * and packed length, and cached so later entries sharing that stream reuse the result. ReadStream
 * is the one place that fetches stored bytes, and VerifyWarnings separately reports nonzero
 * PendingPath values.
 */
#include "builder/setup_verify.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "builder/compression.h"
#include "builder/delta_encoder.h"
#include "builder/file_sources.h"
#include "builder/names.h"
#include "builder/uninstaller_view.h"

namespace {

// Names a block for a failure line: its name from kBlockNames when NameOf finds one, otherwise
// "block" and its numeric id, followed by its offset, e.g. "block 7 at offset 1024" for an id
// without a name.
std::string BlockLabel(const ReadBlockInfo& block) {
    const char* name = NameOf(kBlockNames, block.header.id);
    return (name ? std::string(name) : "block " + std::to_string(block.header.id)) + " at offset " +
           std::to_string(block.offset);
}

// Only compressed blocks are checked, and the start preset and setup options blocks are skipped
// even when compressed. A block that failed to decode is reported with its stored error, or passed
// over silently when that error is empty; a decoded block must be exactly unpackedSize bytes.
void VerifyBlocks(const SetupContents& contents, std::vector<std::string>* failures) {
    for (const ReadBlockInfo& block : contents.blocks) {
        if (!(block.header.flags & BlockCompressed) || block.header.id == BlockStartPreset ||
            block.header.id == BlockSetupOptions)
            continue;
        if (!block.decoded) {
            if (!block.error.empty()) failures->push_back(BlockLabel(block) + ": " + block.error);
            continue;
        }
        if (block.value.size() != block.unpackedSize)
            failures->push_back(BlockLabel(block) + " unpacks to " + std::to_string(block.value.size()) +
                                " bytes, not " + std::to_string(block.unpackedSize));
    }
}

// The stored bytes of an entry's stream: from its part file, or from the FileDataArea.
bool ReadStream(const SetupContents& contents, const DataFiles& files, const FileEntryHeader& h,
                std::vector<uint8_t>* stream, std::string* error) {
    // Without the part-file flag, dataOffset and packedLength locate the stream in the
    // FileDataArea; with it, dataOffset is used as the part number instead.
    if (!(h.flags & FileInPartFile))
        return ReadAreaBytes(contents, files, h.dataOffset, h.packedLength, stream, error);
    const PartFile* part = nullptr;
    // If numbers repeat, the last matching part in the list is the one used.
    for (const PartFile& candidate : files.parts)
        if (candidate.number == h.dataOffset) part = &candidate;
    // A part that is listed but not present is reported the same way as one that is not listed at
    // all.
    if (!part || !part->present) {
        *error = "part file " + std::to_string(h.dataOffset) + ".bin is missing in " + files.partsFolder;
        return false;
    }
    // A part holds exactly the one stream.
    if (part->fileSize != h.packedLength) {
        *error = part->path + " has " + std::to_string(part->fileSize) + " bytes, PackedLength is " +
                 std::to_string(h.packedLength);
        return false;
    }
    // ReadWholeFile's reason is held apart so the failure line can start with the part's path.
    std::string why;
    if (!ReadWholeFile(part->path, stream, &why)) {
        *error = part->path + " " + why;
        return false;
    }
    return true;
}

// Reads the last sizeof(DataBlockHeader) bytes as a header and accepts only a LogEnd id with zero
// flags and zero length; records shorter than one header cannot hold it and fail. memcpy is used
// because tail need not be aligned for DataBlockHeader.
bool EndsWithLogEnd(const uint8_t* tail, uint64_t length) {
    DataBlockHeader end;
    if (length < sizeof end) return false;
    memcpy(&end, tail, sizeof end);
    return end.id == LogEnd && end.flags == 0 && end.length == 0;
}

// Records that lie inside their lists but that the engine passes over; the builder never
// writes them.
void VerifyLists(const SetupContents& contents, std::vector<std::string>* failures) {
    for (size_t k = 0; k < contents.languages.size(); ++k) {
        const std::string language = "language " + std::to_string(k);
        const std::vector<ReadListRecord>& registry = contents.languages[k].lists[ListRegistry].records;
        for (size_t i = 0; i < registry.size(); ++i) {
            const ReadListRecord& r = registry[i];
            // Indexes strings[0] and strings[1], so each registry record must carry at least two
            // strings; a deletion with both empty is flagged.
            if ((r.flags & RegistryDelete) && r.strings[0].empty() && r.strings[1].empty())
                failures->push_back(
                    language + ", registry entry " + std::to_string(i) +
                    ": deletes no key (an empty key path names the root key), so it does nothing");
        }
        const std::vector<ReadListRecord>& patches = contents.languages[k].lists[ListPatches].records;
        for (size_t i = 0; i < patches.size(); ++i) {
            const ReadListRecord& r = patches[i];
            // Only patches that insert after a marker are checked; appended patches and other
            // positions do not depend on a marker.
            if ((r.flags & PatchAppend) || r.position != kPatchAfterMarker) continue;
            std::string which = language + ", file patch " + std::to_string(i);
            // An empty marker is reported first; otherwise a marker longer than kMaxMarkerLength
            // bytes is reported with both sizes.
            if (r.marker.empty())
                failures->push_back(which + ": has no marker, so it does nothing");
            else if (r.marker.size() > kMaxMarkerLength)
                failures->push_back(which + ": its marker of " + std::to_string(r.marker.size()) +
                                    " bytes is longer than the " + std::to_string(kMaxMarkerLength) +
                                    " the engine searches for, so it does nothing");
        }
    }
}

// A delta entry: its base decoded as the engine decodes it, then the delta applied to it.
void VerifyDelta(const SetupContents& contents, const DataFiles& files, const FileEntryHeader& h,
                 const std::string& which, std::vector<std::string>* failures) {
    // The caller has already checked that dataLanguage and dataEntry are in range, so the base
    // header is indexed directly.
    const FileEntryHeader& b = contents.languages[h.dataLanguage].files[h.dataEntry].header;
    // A base that is itself a delta or an uninstaller, or that is only a folder or a source
    // reference, has no stream of its own to decode.
    if (b.kind & (FileKindDelta | FileKindUninstaller) ||
        (b.flags & (FileFolderOnly | FileSourceReference))) {
        failures->push_back(which + ": the base of the delta has no content of its own to rebuild from");
        return;
    }
    // A base copied from beside the setup, or in a part file not looked for, cannot be checked here.
    if ((b.flags & FileCopyFromSource) || ((b.flags & FileInPartFile) && files.partsFolder.empty())) return;
    // stream is reused: it first holds the base's packed bytes, then the delta's.
    std::vector<uint8_t> stream, base, out;
    std::string error;
    // The steps run in order and stop at the first failure: decode the base, passing its Length
    // plus one; confirm it against its own Length and a RotSum seeded with 0; read and apply the
    // delta for the target Length; then compare the rebuilt size and RotSum.
    if (!ReadStream(contents, files, b, &stream, &error) ||
        !DecodeStream(stream.data(), stream.size(), size_t(b.length) + 1, &base, &error))
        failures->push_back(which + ": the stream of the delta's base fails: " + error);
    else if (base.size() != b.length || RotSumUpdate(0, base.data(), base.size()) != b.checksum)
        failures->push_back(which + ": the delta's base does not give its own Length and RotSum");
    else if (!ReadStream(contents, files, h, &stream, &error) ||
             !DecodeDelta(stream.data(), stream.size(), base, h.length, &out, &error))
        failures->push_back(which + ": delta fails: " + error);
    else if (out.size() != h.length)
        failures->push_back(which + ": delta rebuilds " + std::to_string(out.size()) + " bytes, Length is " +
                            std::to_string(h.length));
    else if (RotSumUpdate(0, out.data(), out.size()) != h.checksum)
        failures->push_back(which + ": RotSum mismatch");
}

// The uninstaller's records as it reads them: its texts and the install folder's depth in its
// entry's stream, and the removal records of UninstallRecords.
void VerifyUninstaller(const SetupContents& contents, const DataFiles& files,
                       std::vector<std::string>* failures) {
    for (size_t k = 0; k < contents.languages.size(); ++k) {
        const ReadLanguage& language = contents.languages[k];
        // RemovalRecordsProblem runs only when the language has UninstallRecords; an empty result
        // means no problem.
        std::string problem =
            language.hasUninstallRecords ? RemovalRecordsProblem(language.uninstallRecords) : "";
        if (!problem.empty()) failures->push_back("language " + std::to_string(k) + ": " + problem);
        // Entry streams are looked at only when the setup has a FileDataArea; the removal records
        // above are checked either way.
        for (size_t i = 0; i < language.files.size() && contents.hasArea; ++i) {
            const FileTableEntry& entry = language.files[i];
            // Uninstaller entries in a part file are skipped here because VerifySetup reports
            // them.
            if (!(entry.header.kind & FileKindUninstaller) || (entry.header.flags & FileInPartFile)) continue;
            UninstallerStreamView u = ReadUninstallerStream(contents, files, entry.header);
            std::string which = "language " + std::to_string(k) + ", file " + std::to_string(i) + " (" +
                                entry.strings[FileStringPath] + ")";
            if (!u.read) continue;  // the stream's own check says why
            // A stream that was read but is not sound is reported, and its depth is still
            // compared.
            if (!u.sound) failures->push_back(which + ": " + u.error);
            size_t depth = 0;
            // The depth is the count of backslashes in the entry's path, e.g. "a\b\c.exe" gives 2,
            // which must equal the install folder depth the texts record.
            for (char c : entry.strings[FileStringPath]) depth += c == '\\';
            if (u.hasTexts && u.installFolderDepth != depth)
                failures->push_back(which + ": the uninstaller's texts place the install folder " +
                                    std::to_string(u.installFolderDepth) + " folders up, its path " +
                                    std::to_string(depth));
        }
    }
}

}  // namespace

void VerifySetup(const SetupContents& contents, const DataFiles& files, std::vector<std::string>* failures) {
    // A signature whose digest no longer matches: the file was changed after signing.
    std::string problem = SignatureProblem(contents.signature);
    if (!problem.empty()) failures->push_back("the setup file: " + problem);
    // The uninstaller image carries its own signature, checked the same way.
    problem = SignatureProblem(UninstallerImageSignature(contents));
    if (!problem.empty()) failures->push_back("the uninstaller image: " + problem);
    // These three checks run even without a FileDataArea; the stream checks after the return do
    // not.
    VerifyBlocks(contents, failures);
    VerifyLists(contents, failures);
    VerifyUninstaller(contents, files, failures);
    if (!contents.hasArea) return;

    // The last decoded UninstallerImage block, if any; without it an uninstaller entry's length
    // and RotSum count only its records.
    const std::vector<uint8_t>* image = nullptr;
    for (const ReadBlockInfo& block : contents.blocks)
        if (block.header.id == BlockUninstallerImage && block.decoded) image = &block.value;

    // Each stream is decoded once, chunk by chunk, into its length and RotSum: a stream that
    // claims gigabytes costs no memory. Entries that share it are checked against the result.
    struct Decoded {
        // False when the stream could not be read or decoded; error then says why.
        bool ok;
        std::string error;
        // Bytes counted so far, including the image for an uninstaller.
        uint64_t length;
        // RotSum over the same bytes, carried from seed 0 through the image and then each chunk.
        uint32_t checksum;
        uint8_t tail[sizeof(DataBlockHeader)];  // the last bytes, for an uninstaller's records
    };
    // Keyed by part-file flag, offset and packed length, so entries naming the same stored bytes
    // share one decode. Uninstaller results are never stored here because their totals include the
    // image.
    std::map<std::tuple<bool, uint32_t, uint32_t>, Decoded> streams;
    for (size_t k = 0; k < contents.languages.size(); ++k) {
        const std::vector<FileTableEntry>& entries = contents.languages[k].files;
        for (size_t i = 0; i < entries.size(); ++i) {
            const FileEntryHeader& h = entries[i].header;
            std::string which = "language " + std::to_string(k) + ", file " + std::to_string(i) + " (" +
                                entries[i].strings[FileStringPath] + ")";
            // Entries without a stored stream in this setup are skipped entirely, including the
            // reference checks below.
            if (h.flags & (FileFolderOnly | FileSourceReference | FileCopyFromSource)) continue;
            bool inPart = h.flags & FileInPartFile;
            bool uninstaller = h.kind & FileKindUninstaller;
            // An out-of-range DataLanguage or DataEntry is reported, but the entry's own stream is
            // still checked below, except for a delta, which needs its base.
            if (h.dataLanguage >= contents.languages.size() ||
                h.dataEntry >= contents.languages[h.dataLanguage].files.size()) {
                failures->push_back(which + ": DataEntry/DataLanguage name no entry");
            } else if (!(h.kind & FileKindDelta)) {
                // A non-delta entry may name another entry, or itself, which always matches; the
                // location, content fields and part-file flag must all agree.
                const FileEntryHeader& base = contents.languages[h.dataLanguage].files[h.dataEntry].header;
                if (base.dataOffset != h.dataOffset || base.packedLength != h.packedLength ||
                    base.length != h.length || base.checksum != h.checksum ||
                    (base.flags & FileInPartFile) != (h.flags & FileInPartFile))
                    failures->push_back(which + ": differs from the entry whose data it names");
            }
            if (uninstaller && inPart) {
                failures->push_back(which +
                                    ": the uninstaller's stream is in a part file, but the engine "
                                    "reads it from the FileDataArea");
                continue;
            }
            // Part-file streams are skipped when no parts folder was given, as in the overload
            // without DataFiles.
            if (inPart && files.partsFolder.empty()) continue;
            // A zero packed length is reported without trying to decode.
            if (h.packedLength == 0) {
                failures->push_back(which + ": PackedLength is 0");
                continue;
            }
            // The range is tested again because the failure reported above does not stop the loop.
            if (h.kind & FileKindDelta) {
                if (h.dataLanguage < contents.languages.size() &&
                    h.dataEntry < contents.languages[h.dataLanguage].files.size())
                    VerifyDelta(contents, files, h, which, failures);
                continue;
            }
            auto key = std::make_tuple(inPart, h.dataOffset, h.packedLength);
            auto found = streams.find(key);
            Decoded own;  // an uninstaller's, which counts its image too
            // Decode when the key is new, and always for an uninstaller, whose result includes the
            // image and is kept in own instead of the cache.
            if (found == streams.end() || uninstaller) {
                // An uninstaller's file is the image followed by the records.
                Decoded decoded = {};
                // With the image present, length and RotSum start from it so the records continue
                // the same sum; otherwise both start at 0.
                if (uninstaller && image) {
                    decoded.length = image->size();
                    decoded.checksum = RotSumUpdate(0, image->data(), image->size());
                }
                // records counts only the decoded stream bytes, which EndsWithLogEnd needs apart
                // from the image length.
                uint64_t records = 0;
                std::vector<uint8_t> stream;
                // The && skips decoding when ReadStream fails; the decoder gets the entry's Length
                // plus one and hands each chunk to the callback.
                decoded.ok =
                    ReadStream(contents, files, h, &stream, &decoded.error) &&
                    DecodeStreamChunks(
                        stream.data(), stream.size(), size_t(h.length) + 1,
                        [&](const uint8_t* chunk, size_t size) {
                            decoded.checksum = RotSumUpdate(decoded.checksum, chunk, size);
                            records += size;
                            // tail is a sliding window over the last bytes: shift out keep old
                            // bytes, then append the chunk's last keep bytes. With an N-byte tail
                            // and a 5-byte chunk, N-5 old bytes move to the front and the 5 new
                            // ones fill the end.
                            size_t keep = std::min(size, sizeof decoded.tail);
                            memmove(decoded.tail, decoded.tail + keep, sizeof decoded.tail - keep);
                            memcpy(decoded.tail + sizeof decoded.tail - keep, chunk + size - keep, keep);
                        },
                        &decoded.error);
                // The total is the image length set above plus the record bytes.
                decoded.length += records;
                // Only an uninstaller stream that decoded fully is checked for a closing record; a
                // failed decode is reported below instead.
                if (uninstaller && decoded.ok && !EndsWithLogEnd(decoded.tail, records))
                    failures->push_back(which +
                                        ": the uninstaller's records do not end with a closing record");
                // found stays at end() for an uninstaller, so its result must come from own.
                if (uninstaller)
                    own = std::move(decoded);
                else
                    found = streams.emplace(key, std::move(decoded)).first;
            }
            const Decoded& d = uninstaller ? own : found->second;
            uint64_t length = d.length;
            uint32_t checksum = d.checksum;
            // Only the first problem of each entry is reported: stream failure, then length, then
            // RotSum.
            if (!d.ok)
                failures->push_back(which + ": stream fails: " + d.error);
            else if (length != h.length)
                failures->push_back(which +
                                    (uninstaller ? ": image and records make " : ": stream unpacks to ") +
                                    std::to_string(length) + " bytes, Length is " + std::to_string(h.length));
            else if (checksum != h.checksum)
                failures->push_back(which + ": RotSum mismatch");
        }
    }
}

// With an empty DataFiles no parts folder is given, so part-file streams are skipped.
void VerifySetup(const SetupContents& contents, std::vector<std::string>* failures) {
    VerifySetup(contents, DataFiles(), failures);
}

// Appends one line per entry whose PendingPath is not 0, formatted as eight hex digits, e.g. 255
// shows as 0x000000FF.
void VerifyWarnings(const SetupContents& contents, std::vector<std::string>* warnings) {
    for (size_t k = 0; k < contents.languages.size(); ++k) {
        const std::vector<FileTableEntry>& entries = contents.languages[k].files;
        for (size_t i = 0; i < entries.size(); ++i) {
            uint32_t pending = entries[i].header.pendingPath;
            if (pending == 0) continue;
            // Sixteen bytes hold "0x", eight hex digits and the terminator.
            char value[16];
            snprintf(value, sizeof value, "0x%08X", pending);
            warnings->push_back("language " + std::to_string(k) + ", file " + std::to_string(i) + " (" +
                                entries[i].strings[FileStringPath] + "): PendingPath is " + value +
                                ", not 0 (the engine ignores it)");
        }
    }
}
