// delta_bench OLD NEW: prints "<delta bytes> <milliseconds> <zlib stream bytes>" for the builder's
// encoding of NEW against OLD, after checking that the delta decodes back to NEW.
#include <stdio.h>

#include <chrono>

#include "builder/delta_encoder.h"
#include "builder/file_sources.h"

int main(int argc, char** argv) {
    std::vector<uint8_t> base, target;
    if (argc != 3 || !ReadWholeFile(argv[1], &base) || !ReadWholeFile(argv[2], &target)) {
        fprintf(stderr, "usage: delta_bench OLD NEW\n");
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    std::vector<uint8_t> delta = EncodeDelta(base, target, Compression::Zlib);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::vector<uint8_t> out, stream;
    std::string error;
    if (!DecodeDelta(delta.data(), delta.size(), base, uint32_t(target.size()), &out, &error) ||
        out != target) {
        fprintf(stderr, "the delta does not decode back: %s\n", error.c_str());
        return 1;
    }
    EncodeStream(Compression::Zlib, target.data(), target.size(), &stream);
    printf("%zu %.1f %zu\n", delta.size(), ms, stream.size());
    return 0;
}
