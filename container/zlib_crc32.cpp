// A small CRC-32 for zlib's inflate, linked in place of zlib's own.
//
// inflate refers to crc32() for the gzip wrapper only; the engine reads zlib streams, never gzip,
// so the checksum is never on a hot path. zlib's table-driven version brings some 8 KB of tables
// into the image for nothing; this bitwise one computes the same values.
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
