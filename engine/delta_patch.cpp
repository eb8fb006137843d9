/*
 * Rebuilds an installed file from a base file on disk plus the entry's delta data, then swaps the
 * result in for the base. Rebuild opens the base, creates a temporary output beside it and reads
 * the command and literal sections through ReadDeltaSection. It then lets ApplyDeltaCommands pull
 * base bytes through ReadBase and push output through Write, all sharing one DeltaRun. Write fills
 * a buffer that Flush checksums, counts, writes and reports as progress. ApplyDelta releases every
 * handle and buffer whatever Rebuild returned, verifies length and RotSum, and only then deletes
 * the base and moves the output into its place.
 */
#include "engine/delta_patch.h"

#include "container/data_stream.h"
#include "container/hooks.h"
#include "base/files.h"
#include "container/streams.h"
#include "engine/file_table.h"
#include "engine/install_run.h"
#include "engine/placement.h"
#include "format/delta_codec.h"
#include "model/messages.h"
#include "base/run_failure.h"
#include "base/run_state.h"

namespace {

// Write flushes whenever this many output bytes have gathered.
const uint32_t kOutputBufferSize = 32768;
// Size of the work buffer handed to ApplyDeltaCommands through DeltaIo.
const uint32_t kCopyBufferSize = 65536;
// Suffix for the temporary output that MakeTemporaryName builds from the base path.
const char kDeltaSuffix[] = ".$AA";

// A failure of the rebuild; a Cancel confirmed meanwhile stops the entry without one.
void FailUnlessCancelled(int message, const char* detail = nullptr) {
    if (!Hooks.cancelled()) Fail(message, detail);
}

// State shared by Rebuild, the two callbacks and ApplyDelta's cleanup. `used` is the number of
// bytes waiting in `buffer`, `count` and `sum` cover the bytes flushed so far, and `shown` is the
// last percent reported. `scale` is the expected length in 10000-byte units, plus one.
struct DeltaRun {
    HANDLE base, file;
    uint8_t *buffer, *copy, *commands, *literals;
    uint32_t used, count, sum;
    int from, to, shown;
    uint32_t scale;
    int writeError;        // MsgDiskFull or MsgCannotWrite
    char path[kPathSize];  // the output file
};

// Seeks to the absolute position before every read, so requests may come in any order; a failed
// seek or read gives false.
bool ReadBase(void* context, uint32_t position, uint8_t* out, uint32_t count) {
    DeltaRun* r = static_cast<DeltaRun*>(context);
    return FileSeek(r->base, position, FILE_BEGIN) && ReadData(&r->base, out, count) == 0;
}

// Sums, counts and writes the output buffer, and moves the progress with the file's length.
bool Flush(DeltaRun* r) {
    // An empty buffer writes nothing and leaves the progress alone, so the final Flush is harmless
    // after output that filled the buffer exactly.
    if (!r->used) return true;
    r->sum = RotSumUpdate(r->sum, r->buffer, r->used);
    r->count += r->used;
    int written = FileWriteExact(r->file, r->buffer, r->used);
    // The buffer counts as consumed even when the write fails, because the run stops on that
    // failure anyway.
    r->used = 0;
    if (written != FileOk) {
        // Rebuild reads writeError when the result is DeltaWriteFailed.
        r->writeError = written == FileShortWrite ? MsgDiskFull : MsgCannotWrite;
        return false;
    }
    if (r->from != r->to) {
        // Example: from 10, to 60, length 1,000,000 gives scale 101. After 500,000 bytes,
        // (50+1)*50/101 = 25, so 35 percent; at 1,000,000 bytes, 101*50/101 = 50, so 60. Dividing
        // count by 10000 first keeps the product well inside 32 bits, and scale is never 0.
        int percent = r->from + int((r->count / 10000 + 1) * uint32_t(r->to - r->from) / r->scale);
        if (percent != r->shown) Hooks.progress(unsigned(r->shown = percent));
    }
    return true;
}

// Copies in pieces that fill the buffer up to its end. Example: with 30000 bytes waiting, 5000 new
// bytes go in as 2768, then a flush, then 2232. A failed flush drops the rest and returns false.
bool Write(void* context, const uint8_t* data, uint32_t count) {
    DeltaRun* r = static_cast<DeltaRun*>(context);
    while (count) {
        uint32_t piece = kOutputBufferSize - r->used;
        if (piece > count) piece = count;
        CopyMemory(r->buffer + r->used, data, piece);
        r->used += piece;
        data += piece;
        count -= piece;
        if (r->used == kOutputBufferSize && !Flush(r)) return false;
    }
    return true;
}

// Everything up to the complete output file. False: stop (RunError set unless cancelled).
bool Rebuild(DeltaRun* r, const FileEntryHeader* h, const char* basePath, HANDLE input) {
    // Without a part file, the delta is read from the shared data stream at the entry's offset.
    if (input == INVALID_HANDLE_VALUE) {
        int status = SeekData(h->dataOffset);
        if (status) {
            FailUnlessCancelled(status);
            return false;
        }
        input = DataStream.handle;
    }
    r->base = FileOpenRead(basePath);
    if (r->base == INVALID_HANDLE_VALUE) {
        FailUnlessCancelled(MsgCannotOpen, basePath);
        return false;
    }
    // The path is emptied so that ApplyDelta's cleanup deletes nothing under that name.
    if (!MakeTemporaryName(basePath, kDeltaSuffix, r->path, &r->file) || r->file == INVALID_HANDLE_VALUE) {
        FailUnlessCancelled(MsgCannotCreate, r->path);
        r->path[0] = 0;
        return false;
    }
    if (!BufferAlloc(&r->buffer, kOutputBufferSize)) {
        FailUnlessCancelled(MsgNoMemory);
        return false;
    }
    uint32_t commandLength, literalLength;
    // Commands come before literals in the stream, and both are bounded by the entry's stored
    // length. A status of -1 means cancelled, and then no failure is set.
    int status = ReadDeltaSection(&input, h->packedLength, &r->commands, &commandLength);
    if (!status) status = ReadDeltaSection(&input, h->packedLength, &r->literals, &literalLength);
    if (status) {
        if (status > 0) FailUnlessCancelled(status);
        return false;
    }
    // Example: a length of 0 gives scale 1; a length of 25,000 gives 3.
    r->scale = (h->length + 10000) / 10000;
    if (!BufferAlloc(&r->copy, kCopyBufferSize)) {
        FailUnlessCancelled(MsgNoMemory);
        return false;
    }
    DeltaIo io = {r, ReadBase, Write, r->copy, kCopyBufferSize};
    int result = ApplyDeltaCommands(r->commands, commandLength, r->literals, literalLength, FileSize(r->base),
                                    h->length, &io);
    // Buffered output is written even when the output ran too long. Setting count past Length
    // makes ApplyDelta's comparison fail, so the user is asked through ConfirmChecksumMismatch
    // rather than the run failing here.
    if (result == DeltaOk || result == DeltaTooLong) {
        if (!Flush(r)) result = DeltaWriteFailed;
        if (result == DeltaTooLong) r->count = h->length + 1;  // fails the check below
    }
    switch (result) {
        case DeltaOk:
        case DeltaTooLong:
            return true;
        case DeltaTruncated:
            FailUnlessCancelled(MsgInvalidData, Run.dataPath);
            break;
        case DeltaNoLiterals:
            FailUnlessCancelled(MsgCannotWrite, r->path);
            break;
        case DeltaWriteFailed:
            // Only a plain write failure names the output file; disk full has no detail.
            FailUnlessCancelled(r->writeError, r->writeError == MsgCannotWrite ? r->path : nullptr);
            break;
        default:
            FailUnlessCancelled(MsgCannotRead, Run.TargetPath);
            break;  // outside the base, or it cannot be read
    }
    return false;
}

}  // namespace

// A section is a flags byte, a size of 2 or 4 bytes, and for a compressed section a packed length
// of 2 or 4 bytes, then the data. size and packed start at 0 so a 2-byte read leaves their upper
// bytes zero.
int ReadDeltaSection(HANDLE* input, uint32_t storedLimit, uint8_t** out, uint32_t* length) {
    *out = nullptr;
    *length = 0;
    uint8_t flags = 0;
    uint32_t size = 0, packed = 0;
    int result = StreamReadFailed;
    if (!ReadData(input, &flags, 1) && !ReadData(input, &size, (flags & DeltaSectionLong) ? 4 : 2)) {
        // An empty section succeeds with a null buffer and a length of 0.
        if (!size) return 0;
        if (!(flags & DeltaSectionCompressed)) {
            result = size > storedLimit            ? StreamInvalid
                     : !BufferAlloc(out, size)     ? StreamNoMemory
                     : ReadData(input, *out, size) ? StreamReadFailed
                                                   : StreamOk;
        } else if (!ReadData(input, &packed, (flags & DeltaPackedLong) ? 4 : 2)) {
            // A stored length of 0 would mean "to the end of the file": never a section's.
            uint32_t produced = 0;
            // The decompressed result must be exactly `size` bytes; any other count counts as
            // invalid data.
            result = packed && packed <= storedLimit ? DecompressToMemory(out, input, size, packed, &produced)
                                                     : StreamInvalid;
            if (result == StreamOk && produced != size) result = StreamInvalid;
        }
    }
    if (result == StreamOk) {
        *length = size;
        return 0;
    }
    // On any failure the buffer is freed, so the caller never gets partial data.
    BufferFree(out);
    // Cancel is checked after the failure, so a read broken by a cancel reports nothing.
    if (Hooks.cancelled()) return -1;
    return StreamStatus(result, Run.dataPath, Run.dataPath);  // MsgNoMemory, MsgCannotRead, MsgInvalidData
}

bool ApplyDelta(const uint8_t* entry, const char* basePath, int from, int to, HANDLE part) {
    const FileEntryHeader* h = EntryHeader(entry);
    DeltaRun r;
    // Zeroing makes every buffer null and the path empty, so the cleanup below works however far
    // Rebuild got.
    ZeroMemory(&r, sizeof r);
    r.base = r.file = INVALID_HANDLE_VALUE;
    r.from = r.shown = from;
    r.to = to;
    bool ok = Rebuild(&r, h, basePath, part);
    // The base is closed before it is deleted below.
    FileClose(&r.base);
    // File times are set through the still-open output handle, and only after a successful
    // rebuild.
    if (ok && (h->flags & FileHasFileTimes)) SetFileTimesFromEntry(r.file, entry);
    FileClose(&r.file);
    BufferFree(&r.buffer);
    BufferFree(&r.copy);
    BufferFree(&r.commands);
    BufferFree(&r.literals);
    // The checks run on the counters left by Flush after all buffers are freed. A mismatch does
    // not fail by itself; the user decides.
    if (ok) ok = (r.count == h->length && r.sum == h->checksum) || ConfirmChecksumMismatch(Run.TargetPath);
    if (ok) {
        // MoveFileA does not replace an existing file, so the base has to go first.
        DeleteFileA(basePath);
        ok = MoveFileA(r.path, basePath);
        if (!ok) FailUnlessCancelled(MsgCannotWrite, r.path);
    }
    // Any failure, including a declined mismatch, removes the temporary output.
    if (!ok && r.path[0]) DeleteFileA(r.path);
    return ok;
}
