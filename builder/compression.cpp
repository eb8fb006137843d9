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

}  // namespace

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
