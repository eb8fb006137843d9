// Writes setup files for the loader tests: a stand-in program image, the magic, DataBlocks
// (stored or compressed) and the area record, in any order and with any defect a test wants.
#pragma once

#include <stdint.h>

#include "format/install_data.h"
#include "tests/engine/test_support.h"

class ContainerWriter {
public:
    Bytes bytes;

    // The magic starts at file offset `magicAt`; the bytes before it stand for the program image.
    explicit ContainerWriter(uint32_t magicAt = kMagicSearchStart) : bytes(magicAt, 0x90) {
        Append(&bytes, Magic());
    }

    static Bytes Magic() {
        Bytes magic(kInstallDataMagicSize);
        GetInstallDataMagic(magic.data());
        return magic;
    }

    ContainerWriter& Header(uint16_t id, uint16_t flags, uint32_t length) {
        AppendU16(&bytes, id);
        AppendU16(&bytes, flags);
        AppendU32(&bytes, length);
        return *this;
    }

    ContainerWriter& Raw(const Bytes& raw) {
        Append(&bytes, raw);
        return *this;
    }

    // A block whose payload is stored as it is.
    ContainerWriter& Block(uint16_t id, const Bytes& payload) {
        Header(id, 0, uint32_t(payload.size()));
        return Raw(payload);
    }

    // A compressed block: the unpacked size (`payload`'s size unless given), then the stream.
    ContainerWriter& Packed(uint16_t id, const Bytes& payload, uint8_t method = StreamZlib) {
        return PackedAs(id, payload, uint32_t(payload.size()), method);
    }

    ContainerWriter& PackedAs(uint16_t id, const Bytes& payload, uint32_t unpackedSize,
                              uint8_t method = StreamZlib) {
        Bytes stream = method == StreamBzip2 ? Bzip2Stream(payload) : ZlibStream(payload);
        return PackedStream(id, stream, unpackedSize);
    }

    // A compressed block around a stream given byte for byte.
    ContainerWriter& PackedStream(uint16_t id, const Bytes& stream, uint32_t unpackedSize) {
        Header(id, BlockCompressed, uint32_t(4 + stream.size()));
        AppendU32(&bytes, unpackedSize);
        return Raw(stream);
    }

    // The area record, its size field and `areaSize` bytes of FileDataArea.
    ContainerWriter& Area(uint32_t areaSize) {
        AreaRecordOnly(areaSize);
        bytes.resize(bytes.size() + areaSize, 0x5A);
        return *this;
    }

    // The area record and its size field without the area (a copy for after the restart).
    ContainerWriter& AreaRecordOnly(uint32_t areaSize) {
        Header(BlockAreaRecord, 0, areaSize);
        AppendU32(&bytes, areaSize);
        return *this;
    }

    // File offset where the FileDataArea starts once the area record is written next.
    uint32_t NextAreaStart() const { return uint32_t(bytes.size() + 8 + 4); }
};
