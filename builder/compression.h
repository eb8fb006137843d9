// Streams of the install data: one method byte (zlib or bzip2) and the coded data.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

// How a block or a file is stored. Blocks stored with None are raw; files have no raw form
// and are stored as zlib at level 0 instead (still a valid zlib stream).
enum class Compression { None, Zlib, Bzip2 };

// Encodes `data` as a stream: method byte + zlib (level 9, or 0 for None) or bzip2 (block size
// 9). Empty data gives the method byte alone. False only when the library fails.
bool EncodeStream(Compression method, const uint8_t* data, size_t length, std::vector<uint8_t>* stream);

// Decodes a stream of `length` stored bytes (method byte included). Output beyond `limit`
// bytes is an error. Returns false with a reason in `error`.
bool DecodeStream(const uint8_t* stream, size_t length, size_t limit, std::vector<uint8_t>* out,
                  std::string* error);

// Receives decoded bytes chunk by chunk.
using ChunkSink = std::function<void(const uint8_t* chunk, size_t size)>;

// Decodes like DecodeStream, but hands the output to `sink` chunk by chunk instead of keeping it:
// memory stays small whatever the stream unpacks to.
bool DecodeStreamChunks(const uint8_t* stream, size_t length, size_t limit, const ChunkSink& sink,
                        std::string* error);
