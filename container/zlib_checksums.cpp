// Small checksums for zlib's inflate, linked in place of zlib's own.
//
// inflate refers to crc32() for the gzip wrapper only; the engine reads zlib streams, never gzip,
// so that checksum is never on a hot path. zlib's table-driven version brings some 8 KB of tables
// into the image for nothing; the bitwise one below computes the same values.
//
// adler32() runs over every byte a zlib stream produces. zlib's own is unrolled sixteen times
// (some 1.9 KB); this one takes four bytes a round and reduces once per 5,552 bytes, as zlib's
// does, which keeps the sums within 32 bits.
#include <stdint.h>

extern "C" unsigned long crc32(unsigned long crc, const unsigned char* bytes, unsigned int length) {
    if (!bytes) return 0;
    uint32_t sum = ~uint32_t(crc);
    while (length--) {
        sum ^= *bytes++;
        for (int bit = 0; bit < 8; ++bit) sum = (sum >> 1) ^ (0xEDB88320u & (0u - (sum & 1)));
    }
    return ~sum;
}

extern "C" __attribute__((optimize("O2"))) unsigned long adler32(unsigned long adler,
                                                                 const unsigned char* bytes,
                                                                 unsigned int length) {
    const uint32_t kBase = 65521;  // the largest prime below 65536
    const unsigned kMost = 5552;   // bytes before b could pass 2^32 - 1
    if (!bytes) return 1;
    uint32_t a = uint32_t(adler) & 0xFFFF, b = uint32_t(adler) >> 16;
    while (length) {
        unsigned run = length < kMost ? length : kMost;
        length -= run;
        for (; run >= 4; run -= 4, bytes += 4) {
            a += bytes[0];
            b += a;
            a += bytes[1];
            b += a;
            a += bytes[2];
            b += a;
            a += bytes[3];
            b += a;
        }
        for (; run; --run) {
            a += *bytes++;
            b += a;
        }
        a %= kBase;
        b %= kBase;
    }
    return (b << 16) | a;
}
