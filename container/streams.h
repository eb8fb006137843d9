// Compressed streams: a method byte (1 zlib, 2 bzip2) followed by the coded data.
#pragma once

#include <windows.h>
#include <stdint.h>

// Results of every stream operation.
enum StreamResult {
    StreamOk = 0,
    StreamInvalid = 1,  // unknown method, corrupt or truncated data, unreadable method byte
    StreamNoMemory = 2,
    StreamReadFailed = 3,   // compressed data (or a data volume) cannot be read
    StreamWriteFailed = 4,  // output cannot be written
};

// Operation codes of lastStreamError (base/run_failure.h): (operation << 8) | (library result as
// an unsigned byte).
enum StreamOperation {
    OpZlibInitToFile = 0x10,
    OpZlibToFile = 0x11,
    OpBzip2InitToFile = 0x20,
    OpBzip2ToFile = 0x21,
    OpZlibInitToMemory = 0x30,
    OpZlibToMemory = 0x31,
    OpBzip2InitToMemory = 0x40,
    OpBzip2ToMemory = 0x41,
};

static const uint32_t kStreamInputBufferSize = 8192;
static const uint32_t kStreamOutputBufferSize = 32768;

// Decodes the stream at the input's position into `output`. `storedLength` counts the method
// byte; 0 means "unknown: up to the size of the input file". At most `limit` bytes are written: a
// stream that delivers more ends there, with the counter at limit + 1. Counter and checksum (both
// optional) receive the bytes written and their RotSum.
int DecompressToFile(HANDLE output, HANDLE* input, uint32_t storedLength, uint32_t limit, uint32_t* byteCount,
                     uint32_t* checksum);

// Decodes the stream into a buffer of its own, which holds the output and a zero byte after it;
// the buffer grows as the stream delivers, so `limit` is never allocated ahead of the data. The
// stream must end within `limit` bytes. On success `*buffer` (the caller's to release) and
// `*produced` are set; on failure `*buffer` is null.
int DecompressToMemory(uint8_t** buffer, HANDLE* input, uint32_t limit, uint32_t storedLength,
                       uint32_t* produced);

// Reads exactly `count` bytes: 0 when all were read, 1 otherwise. On the data stream it reads
// across data volumes (and may replace *file). Passes waiting window messages on about once per
// 4,096 bytes requested.
int ReadData(HANDLE* file, void* buffer, uint32_t count);

// Restarts the message-pump countdown (so the next ReadData pumps at once). For tests.
void ResetReadDataCountdown();
int ReadDataCountdown();
