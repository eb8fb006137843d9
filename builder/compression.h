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

// File contents are coded in pieces so that large files can be shared among threads. The pieces
// depend on the data alone, never on the number of threads, so the stream is the same however
// many threads code it. A zlib stream is cut into pieces of kZlibPieceSize bytes, each one primed
// with the 32 KiB before it and ended on a byte boundary; a bzip2 stream is cut where each piece
// fills exactly one bzip2 block, and the blocks are joined bit by bit into one stream.
static const size_t kZlibPieceSize = 1 << 20;

struct StreamPiece {
    std::vector<uint8_t> bytes;
    uint32_t check = 0;  // zlib: Adler-32 of the piece's input; bzip2: the block's CRC
};

// The input offsets where the pieces of a file's stream start (always at least one, the first 0).
std::vector<size_t> StreamPieceStarts(Compression method, const uint8_t* data, size_t length);

// Codes piece `k` of `starts`. A single piece is the whole stream as EncodeStream writes it.
bool EncodePiece(Compression method, const uint8_t* data, size_t length, const std::vector<size_t>& starts,
                 size_t k, StreamPiece* piece);

// Joins the coded pieces into the file's stream (freeing them as it goes). When the stream would
// be larger than the data stored plainly (zlib level 0), the plain stream is taken instead.
bool JoinPieces(Compression method, const uint8_t* data, size_t length, std::vector<StreamPiece>* pieces,
                std::vector<uint8_t>* stream);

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
