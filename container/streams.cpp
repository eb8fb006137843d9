#include "container/streams.h"

#include <bzlib.h>
#include <zlib.h>

#include "container/data_stream.h"
#include "base/files.h"
#include "base/run_failure.h"
#include "container/hooks.h"
#include "container/stream_parts.h"
#include "format/install_data.h"

namespace {

// The zlib stream structure is 56 bytes in a 32-bit build; the engine asks for the interface of
// zlib 1.1.3, which every later zlib still accepts.
const char kZlibVersion[] = "1.1.3";
const int kZlibStreamSize = 56;

const uint32_t kPumpInterval = 4096;
const uint32_t kMemoryStartRoom = 65536;  // memory output starts with this much room
int pumpCountdown = 0;

void RecordLibraryError(int operation, int code) {
    if (operation) Failure.lastStreamError = (uint32_t(operation) << 8) | uint8_t(code);
}

int MapZlibResult(int code) {
    if (code == Z_OK || code == Z_STREAM_END) return StreamOk;
    return code == Z_MEM_ERROR ? StreamNoMemory : StreamInvalid;
}

int MapBzip2Result(int code) {
    if (code == BZ_STREAM_END) return StreamOk;
    return code == BZ_MEM_ERROR ? StreamNoMemory : StreamInvalid;
}

// The progress within a file: reported at most every kProgressMs (the wizard shows no more
// often) and only when the percentage changes; the file's own end is left to the install run.
const DWORD kProgressMs = 33;
DWORD progressAt = 0;
unsigned progressShown = ~0u;

void ReportBytes(uint32_t count) {
    const ProgressSpan& span = FileProgress;
    if (!span.length || span.to <= span.from) return;
    DWORD now = GetTickCount();
    if (now - progressAt < kProgressMs) return;
    unsigned percent = span.from + unsigned(uint64_t(count) * (span.to - span.from) / span.length);
    if (percent >= span.to || percent == progressShown) return;
    progressAt = now;
    progressShown = percent;
    Hooks.progress(percent);
}

}  // namespace

bool Refill(Source* in, const uint8_t** next, unsigned* available) {
    if (!in->handle) {
        *next = in->buffer;
        *available = in->remaining;
        in->remaining = 0;
        return true;
    }
    uint32_t chunk = in->remaining < kStreamInputBufferSize ? in->remaining : kStreamInputBufferSize;
    if (ReadData(in->handle, in->buffer, chunk) != 0) return false;
    in->remaining -= chunk;
    *next = in->buffer;
    *available = chunk;
    return true;
}

namespace {

// How many of `produced` decoded bytes a file takes before its limit.
uint32_t WithinLimit(const Sink* s, uint32_t produced) {
    return produced < s->limit - s->count ? produced : s->limit - s->count;
}

// Counts the `take` bytes a file took of `produced`; kOutputFull when the limit left some out.
int CountOutput(Sink* s, uint32_t take, uint32_t produced) {
    s->count += take;
    ReportBytes(s->count);
    if (take == produced) return StreamOk;
    s->count = s->limit + 1;  // more than the limit, without writing it
    return kOutputFull;
}

}  // namespace

int PutOutput(Sink* s, const uint8_t* data, uint32_t produced) {
    uint32_t take = WithinLimit(s, produced);
    if (take && FileWriteExact(s->file, data, take) != FileOk) return StreamWriteFailed;
    s->sum = RotSumUpdate(s->sum, data, take);
    return CountOutput(s, take, produced);
}

namespace {

// Takes what the last decoder call put into the output window (`*next` is where it stopped) and
// opens the window again. Returns StreamOk, StreamWriteFailed, StreamNoMemory or kOutputFull.
int TakeOutput(Sink* s, uint8_t** next, unsigned* available) {
    bool memory = s->file == INVALID_HANDLE_VALUE;
    uint8_t* start = memory ? s->data + s->count : s->data;
    uint32_t produced = uint32_t(*next - start);
    if (memory) {
        s->count += produced;
        // Full at the limit: the decoder is left without room and reports the stream as too long.
        if (*available || s->room == s->limit) return StreamOk;
        uint32_t room = s->room > s->limit / 2 ? s->limit : s->room * 2;
        void* grown = HeapReAlloc(GetProcessHeap(), 0, s->data, room + 1);
        if (!grown) return StreamNoMemory;
        s->data = static_cast<uint8_t*>(grown);
        s->room = room;
        *next = s->data + s->count;
        *available = room - s->count;
        return StreamOk;
    }
    if (s->writer) {
        // Collected until the buffer is full, then written by the writer thread.
        produced -= s->fill;
        uint32_t take = WithinLimit(s, produced);
        s->fill += take;
        if (int counted = CountOutput(s, take, produced)) return counted;
        if (*available) return StreamOk;
        if (!HandOver(s)) return StreamWriteFailed;
        *next = s->data;
        *available = s->room;
        return StreamOk;
    }
    int put = PutOutput(s, s->data, produced);
    *next = s->data;
    *available = s->room;
    return put;
}

// A decoder's result for what TakeOutput returned (other than StreamOk).
int Stopped(int taken) { return taken == kOutputFull ? StreamOk : taken; }

// Runs both phases of zlib decoding on an initialised decoder.
int RunInflate(z_stream* zs, Source* in, Sink* sink, int decodeOp) {
    // First phase: feed input until the limit is used up or the stream ends.
    for (;;) {
        if (zs->avail_in == 0) {
            if (in->remaining == 0) break;
            const uint8_t* next;
            unsigned available;
            if (!Refill(in, &next, &available)) return StreamReadFailed;
            zs->next_in = const_cast<Bytef*>(next);
            zs->avail_in = available;
        }
        int code = inflate(zs, Z_NO_FLUSH);
        int taken = TakeOutput(sink, &zs->next_out, &zs->avail_out);
        if (taken != StreamOk) return Stopped(taken);
        if (code == Z_STREAM_END) break;
        if (code != Z_OK) {
            RecordLibraryError(decodeOp, code);
            return MapZlibResult(code);
        }
    }
    // Finishing phase: drain what the decoder still holds, while it makes progress.
    int code;
    for (;;) {
        unsigned before = zs->avail_out;
        code = inflate(zs, Z_FINISH);
        bool produced = zs->avail_out != before;
        int taken = TakeOutput(sink, &zs->next_out, &zs->avail_out);
        if (taken != StreamOk) return Stopped(taken);
        if (code != Z_OK || !produced) break;
    }
    if (code == Z_STREAM_END) return StreamOk;
    RecordLibraryError(decodeOp, code);
    return code == Z_OK ? StreamInvalid : MapZlibResult(code);
}

}  // namespace

int InflateStream(Source* in, Sink* sink, int initOp, int decodeOp) {
    z_stream zs;
    ZeroMemory(&zs, sizeof zs);
    int code = inflateInit_(&zs, kZlibVersion, kZlibStreamSize);
    if (code != Z_OK) {
        RecordLibraryError(initOp, code);
        return MapZlibResult(code);
    }
    zs.next_out = sink->data;
    zs.avail_out = sink->room;
    int result = RunInflate(&zs, in, sink, decodeOp);
    inflateEnd(&zs);
    return result;
}

namespace {

const uint32_t kKeptArrayFrom = 262144;

}  // namespace

// For many small files mapping and touching a fresh block array each time costs more than
// decoding them: the run's own thread keeps one.
ArrayCache OwnArrays;

void* CachedAlloc(void* cache, int items, int size) {
    ArrayCache* c = static_cast<ArrayCache*>(cache);
    uint32_t bytes = uint32_t(items) * uint32_t(size);
    void* p = nullptr;
    if (c->kept && c->keptSize == bytes) {
        p = c->kept;
        c->kept = nullptr;
    } else if (!BufferAlloc(&p, bytes)) {
        return nullptr;
    }
    if (bytes >= kKeptArrayFrom) {
        c->lastLarge = p;
        c->lastLargeSize = bytes;
    }
    return p;
}

void CachedFree(void* cache, void* p) {
    ArrayCache* c = static_cast<ArrayCache*>(cache);
    if (p == c->lastLarge) {
        BufferFree(&c->kept);
        c->kept = p;
        c->keptSize = c->lastLargeSize;
        c->lastLarge = nullptr;
        return;
    }
    BufferFree(&p);
}

int Bunzip2Stream(Source* in, Sink* sink, int initOp, int decodeOp, ArrayCache* arrays) {
    bz_stream bs;
    ZeroMemory(&bs, sizeof bs);
    bs.bzalloc = CachedAlloc;
    bs.bzfree = CachedFree;
    bs.opaque = arrays;
    int code = BZ2_bzDecompressInit(&bs, 0, 0);  // verbosity 0, small-memory mode off
    if (code != BZ_OK) {
        RecordLibraryError(initOp, code);
        return MapBzip2Result(code);
    }
    bs.next_out = reinterpret_cast<char*>(sink->data);
    bs.avail_out = sink->room;

    int result = StreamOk;
    for (;;) {
        if (bs.avail_in == 0 && in->remaining > 0) {
            const uint8_t* next;
            unsigned available;
            if (!Refill(in, &next, &available)) {
                result = StreamReadFailed;
                break;
            }
            bs.next_in = reinterpret_cast<char*>(const_cast<uint8_t*>(next));
            bs.avail_in = available;
        }
        unsigned inBefore = bs.avail_in, outBefore = bs.avail_out;
        code = BZ2_bzDecompress(&bs);
        if (code != BZ_OK && code != BZ_STREAM_END) RecordLibraryError(decodeOp, code);
        bool produced = bs.avail_out != outBefore;
        int taken = TakeOutput(sink, reinterpret_cast<uint8_t**>(&bs.next_out), &bs.avail_out);
        if (taken != StreamOk) {
            result = Stopped(taken);
            break;
        }
        if (code != BZ_OK) {
            result = MapBzip2Result(code);
            break;
        }
        // No progress although the decoder wants more: the stream is truncated (or, in memory,
        // longer than its limit).
        bool noInputLeft = (bs.avail_in == 0 && in->remaining == 0);
        if (!produced && (noInputLeft || inBefore == bs.avail_in)) {
            result = StreamInvalid;
            break;
        }
    }
    BZ2_bzDecompressEnd(&bs);
    return result;
}

namespace {

// Common start: reads the method byte and works out the data limit. Returns -1 to go on.
int StartStream(HANDLE* input, uint32_t storedLength, uint8_t* method, uint32_t* limit) {
    if (ReadData(input, method, 1) != 0) return StreamInvalid;
    // An unknown length runs to the end of the input file: the bytes after the method byte, so
    // that a stream ending exactly at the end of its file still decodes.
    *limit = storedLength ? storedLength - 1 : FileSize(*input) - FileTell(*input);
    if (*limit == 0) return StreamOk;
    if (*method != StreamZlib && *method != StreamBzip2) return StreamInvalid;
    return -1;
}

}  // namespace

int DecompressToFile(HANDLE output, HANDLE* input, uint32_t storedLength, uint32_t limit, uint32_t* byteCount,
                     uint32_t* checksum) {
    if (byteCount) *byteCount = 0;
    if (checksum) *checksum = 0;
    uint8_t method;
    uint32_t dataLimit;
    int early = StartStream(input, storedLength, &method, &dataLimit);
    if (early >= 0) return early;

    uint8_t* inBuffer = nullptr;
    uint8_t* outBuffer = nullptr;
    if (!BufferAlloc(&inBuffer, kStreamInputBufferSize) ||
        !BufferAlloc(&outBuffer, kStreamOutputBufferSize)) {
        BufferFree(&inBuffer);
        return StreamNoMemory;
    }
    Source in = {input, dataLimit, inBuffer};
    Sink sink = {output, outBuffer, kStreamOutputBufferSize, limit, 0, 0, nullptr, 0};
    // Large streams are decoded (bzip2) or written (zlib) with the help of other threads when the
    // machine has processors to spare.
    int helpers = dataLimit >= kThreadedFrom ? DecodeHelpers() : 0;
    int result;
    if (method == StreamZlib) {
        bool writing = helpers && StartWriter(&sink);
        result = InflateStream(&in, &sink, OpZlibInitToFile, OpZlibToFile);
        if (writing) result = FinishWriter(&sink, result);
    } else {
        result = helpers ? Bunzip2Blocks(&in, &sink, helpers) : -1;
        if (result < 0) result = Bunzip2Stream(&in, &sink, OpBzip2InitToFile, OpBzip2ToFile, &OwnArrays);
    }
    if (byteCount) *byteCount = sink.count;
    if (checksum) *checksum = sink.sum;
    BufferFree(&outBuffer);
    BufferFree(&inBuffer);
    return result;
}

int DecompressToMemory(uint8_t** buffer, HANDLE* input, uint32_t limit, uint32_t storedLength,
                       uint32_t* produced) {
    *buffer = nullptr;
    *produced = 0;
    uint8_t method;
    uint32_t dataLimit;
    int result = StartStream(input, storedLength, &method, &dataLimit);
    uint8_t* inBuffer = nullptr;
    uint32_t room = limit < kMemoryStartRoom ? limit : kMemoryStartRoom;
    Sink sink = {INVALID_HANDLE_VALUE, nullptr, room, limit, 0, 0, nullptr, 0};
    if (!BufferAlloc(&sink.data, sink.room + 1)) return StreamNoMemory;
    if (result < 0) {
        result = StreamNoMemory;
        if (BufferAlloc(&inBuffer, kStreamInputBufferSize)) {
            Source in = {input, dataLimit, inBuffer};
            result = method == StreamZlib
                         ? InflateStream(&in, &sink, OpZlibInitToMemory, OpZlibToMemory)
                         : Bunzip2Stream(&in, &sink, OpBzip2InitToMemory, OpBzip2ToMemory, &OwnArrays);
        }
        BufferFree(&inBuffer);
    }
    if (result != StreamOk) {
        BufferFree(&sink.data);
        return result;
    }
    sink.data[sink.count] = 0;
    *buffer = sink.data;
    *produced = sink.count;
    return StreamOk;
}

int ReadData(HANDLE* file, void* buffer, uint32_t count) {
    int result = 0;
    if (*file == INVALID_HANDLE_VALUE || *file != DataStream.handle) {
        result = FileReadExact(*file, buffer, count);
    } else {
        uint8_t* to = static_cast<uint8_t*>(buffer);
        uint32_t missing = count;
        while (missing > 0 && result == 0) {
            if (missing <= DataStream.bytesLeft) {
                result = FileReadExact(*file, to, missing);
                DataStream.bytesLeft -= missing;
                missing = 0;
            } else {
                uint32_t part = DataStream.bytesLeft;
                if (part > 0) {
                    result = FileReadExact(*file, to, part);
                    to += part;
                    missing -= part;
                    DataStream.bytesLeft = 0;
                }
                if (result == 0) {
                    *file = OpenNextVolume();
                    if (*file == INVALID_HANDLE_VALUE) result = 1;
                }
            }
        }
        if (result != 0) result = 1;
    }
    // Keep the wizard answering during long extractions.
    pumpCountdown -= int(count > 0x7FFFFFFF ? 0x7FFFFFFF : count);
    if (pumpCountdown <= 0) {
        pumpCountdown = int(kPumpInterval);
        Hooks.keepAlive();
    }
    return RunCancelled ? 1 : result;
}

void ResetReadDataCountdown() { pumpCountdown = 0; }
int ReadDataCountdown() { return pumpCountdown; }

// bzip2 is built without its standard I/O; it then asks the program for this hook, which it
// calls on an internal inconsistency. Decoding simply fails afterwards.
extern "C" void bz_internal_error(int) {}
