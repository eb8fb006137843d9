#include "format/delta_codec.h"

namespace {

// The command section as a cursor; every read is bounded by its end.
struct Commands {
    const uint8_t* next;
    const uint8_t* end;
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
    if (d >= 0xC0) {
        if (!in->Take(2, &rest, true)) return false;
        uint32_t v = ((d & 0x3F) << 16) | rest;
        int64_t value;
        if (v == kDeltaOffsetEscape) {
            if (!in->Take(4, &rest, true)) return false;
            value = int32_t(rest);
        } else {
            value = (v & 0x200000) ? int64_t(v) - 0x400000 : int64_t(v);
        }
        *offset = value >= 0 ? value + kDeltaFarBias : value - kDeltaFarBias;
    } else if (d >= 0x80) {
        *offset = (d & 0x20) ? int64_t(d & 0x3F) - 64 : int64_t(d & 0x3F);
    } else {
        if (!in->Take(1, &rest, false)) return false;
        uint32_t v = (d << 8) | rest;
        int64_t value = (v & 0x4000) ? int64_t(v) - 0x8000 : int64_t(v);
        *offset = value >= 0 ? value + kDeltaNearBias : value - kDeltaNearBias;
    }
    return true;
}

}  // namespace

int ApplyDeltaCommands(const uint8_t* commands, uint32_t commandLength, const uint8_t* literals,
                       uint32_t literalLength, uint32_t baseLength, uint32_t outputLimit, const DeltaIo* io) {
    Commands in = {commands, commands + commandLength};
    uint32_t literalUsed = 0, written = 0;
    int64_t basePosition = 0;
    // Writes what fits under the limit; false (with *result set) when the output must stop.
    auto emit = [&](const uint8_t* data, uint32_t count, int* result) {
        uint32_t room = outputLimit - written;
        uint32_t take = count < room ? count : room;
        if (take && !io->write(io->context, data, take)) {
            *result = DeltaWriteFailed;
            return false;
        }
        written += take;
        if (take == count) return true;
        *result = DeltaTooLong;
        return false;
    };
    while (in.next < in.end) {
        uint32_t b = *in.next++;
        uint32_t literalCount = 0, copyLength = 0;
        if (b >= 0xA0) {
            literalCount = (b >> 5) & 3;
            copyLength = (b & 0x1F) + 2;
        } else if (b >= 0x80) {
            literalCount = (b & 0x1F) + 1;
        } else if (b > 0) {
            copyLength = b + 1;
        } else {
            if (!in.Take(2, &copyLength, false)) return DeltaTruncated;
            copyLength += kDeltaLongCopyBias;
        }
        int64_t offset = 0;
        if (copyLength && !TakeOffset(&in, &offset)) return DeltaTruncated;
        int result = DeltaOk;
        if (literalCount) {
            if (literalLength - literalUsed < literalCount) return DeltaNoLiterals;
            if (!emit(literals + literalUsed, literalCount, &result)) return result;
            literalUsed += literalCount;
        }
        if (!copyLength) continue;
        int64_t start = basePosition + offset;
        if (start < 0 || start + copyLength > int64_t(baseLength)) return DeltaOutsideBase;
        basePosition = start + copyLength;
        uint32_t position = uint32_t(start);
        while (copyLength) {
            uint32_t piece = copyLength < io->copyBufferSize ? copyLength : io->copyBufferSize;
            if (!io->readBase(io->context, position, io->copyBuffer, piece)) return DeltaBaseReadFailed;
            if (!emit(io->copyBuffer, piece, &result)) return result;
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
    if (!field(out->flags & DeltaSectionLong, &out->length)) return false;
    out->stored = out->length;
    if (out->length && (out->flags & DeltaSectionCompressed) &&
        !field(out->flags & DeltaPackedLong, &out->stored))
        return false;
    out->header = at;
    return size - at >= out->stored;
}
