#include "builder/compression.h"

#include <bzlib.h>
#include <zlib.h>

#include <algorithm>

#include "format/install_data.h"

namespace {

bool EncodeZlib(int level, const uint8_t* data, size_t length, std::vector<uint8_t>* stream) {
    uLongf room = compressBound(uLong(length));
    size_t start = stream->size();
    stream->resize(start + room);
    int result = compress2(stream->data() + start, &room, data, uLong(length), level);
    if (result != Z_OK) return false;
    stream->resize(start + room);
    return true;
}

bool EncodeBzip2(const uint8_t* data, size_t length, std::vector<uint8_t>* stream) {
    // bzip2 documents 1% + 600 bytes as the worst-case growth.
    unsigned int room = unsigned(length + length / 100 + 601);
    size_t start = stream->size();
    stream->resize(start + room);
    int result = BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(stream->data() + start), &room,
                                          const_cast<char*>(reinterpret_cast<const char*>(data)),
                                          unsigned(length), 9, 0, 0);
    if (result != BZ_OK) return false;
    stream->resize(start + room);
    return true;
}

bool DecodeZlib(const uint8_t* data, size_t length, size_t limit, const ChunkSink& sink, std::string* error) {
    z_stream zs = {};
    if (inflateInit(&zs) != Z_OK) {
        *error = "zlib initialisation failed";
        return false;
    }
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = uInt(length);
    uint8_t chunk[32768];
    size_t total = 0;
    int result = Z_OK;
    while (result == Z_OK) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        result = inflate(&zs, Z_NO_FLUSH);
        size_t produced = sizeof chunk - zs.avail_out;
        if (produced > limit - total) {
            inflateEnd(&zs);
            *error = "stream unpacks to more than " + std::to_string(limit) + " bytes";
            return false;
        }
        total += produced;
        if (produced) sink(chunk, produced);
        if (result == Z_BUF_ERROR && zs.avail_in == 0) break;  // input used up before the end
    }
    inflateEnd(&zs);
    if (result != Z_STREAM_END) {
        *error = result == Z_OK || result == Z_BUF_ERROR ? "zlib stream is truncated"
                                                         : "zlib data error (" + std::to_string(result) + ")";
        return false;
    }
    return true;
}

bool DecodeBzip2(const uint8_t* data, size_t length, size_t limit, const ChunkSink& sink,
                 std::string* error) {
    bz_stream bs = {};
    if (BZ2_bzDecompressInit(&bs, 0, 0) != BZ_OK) {
        *error = "bzip2 initialisation failed";
        return false;
    }
    bs.next_in = const_cast<char*>(reinterpret_cast<const char*>(data));
    bs.avail_in = unsigned(length);
    char chunk[32768];
    size_t total = 0;
    int result = BZ_OK;
    while (result == BZ_OK) {
        bs.next_out = chunk;
        bs.avail_out = sizeof chunk;
        unsigned before = bs.avail_in;
        result = BZ2_bzDecompress(&bs);
        size_t produced = sizeof chunk - bs.avail_out;
        if (produced > limit - total) {
            BZ2_bzDecompressEnd(&bs);
            *error = "stream unpacks to more than " + std::to_string(limit) + " bytes";
            return false;
        }
        total += produced;
        if (produced) sink(reinterpret_cast<const uint8_t*>(chunk), produced);
        if (result == BZ_OK && produced == 0 && bs.avail_in == before) break;  // no progress: truncated
    }
    BZ2_bzDecompressEnd(&bs);
    if (result != BZ_STREAM_END) {
        *error = result == BZ_OK ? "bzip2 stream is truncated"
                                 : "bzip2 data error (" + std::to_string(result) + ")";
        return false;
    }
    return true;
}

// The bzip2 encoder starts a new block when its run-length coded input reaches this size; a piece
// kept a little below it is coded as exactly one block.
const size_t kBzip2BlockInput = 9 * 100000 - 19 - 16;

// Bytes a run of `length` equal bytes (at most 255) takes in the bzip2 encoder's block.
size_t Bzip2RunSize(size_t length) { return length < 4 ? length : 5; }

// A raw deflate piece of data[begin, end), primed with the 32 KiB before it; a piece that is not
// the last one ends on a byte boundary, so the next one can follow it directly.
bool DeflatePiece(const uint8_t* data, size_t begin, size_t end, bool last, std::vector<uint8_t>* out) {
    z_stream zs = {};
    if (deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    size_t dictionary = std::min<size_t>(begin, 32768);
    bool ok = !dictionary || deflateSetDictionary(&zs, data + begin - dictionary, uInt(dictionary)) == Z_OK;
    out->resize(deflateBound(&zs, uLong(end - begin)) + 64);
    zs.next_in = const_cast<Bytef*>(data + begin);
    zs.avail_in = uInt(end - begin);
    zs.next_out = out->data();
    zs.avail_out = uInt(out->size());
    if (ok) {
        int result = deflate(&zs, last ? Z_FINISH : Z_SYNC_FLUSH);
        ok = last ? result == Z_STREAM_END : result == Z_OK && zs.avail_in == 0 && zs.avail_out > 0;
    }
    out->resize(zs.total_out);
    deflateEnd(&zs);
    return ok;
}

// `count` (at most 32) bits of `bytes` from bit `at` on, the first bit the highest, as bzip2
// writes them.
uint32_t Bits(const std::vector<uint8_t>& bytes, uint64_t at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++at) value = value << 1 | ((bytes[at / 8] >> (7 - at % 8)) & 1);
    return value;
}

struct BitWriter {
    std::vector<uint8_t>* out;
    uint64_t pending = 0;
    int count = 0;  // bits in `pending`, fewer than 8 between calls

    void Put(uint32_t value, int bits) {
        pending = pending << bits | value;
        for (count += bits; count >= 8;) out->push_back(uint8_t(pending >> (count -= 8)));
    }
    // Whole bytes, shifted into place when the bits so far do not end on a byte boundary.
    void PutBytes(const uint8_t* bytes, size_t n) {
        if (count == 0) {
            out->insert(out->end(), bytes, bytes + n);
            return;
        }
        size_t at = out->size();
        out->resize(at + n);
        uint8_t* to = out->data() + at;
        unsigned carry = unsigned(pending) & ((1u << count) - 1), keep = (1u << count) - 1;
        for (size_t i = 0; i < n; ++i) {
            to[i] = uint8_t(carry << (8 - count) | bytes[i] >> count);
            carry = bytes[i] & keep;
        }
        pending = carry;
    }
    void Finish() {
        if (count) out->push_back(uint8_t(pending << (8 - count)));
        count = 0;
    }
};

const uint64_t kBzip2BlockMagic = 0x314159265359ull;
const uint64_t kBzip2EndMagic = 0x177245385090ull;

// Where the block of a one-block bzip2 stream ends: just before the end-of-stream marker, which
// repeats the block's CRC as the stream's CRC and is followed by up to 7 zero bits.
bool Bzip2BlockEnd(const std::vector<uint8_t>& piece, uint32_t crc, uint64_t* end) {
    int found = 0;
    for (int pad = 0; pad < 8; ++pad) {
        uint64_t close = piece.size() * 8 - pad;  // end of the stream's CRC
        if (close < 4 * 8 + 80 + 80) continue;
        if ((uint64_t(Bits(piece, close - 80, 24)) << 24 | Bits(piece, close - 56, 24)) == kBzip2EndMagic &&
            Bits(piece, close - 32, 32) == crc && Bits(piece, close, pad) == 0) {
            *end = close - 80;
            ++found;
        }
    }
    return found == 1;
}

}  // namespace

std::vector<size_t> StreamPieceStarts(Compression method, const uint8_t* data, size_t length) {
    std::vector<size_t> starts{0};
    if (method == Compression::Zlib) {
        for (size_t at = kZlibPieceSize; at < length; at += kZlibPieceSize) starts.push_back(at);
    } else if (method == Compression::Bzip2) {
        size_t size = 0, run = 0;  // of the current piece: block bytes of the runs ended, the open run
        for (size_t i = 0; i < length; ++i) {
            if (run && data[i] == data[i - 1] && run < 255) {
                ++run;
            } else {
                size += Bzip2RunSize(run);
                run = 1;
            }
            if (size + Bzip2RunSize(run) > kBzip2BlockInput) {
                starts.push_back(i);
                size = 0;
                run = 1;
            }
        }
    }
    return starts;
}

bool EncodePiece(Compression method, const uint8_t* data, size_t length, const std::vector<size_t>& starts,
                 size_t k, StreamPiece* piece) {
    if (starts.size() == 1) return EncodeStream(method, data, length, &piece->bytes);
    size_t begin = starts[k], end = k + 1 < starts.size() ? starts[k + 1] : length;
    if (method == Compression::Zlib) {
        piece->check = uint32_t(adler32(adler32(0, nullptr, 0), data + begin, uInt(end - begin)));
        return DeflatePiece(data, begin, end, k + 1 == starts.size(), &piece->bytes);
    }
    piece->bytes.clear();
    if (!EncodeBzip2(data + begin, end - begin, &piece->bytes)) return false;
    const std::vector<uint8_t>& b = piece->bytes;
    if (b.size() < 4 + 10 + 10 || b[0] != 'B' || b[1] != 'Z' || b[2] != 'h' || b[3] != '9' ||
        (uint64_t(Bits(b, 32, 24)) << 24 | Bits(b, 56, 24)) != kBzip2BlockMagic)
        return false;
    piece->check = Bits(b, 80, 32);
    return true;
}

bool JoinPieces(Compression method, const uint8_t* data, size_t length, std::vector<StreamPiece>* pieces,
                std::vector<uint8_t>* stream) {
    stream->clear();
    if (pieces->size() == 1) {
        stream->swap((*pieces)[0].bytes);
    } else if (method == Compression::Zlib) {
        stream->push_back(StreamZlib);
        stream->push_back(0x78);  // deflate, 32 KiB window
        stream->push_back(0xDA);  // maximum compression; check bits
        uLong check = (*pieces)[0].check;
        size_t at = 0;
        for (size_t k = 0; k < pieces->size(); ++k) {
            StreamPiece& piece = (*pieces)[k];
            size_t size = std::min(kZlibPieceSize, length - at);
            if (k) check = adler32_combine(check, piece.check, z_off_t(size));
            at += size;
            stream->insert(stream->end(), piece.bytes.begin(), piece.bytes.end());
            std::vector<uint8_t>().swap(piece.bytes);
        }
        for (int shift = 24; shift >= 0; shift -= 8) stream->push_back(uint8_t(check >> shift));
    } else {
        size_t size = 1 + 4 + 10;
        for (const StreamPiece& piece : *pieces) size += piece.bytes.size();
        stream->reserve(size);
        stream->push_back(StreamBzip2);
        stream->insert(stream->end(), {'B', 'Z', 'h', '9'});
        BitWriter bits{stream};
        uint32_t crc = 0;
        for (StreamPiece& piece : *pieces) {
            uint64_t end;
            // A piece that did not come out as one block: the whole file in one go instead.
            if (!Bzip2BlockEnd(piece.bytes, piece.check, &end))
                return EncodeStream(method, data, length, stream);
            const std::vector<uint8_t>& b = piece.bytes;
            bits.PutBytes(b.data() + 4, size_t(end / 8 - 4));  // the block starts after "BZh9"
            if (end % 8) bits.Put(Bits(b, end / 8 * 8, int(end % 8)), int(end % 8));
            crc = (crc << 1 | crc >> 31) ^ piece.check;
            std::vector<uint8_t>().swap(piece.bytes);
        }
        bits.Put(uint32_t(kBzip2EndMagic >> 24), 24);
        bits.Put(uint32_t(kBzip2EndMagic & 0xFFFFFF), 24);
        bits.Put(crc, 32);
        bits.Finish();
    }
    // Data that does not shrink is stored plainly; 7 bytes is the least a plain stream adds.
    if (method != Compression::None && stream->size() > length + 7) {
        std::vector<uint8_t> plain;
        if (!EncodeStream(Compression::None, data, length, &plain)) return false;
        if (plain.size() < stream->size()) stream->swap(plain);
    }
    return true;
}

bool EncodeStream(Compression method, const uint8_t* data, size_t length, std::vector<uint8_t>* stream) {
    stream->clear();
    stream->push_back(method == Compression::Bzip2 ? StreamBzip2 : StreamZlib);
    if (length == 0) return true;  // the method byte alone is an empty stream
    if (method == Compression::Bzip2) return EncodeBzip2(data, length, stream);
    return EncodeZlib(method == Compression::None ? 0 : 9, data, length, stream);
}

bool DecodeStreamChunks(const uint8_t* stream, size_t length, size_t limit, const ChunkSink& sink,
                        std::string* error) {
    if (length == 0) {
        *error = "stream has no method byte";
        return false;
    }
    if (stream[0] != StreamZlib && stream[0] != StreamBzip2) {
        *error = "unknown method " + std::to_string(stream[0]);
        return false;
    }
    if (length == 1) return true;  // the method byte alone: empty
    if (stream[0] == StreamZlib) return DecodeZlib(stream + 1, length - 1, limit, sink, error);
    return DecodeBzip2(stream + 1, length - 1, limit, sink, error);
}

bool DecodeStream(const uint8_t* stream, size_t length, size_t limit, std::vector<uint8_t>* out,
                  std::string* error) {
    out->clear();
    // Room for what the stream can deliver (deflate packs at most 1032 bytes into one), never for
    // a stated size alone: a small stream claiming gigabytes costs what it unpacks to.
    out->reserve(std::min<size_t>(limit, length * 1032));
    return DecodeStreamChunks(
        stream, length, limit,
        [out](const uint8_t* chunk, size_t size) { out->insert(out->end(), chunk, chunk + size); }, error);
}
