// Native counterpart of decode_bench.exe, and the generator of their input.
//   decode_bench_native generate DIR [MiB]   writes DIR/zlib.stream, DIR/bzip2.stream, DIR/expected.txt
//   decode_bench_native decode DIR           decodes both into DIR/native.out with the host's
//                                            zlib and libbz2, 8 KB in / 32 KB out, RotSum as it goes
// Prints one line per stream: RESULT <method> <bytes> <seconds> <MB/s> <rotsum>.
#include <bzlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

#include "bench/decode/bench_data.h"
#include "format/install_data.h"

namespace {

// Reads take 8 KB of compressed input, and each decoder call writes at most 32 KB of output.
const size_t kInputChunk = 8192;
const size_t kOutputChunk = 32768;

// True only when every byte is written and the close succeeds; the file is closed even after a
// short write.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

// The input is mib << 20 bytes: the default of 64 gives 67108864. Each stream file is one method
// byte followed by the compressed body; Decode skips that byte with fgetc.
int Generate(const std::string& dir, size_t mib) {
    std::vector<uint8_t> data = MixedBenchData(mib << 20);
    // compressBound is the worst case, so level 9 cannot run short; zsize then becomes the real
    // length and the vector is trimmed to it.
    uLongf zsize = compressBound(uLong(data.size()));
    std::vector<uint8_t> zlib(1 + zsize);
    zlib[0] = StreamZlib;
    if (compress2(zlib.data() + 1, &zsize, data.data(), uLong(data.size()), 9) != Z_OK) return 1;
    zlib.resize(1 + zsize);

    // The output room is the input plus 1% plus 600 bytes: 64 MiB gives 67108864 + 671088 + 600.
    // bsize becomes the real length on success.
    unsigned int bsize = unsigned(data.size() + data.size() / 100 + 600);
    std::vector<uint8_t> bzip2(1 + bsize);
    bzip2[0] = StreamBzip2;
    if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(bzip2.data() + 1), &bsize,
                                 reinterpret_cast<char*>(data.data()), unsigned(data.size()), 9, 0,
                                 0) != BZ_OK)
        return 1;
    bzip2.resize(1 + bsize);

    // The size and RotSum of the uncompressed data, in the same form as the RESULT lines print
    // them.
    char expected[64];
    snprintf(expected, sizeof expected, "%zu %08x\n", data.size(), RotSumUpdate(0, data.data(), data.size()));
    if (!WriteFile(dir + "/zlib.stream", zlib) || !WriteFile(dir + "/bzip2.stream", bzip2) ||
        !WriteFile(dir + "/expected.txt", std::vector<uint8_t>(expected, expected + strlen(expected))))
        return 1;
    printf("generated %zu bytes: zlib stream %zu bytes, bzip2 stream %zu bytes\n", data.size(), zlib.size(),
           bzip2.size());
    return 0;
}

// Every decoded byte passes through here in stream order, so count and checksum cover exactly what
// was written. The checksum chains from 0, as Generate's does.
struct Output {
    FILE* file;
    uint64_t count;
    uint32_t checksum;
    bool Write(const uint8_t* data, size_t size) {
        count += size;
        checksum = RotSumUpdate(checksum, data, size);
        return fwrite(data, 1, size, file) == size;
    }
};

// New input is read only once the previous chunk is used up. An empty read ends the loop while
// code is still Z_OK, so a truncated stream returns false. Output is passed on even when inflate
// reports an error. Only Z_STREAM_END counts as success.
bool Inflate(FILE* in, Output* out) {
    z_stream zs = {};
    if (inflateInit(&zs) != Z_OK) return false;
    std::vector<uint8_t> input(kInputChunk), output(kOutputChunk);
    int code = Z_OK;
    while (code == Z_OK) {
        if (zs.avail_in == 0) {
            zs.avail_in = unsigned(fread(input.data(), 1, input.size(), in));
            zs.next_in = input.data();
            if (zs.avail_in == 0) break;
        }
        zs.next_out = output.data();
        zs.avail_out = unsigned(output.size());
        code = inflate(&zs, Z_NO_FLUSH);
        if (!out->Write(output.data(), output.size() - zs.avail_out)) code = Z_ERRNO;
    }
    inflateEnd(&zs);
    return code == Z_STREAM_END;
}

// Same shape as Inflate. Init with small = 0 and verbosity 0; success only on BZ_STREAM_END.
bool Bunzip2(FILE* in, Output* out) {
    bz_stream bs = {};
    if (BZ2_bzDecompressInit(&bs, 0, 0) != BZ_OK) return false;
    std::vector<uint8_t> input(kInputChunk), output(kOutputChunk);
    int code = BZ_OK;
    while (code == BZ_OK) {
        if (bs.avail_in == 0) {
            bs.avail_in = unsigned(fread(input.data(), 1, input.size(), in));
            bs.next_in = reinterpret_cast<char*>(input.data());
            if (bs.avail_in == 0) break;
        }
        bs.next_out = reinterpret_cast<char*>(output.data());
        bs.avail_out = unsigned(output.size());
        code = BZ2_bzDecompress(&bs);
        if (!out->Write(output.data(), output.size() - bs.avail_out)) code = BZ_IO_ERROR;
    }
    BZ2_bzDecompressEnd(&bs);
    return code == BZ_STREAM_END;
}

// Both streams decode into the same native.out, which "wb" truncates for each method. The timing
// covers decoding and closing the output, not the opening of the files.
int Decode(const std::string& dir) {
    int status = 0;
    for (const char* method : {"zlib", "bzip2"}) {
        FILE* in = fopen((dir + "/" + method + ".stream").c_str(), "rb");
        FILE* file = fopen((dir + "/native.out").c_str(), "wb");
        // fgetc consumes the method byte, and an empty stream file is reported like one that
        // failed to open.
        if (!in || !file || fgetc(in) == EOF) {
            fprintf(stderr, "cannot open the %s stream or the output in %s\n", method, dir.c_str());
            return 1;
        }
        Output out = {file, 0, 0};
        auto start = std::chrono::steady_clock::now();
        bool ok = strcmp(method, "zlib") == 0 ? Inflate(in, &out) : Bunzip2(in, &out);
        ok = fclose(file) == 0 && ok;  // the data is handed to the system, as the engine's is
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fclose(in);
        if (!ok) {
            fprintf(stderr, "%s: decoding failed\n", method);
            status = 1;
        }
        // MB/s is decimal: 67108864 bytes in 0.5 s prints 134.2.
        printf("RESULT %s %llu %.3f %.1f %08x\n", method, static_cast<unsigned long long>(out.count), seconds,
               out.count / 1e6 / seconds, out.checksum);
    }
    // A failed stream still prints its line; status is 1 when either one fails.
    remove((dir + "/native.out").c_str());
    return status;
}

}  // namespace

// A MiB argument that atoi cannot read gives 0, and so an empty input.
int main(int argc, char** argv) {
    if (argc >= 3 && strcmp(argv[1], "generate") == 0)
        return Generate(argv[2], argc > 3 ? size_t(atoi(argv[3])) : 64);
    if (argc >= 3 && strcmp(argv[1], "decode") == 0) return Decode(argv[2]);
    fprintf(stderr, "usage: decode_bench_native generate DIR [MiB] | decode DIR\n");
    return 2;
}
