#include "container/streams.h"

#include <bzlib.h>
#include <zlib.h>

#include "container/data_stream.h"
#include "container/files.h"
#include "format/install_data.h"
#include "wizard/sequencer/sequencer.h"

uint32_t lastStreamError = 0;

namespace {

// The zlib stream structure is 56 bytes in a 32-bit build; the engine asks for the interface of
// zlib 1.1.3, which every later zlib still accepts.
const char kZlibVersion[] = "1.1.3";
const int kZlibStreamSize = 56;

const uint32_t kPumpInterval = 4096;
int pumpCountdown = 0;

void RecordLibraryError(int operation, int code) {
    lastStreamError = (uint32_t(operation) << 8) | uint8_t(code);
}

int MapZlibResult(int code) {
    if (code == Z_OK || code == Z_STREAM_END) return StreamOk;
    return code == Z_MEM_ERROR ? StreamNoMemory : StreamInvalid;
}

int MapBzip2Result(int code) {
    if (code == BZ_STREAM_END) return StreamOk;
    return code == BZ_MEM_ERROR ? StreamNoMemory : StreamInvalid;
}

// Where decoded bytes go: an open file (with counter and checksum) or a fixed memory area.
struct Sink {
    HANDLE file;
    uint32_t* byteCount;
    uint32_t* checksum;
};

// Compressed input: the remaining data limit and an 8 KB buffer refilled through ReadData.
struct Source {
    HANDLE* handle;
    uint32_t remaining;
    uint8_t* buffer;
};

// Refills the input buffer when the limit allows; false when the read failed.
bool Refill(Source* in, const uint8_t** next, unsigned* available) {
    uint32_t chunk = in->remaining < kStreamInputBufferSize ? in->remaining : kStreamInputBufferSize;
    if (ReadData(in->handle, in->buffer, chunk) != 0) return false;
    in->remaining -= chunk;
    *next = in->buffer;
    *available = chunk;
    return true;
}

// Writes one block of output to the sink's file; false when it cannot be written.
bool Emit(const Sink& sink, const uint8_t* data, uint32_t size) {
    if (size == 0) return true;
    if (FileWriteExact(sink.file, data, size) != FileOk) return false;
    if (sink.byteCount) *sink.byteCount += size;
    if (sink.checksum) *sink.checksum = RotSumUpdate(*sink.checksum, data, size);
    return true;
}

// Hands the output of one decoder call to the sink and frees the output window again.
// Returns false when it cannot be written.
bool FlushOutput(const Sink* sink, uint8_t* out, uint32_t outSize, uint8_t** nextOut, unsigned* availOut) {
    if (!sink) return true;  // memory: the caller's buffer is the whole output space
    bool ok = Emit(*sink, out, outSize - *availOut);
    *nextOut = out;
    *availOut = outSize;
    return ok;
}

// Runs both phases of zlib decoding on an initialised decoder.
int RunInflate(z_stream* zs, Source* in, const Sink* sink, uint8_t* out, uint32_t outSize, int decodeOp) {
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
        if (!FlushOutput(sink, out, outSize, &zs->next_out, &zs->avail_out)) return StreamWriteFailed;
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
        if (!FlushOutput(sink, out, outSize, &zs->next_out, &zs->avail_out)) return StreamWriteFailed;
        if (code != Z_OK || !produced) break;
    }
    if (code == Z_STREAM_END) return StreamOk;
    RecordLibraryError(decodeOp, code);
    return code == Z_OK ? StreamInvalid : MapZlibResult(code);
}

// zlib decoding. With a file sink the output goes through `out` (32 KB) and is written after
// every call; with a memory sink (`sink` null) the caller's buffer is the whole output space.
int InflateStream(Source* in, const Sink* sink, uint8_t* out, uint32_t outSize, int initOp, int decodeOp) {
    z_stream zs;
    ZeroMemory(&zs, sizeof zs);
    int code = inflateInit_(&zs, kZlibVersion, kZlibStreamSize);
    if (code != Z_OK) {
        RecordLibraryError(initOp, code);
        return MapZlibResult(code);
    }
    zs.next_out = out;
    zs.avail_out = outSize;
    int result = RunInflate(&zs, in, sink, out, outSize, decodeOp);
    inflateEnd(&zs);
    return result;
}

// bzip2 decoding, same sinks as above.
int Bunzip2Stream(Source* in, const Sink* sink, uint8_t* out, uint32_t outSize, int initOp, int decodeOp) {
    bz_stream bs;
    ZeroMemory(&bs, sizeof bs);
    int code = BZ2_bzDecompressInit(&bs, 0, 0);  // verbosity 0, small-memory mode off
    if (code != BZ_OK) {
        RecordLibraryError(initOp, code);
        return MapBzip2Result(code);
    }
    bs.next_out = reinterpret_cast<char*>(out);
    bs.avail_out = outSize;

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
        uint32_t produced = outBefore - bs.avail_out;
        if (sink) {
            if (!Emit(*sink, out, produced)) {
                result = StreamWriteFailed;
                break;
            }
            bs.next_out = reinterpret_cast<char*>(out);
            bs.avail_out = outSize;
        }
        if (code != BZ_OK) {
            result = MapBzip2Result(code);
            break;
        }
        // No progress although the decoder wants more: the stream is truncated (or, in memory,
        // longer than its buffer).
        bool noInputLeft = (bs.avail_in == 0 && in->remaining == 0);
        bool stuck = (produced == 0 && (noInputLeft || (!sink && (inBefore == bs.avail_in))));
        if (stuck) {
            result = StreamInvalid;
            break;
        }
    }
    BZ2_bzDecompressEnd(&bs);
    return result;
}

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

int DecompressToFile(HANDLE output, HANDLE* input, uint32_t storedLength, uint32_t* byteCount,
                     uint32_t* checksum) {
    if (byteCount) *byteCount = 0;
    if (checksum) *checksum = 0;
    uint8_t method;
    uint32_t limit;
    int early = StartStream(input, storedLength, &method, &limit);
    if (early >= 0) return early;

    uint8_t* inBuffer = nullptr;
    uint8_t* outBuffer = nullptr;
    if (!BufferAlloc(&inBuffer, kStreamInputBufferSize) || !BufferAlloc(&outBuffer, kStreamOutputBufferSize)) {
        BufferFree(&inBuffer);
        return StreamNoMemory;
    }
    Source in = {input, limit, inBuffer};
    Sink sink = {output, byteCount, checksum};
    int result = (method == StreamZlib)
                     ? InflateStream(&in, &sink, outBuffer, kStreamOutputBufferSize, OpZlibInitToFile, OpZlibToFile)
                     : Bunzip2Stream(&in, &sink, outBuffer, kStreamOutputBufferSize, OpBzip2InitToFile, OpBzip2ToFile);
    BufferFree(&outBuffer);
    BufferFree(&inBuffer);
    return result;
}

int DecompressToMemory(void* buffer, HANDLE* input, uint32_t bufferSize, uint32_t storedLength) {
    uint8_t method;
    uint32_t limit;
    int early = StartStream(input, storedLength, &method, &limit);
    if (early >= 0) return early;

    uint8_t* inBuffer = nullptr;
    if (!BufferAlloc(&inBuffer, kStreamInputBufferSize)) return StreamNoMemory;
    Source in = {input, limit, inBuffer};
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int result = (method == StreamZlib)
                     ? InflateStream(&in, nullptr, out, bufferSize, OpZlibInitToMemory, OpZlibToMemory)
                     : Bunzip2Stream(&in, nullptr, out, bufferSize, OpBzip2InitToMemory, OpBzip2ToMemory);
    BufferFree(&inBuffer);
    return result;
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
        PumpMessages(false);
    }
    return result;
}

void ResetReadDataCountdown() { pumpCountdown = 0; }
int ReadDataCountdown() { return pumpCountdown; }

// bzip2 is built without its standard I/O; it then asks the program for this hook, which it
// calls on an internal inconsistency. Decoding simply fails afterwards.
extern "C" void bz_internal_error(int) {}
