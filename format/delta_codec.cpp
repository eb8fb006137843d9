/*
 * Decodes delta data: a bounded cursor reads command bytes and their variable-length offsets, and
 * ApplyDeltaCommands interleaves literals with copies from the base, streaming all output through
 * the caller's DeltaIo. Each copy's offset is relative to where the previous copy ended, starting
 * at 0.
 */
#include "format/delta_codec.h"

namespace {

// The command section as a cursor; every read is bounded by its end.
struct Commands {
    const uint8_t* next;
    const uint8_t* end;
    // Reads `count` bytes as one value, big- or little-endian; on a short section it consumes
    // nothing and fails.
    bool Take(uint32_t count, uint32_t* value, bool bigEndian) {
        if (uint32_t(end - next) < count) return false;
        uint32_t v = 0;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t byte = next[i];
            v = bigEndian ? (v << 8) | byte : v | (byte << (8 * i));
        }
        next += count;
        *value = v;
        return true;
    }
};

// Decodes the offset that follows a copy; false when it runs past the section.
bool TakeOffset(Commands* in, int64_t* offset) {
    uint32_t d, rest;
    if (!in->Take(1, &d, false)) return false;
    int32_t value, bias;
    if (d >= 0xC0) {
        if (!in->Take(2, &rest, true)) return false;
        uint32_t v = ((d & 0x3F) << 16) | rest;
        // Shifting the 22 bits to the top and back sign-extends them: v = 0x3FFFFF gives -1.
        value = int32_t(v << 10) >> 10;  // 22-bit signed
        // The escape is checked on the raw bits; the 32-bit value that follows still gets the far
        // bias.
        if (v == kDeltaOffsetEscape) {
            if (!in->Take(4, &rest, true)) return false;
            value = int32_t(rest);
        }
        bias = kDeltaFarBias;
    } else if (d >= 0x80) {
        *offset = int32_t(d << 26) >> 26;  // 6-bit signed
        return true;
    } else {
        if (!in->Take(1, &rest, false)) return false;
        value = int32_t(((d << 8) | rest) << 17) >> 17;  // 15-bit signed
        bias = kDeltaNearBias;
    }
    *offset = value >= 0 ? int64_t(value) + bias : int64_t(value) - bias;
    return true;
}

// Hands output on, never past the limit: DeltaOk, DeltaTooLong or DeltaWriteFailed.
int Emit(const DeltaIo* io, uint32_t* written, uint32_t limit, const uint8_t* data, uint32_t count) {
    // `written` never passes `limit`, so `room` never wraps; a short emit writes exactly the room
    // and reports DeltaTooLong.
    uint32_t room = limit - *written;
    uint32_t take = count < room ? count : room;
    if (take && !io->write(io->context, data, take)) return DeltaWriteFailed;
    *written += take;
    return take == count ? DeltaOk : DeltaTooLong;
}

}  // namespace

int ApplyDeltaCommands(const uint8_t* commands, uint32_t commandLength, const uint8_t* literals,
                       uint32_t literalLength, uint32_t baseLength, uint32_t outputLimit, const DeltaIo* io) {
    Commands in = {commands, commands + commandLength};
    uint32_t literalUsed = 0, written = 0, basePosition = 0;
    while (in.next < in.end) {
        uint32_t b = *in.next++;
        uint32_t literalCount = 0, copyLength = 0;
        // For example, b = 0xC5 decodes as 2 literals followed by a copy of 7 bytes.
        if (b >= 0xA0) {
            literalCount = (b >> 5) & 3;
            copyLength = (b & 0x1F) + 2;
        } else if (b >= 0x80) {
            literalCount = (b & 0x1F) + 1;
        } else if (b > 0) {
            copyLength = b + 1;
        } else {
            // A little-endian u16, so these copies run from 0x81 to 0x10080 bytes.
            if (!in.Take(2, &copyLength, false)) return DeltaTruncated;
            copyLength += kDeltaLongCopyBias;
        }
        int64_t offset = 0;
        // The offset directly follows the command byte, so it is read before any literal is
        // emitted.
        if (copyLength && !TakeOffset(&in, &offset)) return DeltaTruncated;
        if (literalCount) {
            if (literalLength - literalUsed < literalCount) return DeltaNoLiterals;
            int result = Emit(io, &written, outputLimit, literals + literalUsed, literalCount);
            if (result) return result;
            literalUsed += literalCount;
        }
        if (!copyLength) continue;
        int64_t start = basePosition + offset;
        // 64-bit arithmetic keeps a large offset or length from wrapping past this check; a copy
        // may end exactly at baseLength.
        if (start < 0 || start + copyLength > int64_t(baseLength)) return DeltaOutsideBase;
        uint32_t position = uint32_t(start);
        basePosition = position + copyLength;
        while (copyLength) {
            uint32_t piece = copyLength < io->copyBufferSize ? copyLength : io->copyBufferSize;
            if (!io->readBase(io->context, position, io->copyBuffer, piece)) return DeltaBaseReadFailed;
            int result = Emit(io, &written, outputLimit, io->copyBuffer, piece);
            if (result) return result;
            position += piece;
            copyLength -= piece;
        }
    }
    return DeltaOk;
}

bool ParseDeltaSection(const uint8_t* data, size_t size, DeltaSectionHeader* out) {
    if (size < 1) return false;
    out->flags = data[0];
    uint32_t at = 1;
    auto field = [&](bool wide, uint32_t* value) {
        uint32_t width = wide ? 4 : 2;
        if (size - at < width) return false;
        *value = 0;
        for (uint32_t i = 0; i < width; ++i) *value |= uint32_t(data[at + i]) << (8 * i);
        at += width;
        return true;
    };
    // Fields are little-endian, u16 or u32 by flag; a zero length skips the packed length, so
    // `stored` stays 0.
    if (!field(out->flags & DeltaSectionLong, &out->length)) return false;
    out->stored = out->length;
    if (out->length && (out->flags & DeltaSectionCompressed) &&
        !field(out->flags & DeltaPackedLong, &out->stored))
        return false;
    out->header = at;
    // True only when every stored byte follows the header: flags 0 and length 5 give header 3 and
    // need size of at least 8.
    return size - at >= out->stored;
}
