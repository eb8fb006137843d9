/*
 * Encodes a target file as a delta against a base, and decodes such deltas. EncodeDelta indexes
 * every four-byte window of the base in hash chains, scans the target greedily for the copy that
 * saves the most bytes, and hands copies and unmatched bytes to Writer, which fills a command
 * section and a literal section. PutSection stores each section, compressed when that is smaller.
 * DecodeDelta parses and decompresses both sections and replays them through ApplyDeltaCommands,
 * with callbacks that read the base and append to the output.
 */
#include "builder/delta_encoder.h"

#include <string.h>

#include "format/delta_codec.h"

namespace {

typedef std::vector<uint8_t> Bytes;

const int kHashBits = 18;
const int kChainDepth = 48;                             // candidates looked at per position
const uint32_t kMinMatch = 4;                           // hashed match length
const uint32_t kMaxCopy = 0xFFFF + kDeltaLongCopyBias;  // longest single copy: 65,664
const int64_t kLongest = 0x7FFFFFFF - kDeltaFarBias;    // longest offset the escape holds

// Hashes the four bytes at p into kHashBits bits; p must have four readable bytes.
uint32_t Hash(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return (v * 2654435761u) >> (32 - kHashBits);
}

// Bytes that an offset takes in the command section.
int OffsetCost(int64_t offset) {
    // Offsets count from the end of the previous copy. One byte holds -32..31, two bytes the next
    // band, three bytes 22 bits after the far bias; anything else, or a value equal to the escape,
    // takes the three-byte escape plus four bytes.
    if (offset >= -32 && offset <= 31) return 1;
    if (offset >= -16416 && offset <= 16415) return 2;
    int64_t v = offset >= 0 ? offset - kDeltaFarBias : offset + kDeltaFarBias;
    return (v >= -0x200000 && v <= 0x1FFFFF && v != kDeltaOffsetEscape) ? 3 : 7;
}

void PutOffset(Bytes* c, int64_t offset) {
    int cost = OffsetCost(offset);
    if (cost == 1) {
        // Low six bits of the offset in two's complement; offset 10 gives 0x8A, offset -1 gives
        // 0xBF.
        c->push_back(uint8_t(0x80 | (offset & 0x3F)));
    } else if (cost == 2) {
        // Fifteen bits, so the first byte stays below 0x80, apart from the one- and three-byte
        // forms.
        uint32_t v = uint32_t(offset >= 0 ? offset - kDeltaNearBias : offset + kDeltaNearBias) & 0x7FFF;
        c->insert(c->end(), {uint8_t(v >> 8), uint8_t(v)});
    } else {
        int64_t v = offset >= 0 ? offset - kDeltaFarBias : offset + kDeltaFarBias;
        // The three-byte form has 0xC0 in its top bits; in the seven-byte form it carries the
        // escape and the full 32-bit value follows, high byte first.
        uint32_t u = uint32_t(cost == 3 ? v : int64_t(kDeltaOffsetEscape)) & 0x3FFFFF;
        c->insert(c->end(), {uint8_t(0xC0 | (u >> 16)), uint8_t(u >> 8), uint8_t(u)});
        if (cost == 7) {
            uint32_t w = uint32_t(int32_t(v));
            c->insert(c->end(), {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)});
        }
    }
}

struct Writer {
    Bytes commands, literals;
    const uint8_t* target;
    size_t pending = 0;  // target position of the first literal not yet written
    // Base position just after the last copy; offsets are written relative to it.
    int64_t basePosition = 0;

    void Literals(size_t end) {
        while (pending < end) {
            // Runs of at most 32 literals, with command bytes 0x80..0x9F.
            size_t n = end - pending < 32 ? end - pending : 32;
            commands.push_back(uint8_t(0x80 + n - 1));
            literals.insert(literals.end(), target + pending, target + pending + n);
            pending += n;
        }
    }
    // The literals up to `at`, then a copy of `length` bytes from base position `from`.
    void Copy(size_t at, int64_t from, uint32_t length) {
        // Up to three pending literals can ride in the copy command itself when the copy is at
        // most 33 bytes; the others go out as full runs first. Example: 35 pending and a 10-byte
        // copy give keep 3, one 32-literal run, then command 0xE8.
        size_t keep = (at - pending) % 32;
        if (keep > 3 || length > 33) keep = 0;
        Literals(at - keep);
        while (length) {
            uint32_t piece = length < kMaxCopy ? length : kMaxCopy;
            // Keeps the final piece from being a single byte, which the one-byte form would write
            // as 0x00, the long-copy marker.
            if (length - piece == 1) --piece;
            if (keep) {
                commands.push_back(uint8_t(0x80 | (keep << 5) | (piece - 2)));
                literals.insert(literals.end(), target + pending, target + pending + keep);
                pending += keep;
                keep = 0;
            } else if (piece <= 128) {
                commands.push_back(uint8_t(piece - 1));
            } else {
                // Longer copies: 0x00, then the piece less the bias in two little-endian bytes;
                // kMaxCopy keeps that within 16 bits.
                uint32_t v = piece - kDeltaLongCopyBias;
                commands.insert(commands.end(), {0x00, uint8_t(v), uint8_t(v >> 8)});
            }
            PutOffset(&commands, from - basePosition);
            // A following copy that continues here gets offset 0, the cheapest.
            basePosition = from + piece;
            from += piece;
            length -= piece;
            pending += piece;
        }
    }
};

// A section, compressed when that is smaller.
void PutSection(Bytes* out, const Bytes& bytes, Compression method) {
    uint32_t length = uint32_t(bytes.size());
    Bytes stream;
    // Compressed only when the packed stream plus its own length field is smaller than the raw
    // bytes.
    bool packed = length && method != Compression::None &&
                  EncodeStream(method, bytes.data(), length, &stream) &&
                  stream.size() + (stream.size() > 0xFFFF ? 4 : 2) < length;
    uint8_t flags = (length > 0xFFFF ? DeltaSectionLong : 0);
    if (packed) flags |= DeltaSectionCompressed | (stream.size() > 0xFFFF ? DeltaPackedLong : 0);
    out->push_back(flags);
    auto number = [&](uint32_t v, bool wide) {
        // Little-endian, in four bytes when the long flag is set, else two.
        for (int i = 0; i < (wide ? 4 : 2); ++i) out->push_back(uint8_t(v >> (8 * i)));
    };
    number(length, flags & DeltaSectionLong);
    // An empty section is just the flags byte and a two-byte zero length.
    if (!length) return;
    if (packed) {
        number(uint32_t(stream.size()), flags & DeltaPackedLong);
        out->insert(out->end(), stream.begin(), stream.end());
    } else {
        out->insert(out->end(), bytes.begin(), bytes.end());
    }
}

}  // namespace

Bytes EncodeDelta(const Bytes& base, const Bytes& target, Compression method) {
    // Chains of earlier base positions with the same hash, newest first.
    std::vector<int32_t> head(size_t(1) << kHashBits, -1);
    // Indexed by base position; empty when the base is shorter than one hashed window.
    std::vector<int32_t> previous(base.size() >= kMinMatch ? base.size() : 0, -1);
    for (size_t p = 0; p + kMinMatch <= base.size(); ++p) {
        uint32_t h = Hash(&base[p]);
        // Each position links to the previous one with the same hash, so a chain runs from the
        // newest position backwards.
        previous[p] = head[h];
        head[h] = int32_t(p);
    }
    auto extent = [&](size_t from, size_t at) {
        size_t n = 0;
        while (from + n < base.size() && at + n < target.size() && base[from + n] == target[at + n]) ++n;
        return n;
    };

    Writer w;
    w.target = target.data();
    size_t at = 0;
    while (at < target.size()) {
        // The base right after the last copy is the likeliest match and the cheapest to name.
        int64_t best = -1;
        size_t bestLength = 0;
        int bestGain = 0;
        auto consider = [&](int64_t from) {
            size_t n = extent(size_t(from), at);
            int64_t offset = from - w.basePosition;
            if (n < 3 || offset > kLongest || offset < -kLongest) return;
            // Gain is the bytes covered less the offset bytes and one command byte, with n capped
            // so it fits an int. Example: four bytes at a one-byte offset gain 2 and are taken;
            // three bytes gain only 1.
            int gain = int(n > 1 << 20 ? 1 << 20 : n) - OffsetCost(offset) - 1;
            if (gain > bestGain) {
                best = from;
                bestLength = n;
                bestGain = gain;
            }
        };
        // Tried first, and because only a strictly larger gain replaces the best, it wins ties
        // against hash candidates.
        if (w.basePosition < int64_t(base.size())) consider(w.basePosition);
        if (at + kMinMatch <= target.size()) {
            int32_t from = head[Hash(&target[at])];
            for (int depth = 0; from >= 0 && depth < kChainDepth; ++depth, from = previous[from])
                consider(from);
        }
        // No worthwhile copy: the byte stays pending as a literal and the scan moves one position
        // on.
        if (best < 0 || bestGain < 2) {
            ++at;
            continue;
        }
        w.Copy(at, best, uint32_t(bestLength));
        at += bestLength;
    }
    // Flushes the trailing literals.
    w.Literals(target.size());

    Bytes out;
    PutSection(&out, w.commands, method);
    PutSection(&out, w.literals, method);
    return out;
}

namespace {

struct Memory {
    const Bytes* base;
    Bytes* out;
};

bool ReadBase(void* context, uint32_t position, uint8_t* out, uint32_t count) {
    const Memory* m = static_cast<const Memory*>(context);
    memcpy(out, m->base->data() + position, count);  // the decoder has checked the range
    return true;
}

bool Write(void* context, const uint8_t* data, uint32_t count) {
    static_cast<Memory*>(context)->out->insert(static_cast<Memory*>(context)->out->end(), data, data + count);
    return true;
}

}  // namespace

bool DecodeDelta(const uint8_t* data, size_t size, const Bytes& base, uint32_t limit, Bytes* out,
                 std::string* error) {
    Bytes sections[2];
    // The two sections follow each other; each header gives its header size, stored size and
    // decoded length.
    for (int k = 0; k < 2; ++k) {
        const char* name = k ? "literal section" : "command section";
        DeltaSectionHeader h;
        if (!ParseDeltaSection(data, size, &h)) {
            *error = std::string("the ") + name + " runs past the delta data";
            return false;
        }
        if (h.length && (h.flags & DeltaSectionCompressed)) {
            std::string why;
            // A compressed section must decode to exactly its declared length.
            if (!DecodeStream(data + h.header, h.stored, h.length, &sections[k], &why) ||
                sections[k].size() != h.length) {
                *error = std::string("the ") + name + " does not decode to its length" +
                         (why.empty() ? "" : ": " + why);
                return false;
            }
        } else {
            sections[k].assign(data + h.header, data + h.header + h.stored);
        }
        data += h.header + h.stored;
        size -= h.header + h.stored;
    }
    // Bytes after the literal section make the whole delta invalid.
    if (size) {
        *error = std::to_string(size) + " bytes follow the literal section";
        return false;
    }
    out->clear();
    Memory m = {&base, out};
    uint8_t copy[65536];
    DeltaIo io = {&m, ReadBase, Write, copy, sizeof copy};
    static const char* const kWhy[] = {"", "a command runs past the command section",
                                       "literal bytes run past the literal section",
                                       "a copy lies outside the base", "the output is longer than Length"};
    int result = ApplyDeltaCommands(sections[0].data(), uint32_t(sections[0].size()), sections[1].data(),
                                    uint32_t(sections[1].size()), uint32_t(base.size()), limit, &io);
    // Result codes 1..4 have messages of their own; any other failure gets a general one.
    if (result != DeltaOk) *error = result < 5 ? kWhy[result] : "the delta cannot be applied";
    return result == DeltaOk;
}
