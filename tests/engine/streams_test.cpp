// Stream decoding into files and memory, ReadData across data volumes and its message pump.
#include "container/streams.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "container/data_stream.h"
#include "container/decode_ahead.h"
#include "container/block_loader.h"
#include "base/files.h"
#include "container/hooks.h"
#include "container/stream_parts.h"
#include "format/install_data.h"
#include "base/run_failure.h"
#include "base/run_state.h"
#include "wizard/sequencer/sequencer.h"
#include "tests/engine/test_support.h"

namespace {

const uint32_t kUnchanged = 0x5EED;  // Failure.lastStreamError before each decoding

struct FileOutcome {
    int result;
    uint32_t count;
    uint32_t checksum;
    Bytes output;
};

struct MemoryOutcome {
    int result;
    Bytes buffer;  // what was decoded
};

std::string NextName(const char* stem) {
    static int serial = 0;
    char name[64];
    wsprintfA(name, "%s%d.bin", stem, ++serial);
    return ScratchPath(name);
}

class Streams : public testing::Test {
protected:
    void SetUp() override { Failure.lastStreamError = kUnchanged; }

    // Decodes `input` (written to a file, the stream at its start) into a new file.
    static FileOutcome ToFile(const Bytes& input, uint32_t storedLength, uint32_t limit = 0xFFFFFFFFu) {
        std::string inPath = NextName("in"), outPath = NextName("out");
        EXPECT_TRUE(WriteBytes(inPath, input));
        HANDLE in = FileOpenRead(inPath.c_str());
        HANDLE out = FileCreate(outPath.c_str());
        FileOutcome o = {-1, 0xDEAD, 0xBEEF, {}};  // counter and checksum must be reset
        o.result = DecompressToFile(out, &in, storedLength, limit, &o.count, &o.checksum);
        FileClose(&in);
        FileClose(&out);
        o.output = ReadBytes(outPath);
        return o;
    }

    static MemoryOutcome ToMemory(const Bytes& input, uint32_t limit, uint32_t storedLength) {
        std::string inPath = NextName("in");
        EXPECT_TRUE(WriteBytes(inPath, input));
        HANDLE in = FileOpenRead(inPath.c_str());
        MemoryOutcome o = {-1, {}};
        uint8_t* buffer = reinterpret_cast<uint8_t*>(1);
        uint32_t produced = 0xDEAD;
        o.result = DecompressToMemory(&buffer, &in, limit, storedLength, &produced);
        FileClose(&in);
        if (o.result == StreamOk) {
            EXPECT_LE(produced, limit);
            o.buffer.assign(buffer, buffer + produced);
            EXPECT_EQ(buffer[produced], 0) << "the zero after the output";
            BufferFree(&buffer);
        } else {
            EXPECT_EQ(buffer, nullptr) << "nothing is left behind";
        }
        return o;
    }
};

Bytes Cut(Bytes stream, size_t keep) {
    stream.resize(keep);
    return stream;
}

Bytes WithByte(Bytes stream, size_t at, uint8_t value) {
    stream[at] = value;
    return stream;
}

Bytes Padded(Bytes stream, size_t padding) {
    stream.resize(stream.size() + padding, 0x33);
    return stream;
}

uint32_t Len(const Bytes& b) { return uint32_t(b.size()); }

TEST_F(Streams, ThreeLettersGiveTheirChecksum) {
    for (const Bytes& stream : {ZlibStream(Text("abc")), Bzip2Stream(Text("abc"))}) {
        SCOPED_TRACE(int(stream[0]));
        FileOutcome o = ToFile(stream, Len(stream));
        EXPECT_EQ(o.result, StreamOk);
        EXPECT_EQ(o.count, 3u);
        EXPECT_EQ(o.checksum, 0x2ABu);
        EXPECT_EQ(o.output, Text("abc"));
    }
}

TEST_F(Streams, EmptyStreamWritesNothing) {
    // Stored length 1 is the method byte alone; the method is not even looked at.
    for (uint8_t method : {1, 2, 9}) {
        SCOPED_TRACE(int(method));
        FileOutcome o = ToFile(Bytes{method}, 1);
        EXPECT_EQ(o.result, StreamOk);
        EXPECT_EQ(o.count, 0u);
        EXPECT_EQ(o.checksum, 0u);
        EXPECT_TRUE(o.output.empty());
        EXPECT_EQ(Failure.lastStreamError, kUnchanged);
    }
}

TEST_F(Streams, FileDecodingResults) {
    const Bytes data = MixedData(20000, 1);
    const Bytes zlib = ZlibStream(data), bzip2 = Bzip2Stream(data);
    struct Case {
        const char* name;
        Bytes input;
        uint32_t storedLength;
        int result;
        uint32_t error;  // Failure.lastStreamError afterwards
    };
    const Case cases[] = {
        {"zlib", zlib, Len(zlib), StreamOk, kUnchanged},
        {"bzip2", bzip2, Len(bzip2), StreamOk, kUnchanged},
        {"method 0", WithByte(zlib, 0, 0), Len(zlib), StreamInvalid, kUnchanged},
        {"method 3", WithByte(zlib, 0, 3), Len(zlib), StreamInvalid, kUnchanged},
        {"no method byte", Bytes(), 10, StreamInvalid, kUnchanged},
        {"zlib cut short", Cut(zlib, zlib.size() / 2), Len(zlib) / 2, StreamInvalid, 0x11FB},
        {"zlib without its last byte", Cut(zlib, zlib.size() - 1), Len(zlib) - 1, StreamInvalid, 0x11FB},
        {"zlib with a bad header", WithByte(zlib, 1, 0x00), Len(zlib), StreamInvalid, 0x11FD},
        {"bzip2 cut short", Cut(bzip2, bzip2.size() / 2), Len(bzip2) / 2, StreamInvalid, kUnchanged},
        {"bzip2 without its last byte", Cut(bzip2, bzip2.size() - 1), Len(bzip2) - 1, StreamInvalid,
         kUnchanged},
        {"bzip2 with a bad signature", WithByte(bzip2, 1, 'X'), Len(bzip2), StreamInvalid, 0x21FB},
        {"stored length beyond the file", zlib, Len(zlib) + 100, StreamReadFailed, kUnchanged},
        // Length unknown: the file's size limits the data; the stream ends before the file does.
        {"zlib, stored length 0", Padded(zlib, 9000), 0, StreamOk, kUnchanged},
        {"bzip2, stored length 0", Padded(bzip2, 9000), 0, StreamOk, kUnchanged},
        // ... and a stream that ends exactly with its file decodes too.
        {"zlib, stored length 0, to the end of the file", zlib, 0, StreamOk, kUnchanged},
        {"bzip2, stored length 0, to the end of the file", bzip2, 0, StreamOk, kUnchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Failure.lastStreamError = kUnchanged;
        FileOutcome o = ToFile(c.input, c.storedLength);
        EXPECT_EQ(o.result, c.result);
        EXPECT_EQ(Failure.lastStreamError, c.error) << std::hex << Failure.lastStreamError;
        if (c.result == StreamOk) EXPECT_EQ(o.output, data);
        // Whatever was written is counted.
        EXPECT_EQ(o.count, o.output.size());
        EXPECT_EQ(o.checksum, RotSumUpdate(0, o.output.data(), o.output.size()));
    }
}

TEST_F(Streams, MultiBlockFileIsCountedAndSummed) {
    const Bytes data = MixedData(300 * 1024 + 17, 2);  // many 32 KB output blocks
    for (const Bytes& stream : {ZlibStream(data), Bzip2Stream(data)}) {
        SCOPED_TRACE(int(stream[0]));
        FileOutcome o = ToFile(stream, Len(stream));
        ASSERT_EQ(o.result, StreamOk);
        EXPECT_EQ(o.count, data.size());
        EXPECT_EQ(o.checksum, RotSumUpdate(0, data.data(), data.size()));
        EXPECT_TRUE(o.output == data);
    }
}

TEST_F(Streams, FileOutputStopsAtItsLimit) {
    // Whatever a stream holds, no more than the limit reaches the file; a longer stream leaves
    // the counter at limit + 1, so that it never passes for a stream of the limit's length.
    const Bytes data = MixedData(100 * 1024 + 5, 12);
    const Bytes zeros(64u << 20, 0);  // 64 MB in a few kilobytes of stream
    struct Case {
        const char* name;
        const Bytes* content;
        uint32_t limit;
    };
    const uint32_t n = Len(data);
    const Case cases[] = {
        {"limit exact", &data, n},
        {"limit above", &data, n + 1000},
        {"one byte too many", &data, n - 1},
        {"inside an output block", &data, 40000},
        {"limit 0", &data, 0},
        {"64 MB of zeros", &zeros, 100},
    };
    for (const Case& c : cases) {
        for (uint8_t method : {StreamZlib, StreamBzip2}) {
            SCOPED_TRACE(std::string(c.name) + (method == StreamZlib ? ", zlib" : ", bzip2"));
            Bytes stream = method == StreamZlib ? ZlibStream(*c.content) : Bzip2Stream(*c.content);
            FileOutcome o = ToFile(stream, Len(stream), c.limit);
            EXPECT_EQ(o.result, StreamOk);
            uint32_t kept = c.limit < Len(*c.content) ? c.limit : Len(*c.content);
            ASSERT_EQ(o.output.size(), kept);
            EXPECT_TRUE(std::equal(o.output.begin(), o.output.end(), c.content->begin()));
            EXPECT_EQ(o.count, kept < Len(*c.content) ? c.limit + 1 : kept);
            EXPECT_EQ(o.checksum, RotSumUpdate(0, o.output.data(), o.output.size()));
        }
    }
}

TEST_F(Streams, OutputThatCannotBeWritten) {
    const Bytes data = MixedData(5000, 3);
    for (const Bytes& stream : {ZlibStream(data), Bzip2Stream(data)}) {
        SCOPED_TRACE(int(stream[0]));
        std::string inPath = NextName("in"), outPath = NextName("readonly");
        ASSERT_TRUE(WriteBytes(inPath, stream));
        ASSERT_TRUE(WriteBytes(outPath, Bytes()));
        HANDLE in = FileOpenRead(inPath.c_str());
        HANDLE out = FileOpenRead(outPath.c_str());  // open, but not for writing
        uint32_t count = 0, checksum = 0;
        EXPECT_EQ(DecompressToFile(out, &in, Len(stream), Len(data), &count, &checksum), StreamWriteFailed);
        EXPECT_EQ(count, 0u);
        FileClose(&in);
        FileClose(&out);
    }
}

TEST_F(Streams, InputThatCannotBeRead) {
    // A handle without read access: not even the method byte can be read. (Data that cannot be
    // read after the method byte is the "stored length beyond the file" case above and a
    // missing data volume below.)
    std::string inPath = NextName("in");
    Bytes stream = ZlibStream(MixedData(5000, 4));
    ASSERT_TRUE(WriteBytes(inPath, stream));
    HANDLE in =
        CreateFileA(inPath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(in, INVALID_HANDLE_VALUE);
    HANDLE out = FileCreate(NextName("out").c_str());
    uint32_t count = 0, checksum = 0;
    EXPECT_EQ(DecompressToFile(out, &in, Len(stream), 5000, &count, &checksum), StreamInvalid);
    uint8_t* buffer = nullptr;
    uint32_t produced = 0;
    EXPECT_EQ(DecompressToMemory(&buffer, &in, 100, Len(stream), &produced), StreamInvalid);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(Failure.lastStreamError, kUnchanged);
    FileClose(&in);
    FileClose(&out);
}

TEST_F(Streams, MemoryDecodingResults) {
    const Bytes small = MixedData(3000, 5), large = MixedData(200 * 1024, 6);
    const Bytes zlib = ZlibStream(small), bzip2 = Bzip2Stream(small);
    const Bytes zlibLarge = ZlibStream(large), bzip2Large = Bzip2Stream(large);
    const uint32_t n = Len(small);
    const Bytes empty;
    struct Case {
        const char* name;
        Bytes input;
        uint32_t limit;
        uint32_t storedLength;
        int result;
        uint32_t errorOperation;  // high byte of Failure.lastStreamError, 0 = unchanged
        const Bytes* expected;    // the buffer's content on success
    };
    const Case cases[] = {
        {"zlib, limit exact", zlib, n, Len(zlib), StreamOk, 0, &small},
        {"bzip2, limit exact", bzip2, n, Len(bzip2), StreamOk, 0, &small},
        {"zlib, large, limit exact", zlibLarge, Len(large), Len(zlibLarge), StreamOk, 0, &large},
        {"bzip2, large, limit exact", bzip2Large, Len(large), Len(bzip2Large), StreamOk, 0, &large},
        {"zlib, limit one byte short", zlib, n - 1, Len(zlib), StreamInvalid, OpZlibToMemory, nullptr},
        {"bzip2, limit one byte short", bzip2, n - 1, Len(bzip2), StreamInvalid, 0, nullptr},
        {"zlib, large, limit short", zlibLarge, Len(large) / 2, Len(zlibLarge), StreamInvalid, OpZlibToMemory,
         nullptr},
        {"bzip2, large, limit short", bzip2Large, Len(large) / 2, Len(bzip2Large), StreamInvalid, 0, nullptr},
        {"zlib cut short", Cut(zlib, zlib.size() / 2), n, Len(zlib) / 2, StreamInvalid, OpZlibToMemory,
         nullptr},
        {"bzip2 cut short", Cut(bzip2, bzip2.size() / 2), n, Len(bzip2) / 2, StreamInvalid, 0, nullptr},
        {"bzip2 with a bad signature", WithByte(bzip2, 1, 'X'), n, Len(bzip2), StreamInvalid, OpBzip2ToMemory,
         nullptr},
        {"method 3", WithByte(zlib, 0, 3), n, Len(zlib), StreamInvalid, 0, nullptr},
        {"stored length beyond the file", zlib, n, Len(zlib) + 100, StreamReadFailed, 0, nullptr},
        {"zlib, stored length 0", Padded(zlib, 9000), n, 0, StreamOk, 0, &small},
        // A limit is not a size: far above what the stream delivers, it allocates nothing of its
        // own and the output is what the stream gives.
        {"zlib, limit of 2 GB", zlib, 0x7FFFFFF0u, Len(zlib), StreamOk, 0, &small},
        {"bzip2, limit of 2 GB", bzip2, 0x7FFFFFF0u, Len(bzip2), StreamOk, 0, &small},
        {"zlib, large, limit of 2 GB", zlibLarge, 0x7FFFFFF0u, Len(zlibLarge), StreamOk, 0, &large},
        {"zlib, limit 0, empty output", ZlibStream({}), 0, Len(ZlibStream({})), StreamOk, 0, &empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Failure.lastStreamError = kUnchanged;
        MemoryOutcome o = ToMemory(c.input, c.limit, c.storedLength);
        EXPECT_EQ(o.result, c.result);
        if (c.errorOperation)
            EXPECT_EQ(Failure.lastStreamError >> 8, c.errorOperation) << std::hex << Failure.lastStreamError;
        else
            EXPECT_EQ(Failure.lastStreamError, kUnchanged) << std::hex << Failure.lastStreamError;
        if (c.expected) EXPECT_TRUE(o.buffer == *c.expected);
    }
}

TEST_F(Streams, TruncatedZlibInMemoryRecordsBufError) {
    Bytes zlib = ZlibStream(MixedData(3000, 7));
    MemoryOutcome o = ToMemory(Cut(zlib, 100), 3000, 100);
    EXPECT_EQ(o.result, StreamInvalid);
    EXPECT_EQ(Failure.lastStreamError, 0x31FBu);
}

// --- ReadData's message pump ----------------------------------------------------------------

bool MessageWaiting() {
    MSG msg;
    return PeekMessageA(&msg, nullptr, WM_APP, WM_APP, PM_NOREMOVE) != 0;
}

TEST(ReadData, PumpsMessagesAboutOncePer4096Bytes) {
    std::string path = ScratchPath("pump.bin");
    ASSERT_TRUE(WriteBytes(path, MixedData(20000, 8)));
    HANDLE file = FileOpenRead(path.c_str());
    Bytes buffer(20000);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    // The wizard's keep-alive, as it sets it when it starts.
    RunHooks saved = Hooks;
    Hooks.keepAlive = [] {
        PumpMessages(false);
        return true;
    };

    // The countdown starts at 0: the first read passes waiting messages on and restarts it.
    ResetReadDataCountdown();
    PostThreadMessageA(GetCurrentThreadId(), WM_APP, 0, 0);
    ASSERT_TRUE(MessageWaiting());
    EXPECT_EQ(ReadData(&file, buffer.data(), 10000), 0);
    EXPECT_FALSE(MessageWaiting());
    EXPECT_EQ(ReadDataCountdown(), 4096);

    // Small reads only count down.
    PostThreadMessageA(GetCurrentThreadId(), WM_APP, 0, 0);
    EXPECT_EQ(ReadData(&file, buffer.data(), 4000), 0);
    EXPECT_EQ(ReadDataCountdown(), 96);
    EXPECT_TRUE(MessageWaiting());
    EXPECT_EQ(ReadData(&file, buffer.data(), 96), 0);  // reaches 0: pump
    EXPECT_FALSE(MessageWaiting());
    EXPECT_EQ(ReadDataCountdown(), 4096);

    // Once the user has stopped the run, reads fail, so the decoder returns before the data
    // stream is closed.
    RunCancelled = true;
    EXPECT_EQ(ReadData(&file, buffer.data(), 10), 1);
    RunCancelled = false;

    // A failed read counts the bytes requested all the same.
    EXPECT_EQ(ReadData(&file, buffer.data(), 10000), 1);  // only 5,894 bytes are left
    EXPECT_EQ(ReadDataCountdown(), 4096);
    FileClose(&file);
    Hooks = saved;
}

// --- Data volumes ---------------------------------------------------------------------------

// Lays out a FileDataArea holding `stream` over volume files: the carrying file (a 64-byte
// image, its part of the area) and setup.D01, setup.D02, ... `parts` gives how many stream bytes
// each volume holds; the last volume holds the rest. In the carrying file the stream is the last
// thing of its part, preceded by 100 bytes of other streams.
struct VolumeSet {
    std::string setupPath;
    uint32_t streamOffset;  // file position of the stream in the carrying file
    uint32_t bytesLeft;     // bytes of the carrying file's part from there on
    uint32_t areaSize;
};

VolumeSet WriteVolumes(const char* folder, const Bytes& stream, const std::vector<uint32_t>& parts) {
    std::string dir = ScratchPath(folder);
    CreateDirectoryA(dir.c_str(), nullptr);
    VolumeSet set;
    set.setupPath = dir + "\\setup.exe";
    const uint32_t imageSize = 64, before = 100;
    size_t at = 0;
    for (size_t v = 0; v <= parts.size(); ++v) {
        size_t take = v < parts.size() ? parts[v] : stream.size() - at;
        Bytes piece(stream.begin() + at, stream.begin() + at + take);
        at += take;
        Bytes file;
        if (v == 0) {
            file.assign(imageSize, 0xEE);
            AppendU32(&file, uint32_t(before + take));  // the area size field of the carrying file
            file.resize(file.size() + before, 0x11);
            set.streamOffset = uint32_t(file.size());
            set.bytesLeft = uint32_t(take);
            set.areaSize = uint32_t(before + take);
        } else {
            AppendU32(&file, uint32_t(take));
        }
        Append(&file, piece);
        std::string path = set.setupPath;
        if (v > 0) {
            char ext[16];
            wsprintfA(ext, ".D%2.2d", int(v));
            path = dir + "\\setup" + ext;
        }
        EXPECT_TRUE(WriteBytes(path, file));
    }
    return set;
}

class DataVolumes : public testing::Test {
protected:
    void TearDown() override {
        FileClose(&DataStream.handle);
        DataStream = DataStreamState{INVALID_HANDLE_VALUE, 0, 0, 0, 0};
    }

    // Positions the data stream at the stream in the carrying file, as SeekData would, and
    // decodes it into a file.
    FileOutcome Decode(const VolumeSet& set, uint32_t storedLength) {
        lstrcpynA(::Run.dataPath, set.setupPath.c_str(), kPathSize);
        InitDataStream(set.areaSize);
        DataStream.handle = FileOpenRead(::Run.dataPath);
        EXPECT_NE(DataStream.handle, INVALID_HANDLE_VALUE);
        FileSeek(DataStream.handle, set.streamOffset, FILE_BEGIN);
        DataStream.bytesLeft = set.bytesLeft;

        std::string outPath = NextName("volume-out");
        HANDLE out = FileCreate(outPath.c_str());
        HANDLE input = DataStream.handle;
        FileOutcome o = {-1, 0, 0, {}};
        o.result = DecompressToFile(out, &input, storedLength, 0xFFFFFFFFu, &o.count, &o.checksum);
        EXPECT_EQ(input, DataStream.handle);  // the handle follows the volumes
        FileClose(&out);
        o.output = ReadBytes(outPath);
        return o;
    }
};

TEST_F(DataVolumes, StreamSplitAcrossVolumesDecodesToTheSameBytes) {
    const Bytes data = MixedData(100 * 1024, 9);
    struct Case {
        const char* folder;
        Bytes stream;
        std::vector<uint32_t> parts;
        uint32_t lastVolume;
    };
    const Bytes zlib = ZlibStream(data), bzip2 = Bzip2Stream(data);
    const Case cases[] = {
        {"zlib-10", zlib, {10}, 1},  // 10 bytes before the end of the carrying file
        {"bzip2-10", bzip2, {10}, 1},
        {"zlib-method-only", zlib, {1}, 1},     // the method byte alone in the carrying file
        {"zlib-at-boundary", zlib, {0}, 1},     // the stream starts in setup.D01
        {"zlib-three", zlib, {5000, 9000}, 2},  // across setup.D01 into setup.D02
        {"bzip2-three", bzip2, {100, 8192}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        VolumeSet set = WriteVolumes(c.folder, c.stream, c.parts);
        FileOutcome o = Decode(set, Len(c.stream));
        EXPECT_EQ(o.result, StreamOk);
        EXPECT_TRUE(o.output == data);
        EXPECT_EQ(o.checksum, RotSumUpdate(0, data.data(), data.size()));
        EXPECT_EQ(DataStream.volumeNumber, c.lastVolume);
        char expectedName[16];
        wsprintfA(expectedName, "setup.D%2.2d", int(c.lastVolume));
        std::string dataPath = ::Run.dataPath;
        EXPECT_EQ(dataPath.substr(dataPath.rfind('\\') + 1), expectedName);
        TearDown();
    }
}

TEST_F(DataVolumes, MissingOrBrokenVolumeIsAReadFailure) {
    const Bytes stream = ZlibStream(MixedData(50 * 1024, 10));
    {
        SCOPED_TRACE("missing setup.D01");
        VolumeSet set = WriteVolumes("missing", stream, {3000});
        std::string d01 = ScratchPath("missing\\setup.D01");
        ASSERT_TRUE(DeleteFileA(d01.c_str()));
        EXPECT_EQ(Decode(set, Len(stream)).result, StreamReadFailed);
        EXPECT_EQ(DataStream.handle, INVALID_HANDLE_VALUE);
        TearDown();
    }
    {
        SCOPED_TRACE("setup.D01 too short for its size field");
        VolumeSet set = WriteVolumes("short", stream, {3000});
        ASSERT_TRUE(WriteBytes(ScratchPath("short\\setup.D01"), Bytes{1, 2}));
        EXPECT_EQ(Decode(set, Len(stream)).result, StreamReadFailed);
        TearDown();
    }
    {
        SCOPED_TRACE("setup.D01 holds less than the stream needs");
        VolumeSet set = WriteVolumes("truncated", stream, {3000});
        Bytes d01 = ReadBytes(ScratchPath("truncated\\setup.D01"));
        d01.resize(d01.size() - 100);
        uint32_t size = uint32_t(d01.size() - 4);
        memcpy(d01.data(), &size, 4);
        ASSERT_TRUE(WriteBytes(ScratchPath("truncated\\setup.D01"), d01));
        EXPECT_EQ(Decode(set, Len(stream)).result, StreamReadFailed);
    }
}

}  // namespace

// --- Helper threads -------------------------------------------------------------------------

namespace {

// Decodes on one processor (the run's thread alone) or on all of them (helped by other threads
// for large streams); the outcomes must not differ.
class HelperThreads : public Streams {
protected:
    void SetUp() override {
        Streams::SetUp();
        savedNT_ = ::Run.isNT;
        ::Run.isNT = true;
        DWORD_PTR process;
        ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &all_));
    }
    void TearDown() override {
        SetProcessAffinityMask(GetCurrentProcess(), all_);
        ::Run.isNT = savedNT_;
    }

    struct Decoded {
        FileOutcome file;
        uint32_t error;   // Failure.lastStreamError afterwards
        uint32_t helped;  // blocks decoded by helpers
    };

    Decoded Decode(bool allProcessors, const Bytes& input, uint32_t storedLength, uint32_t limit) {
        EXPECT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), allProcessors ? all_ : 1));
        Failure.lastStreamError = kUnchanged;
        uint32_t before = HelpedBlocks;
        Decoded d = {ToFile(input, storedLength, limit), 0, 0};
        d.error = Failure.lastStreamError;
        d.helped = HelpedBlocks - before;
        return d;
    }

    // The outcome on all processors, checked against the one on a single processor.
    Decoded DecodeBothWays(const Bytes& input, uint32_t storedLength, uint32_t limit = 0xFFFFFFFFu) {
        Decoded one = Decode(false, input, storedLength, limit);
        EXPECT_EQ(one.helped, 0u);
        Decoded all = Decode(true, input, storedLength, limit);
        EXPECT_EQ(all.file.result, one.file.result);
        EXPECT_EQ(all.error, one.error) << std::hex << all.error << " against " << one.error;
        if (all.file.result == StreamOk) {
            EXPECT_EQ(all.file.count, one.file.count);
            EXPECT_EQ(all.file.checksum, one.file.checksum);
            EXPECT_TRUE(all.file.output == one.file.output);
        }
        return all;
    }

    bool savedNT_ = false;
    DWORD_PTR all_ = 1;
};

Bytes Changed(Bytes stream, size_t at) {
    stream[at] ^= 0x55;
    return stream;
}

TEST_F(HelperThreads, ProcessorsAreCountedFromTheAffinity) {
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), 1));
    EXPECT_EQ(DecodeHelpers(), 0);
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), all_));
    int processors = 0;
    for (DWORD_PTR m = all_; m; m &= m - 1) ++processors;
    EXPECT_EQ(DecodeHelpers(), processors > 1 ? (processors < 8 ? processors : 8) : 0);
    ::Run.isNT = false;  // Windows 9x: never
    EXPECT_EQ(DecodeHelpers(), 0);
}

TEST_F(HelperThreads, Bzip2BlocksGiveTheSameOutcome) {
    if (DecodeHelpers() == 0) GTEST_SKIP() << "one processor";
    // Blocks of 100,000 bytes: about twenty of them. Long runs of zeros decode to more than a
    // helper keeps and are decoded on the run's thread.
    const Bytes data = MixedData(2 << 20, 21);
    Bytes zeros = MixedData(500000, 22);
    zeros.resize(zeros.size() + (6 << 20), 0);
    Append(&zeros, MixedData(500000, 23));
    const Bytes stream = Bzip2Stream(data, 1), zeroStream = Bzip2Stream(zeros, 1);
    const uint32_t n = Len(stream);
    ASSERT_GE(n, 262144u);
    ASSERT_GE(Len(zeroStream), 262144u);
    struct Case {
        const char* name;
        Bytes input;
        uint32_t storedLength;
        uint32_t limit;
        const Bytes* intact;  // the output, when the stream is intact and within the limit
    };
    const Case cases[] = {
        {"intact", stream, n, 0xFFFFFFFFu, &data},
        {"limit exact", stream, n, Len(data), &data},
        {"stored length 0, padding after the stream", Padded(stream, 5000), 0, 0xFFFFFFFFu, &data},
        {"limit inside a block", stream, n, Len(data) / 3 + 7, nullptr},
        {"a byte of a middle block changed", Changed(stream, n / 2), n, 0xFFFFFFFFu, nullptr},
        {"a byte of the first block changed", Changed(stream, 40), n, 0xFFFFFFFFu, nullptr},
        {"a byte of the last block changed", Changed(stream, n - 100), n, 0xFFFFFFFFu, nullptr},
        {"the stream's CRC changed", Changed(stream, n - 2), n, 0xFFFFFFFFu, nullptr},
        {"a damaged block after the limit", Changed(stream, n - 100), n, Len(data) / 3, nullptr},
        {"the level changed to 2", WithByte(stream, 4, '2'), n, 0xFFFFFFFFu, nullptr},
        {"the signature changed", WithByte(stream, 1, 'X'), n, 0xFFFFFFFFu, nullptr},
        {"cut in the middle", Cut(stream, n / 2), n / 2, 0xFFFFFFFFu, nullptr},
        {"cut in the end marker", Cut(stream, n - 6), n - 6, 0xFFFFFFFFu, nullptr},
        {"stored length beyond the file", stream, n + 100, 0xFFFFFFFFu, nullptr},
        {"runs of zeros", zeroStream, Len(zeroStream), 0xFFFFFFFFu, &zeros},
        {"runs of zeros, limit inside them", zeroStream, Len(zeroStream), 3 << 20, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = DecodeBothWays(c.input, c.storedLength, c.limit);
        if (c.intact) {
            EXPECT_EQ(d.file.result, StreamOk);
            EXPECT_TRUE(d.file.output == *c.intact);
            EXPECT_GT(d.helped, 5u) << "the blocks were decoded by helpers";
        }
    }
}

TEST_F(HelperThreads, ZlibWrittenByAHelperGivesTheSameOutcome) {
    if (DecodeHelpers() == 0) GTEST_SKIP() << "one processor";
    const Bytes data = MixedData(3 << 20, 24);
    const Bytes stream = ZlibStream(data);
    const uint32_t n = Len(stream);
    ASSERT_GE(n, 262144u);
    struct Case {
        const char* name;
        Bytes input;
        uint32_t storedLength, limit;
    };
    const Case cases[] = {
        {"intact", stream, n, 0xFFFFFFFFu},
        {"limit inside a buffer", stream, n, Len(data) / 2 + 3},
        {"limit at a buffer's end", stream, n, 131072 * 5},
        {"a byte changed", Changed(stream, n / 2), n, 0xFFFFFFFFu},
        {"cut in the middle", Cut(stream, n / 2), n / 2, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = DecodeBothWays(c.input, c.storedLength, c.limit);
        if (c.limit > Len(data) && c.input == stream) EXPECT_TRUE(d.file.output == data);
    }
}

TEST_F(HelperThreads, OutputThatCannotBeWritten) {
    if (DecodeHelpers() == 0) GTEST_SKIP() << "one processor";
    const Bytes data = MixedData(2 << 20, 25);
    for (const Bytes& stream : {ZlibStream(data), Bzip2Stream(data, 1)}) {
        SCOPED_TRACE(int(stream[0]));
        std::string inPath = NextName("in"), outPath = NextName("readonly");
        ASSERT_TRUE(WriteBytes(inPath, stream));
        ASSERT_TRUE(WriteBytes(outPath, Bytes()));
        HANDLE in = FileOpenRead(inPath.c_str());
        HANDLE out = FileOpenRead(outPath.c_str());
        uint32_t count = 1, checksum = 0;
        EXPECT_EQ(DecompressToFile(out, &in, Len(stream), Len(data), &count, &checksum), StreamWriteFailed);
        EXPECT_EQ(count, 0u);
        FileClose(&in);
        FileClose(&out);
    }
}

TEST_F(HelperThreads, DataStreamIsReadAgainFromTheStreamsStart) {
    if (DecodeHelpers() == 0) GTEST_SKIP() << "one processor";
    // A stream in the setup file is decoded with helpers, and read again from its start when it is
    // damaged; one that continues in setup.D01 is decoded on one thread.
    const Bytes data = MixedData(2 << 20, 27);
    const Bytes stream = Bzip2Stream(data, 1);
    const uint32_t n = Len(stream);
    struct Case {
        const char* folder;
        Bytes stream;
        uint32_t inCarryingFile;
    };
    const Case cases[] = {
        {"helped-intact", stream, n},
        {"helped-damaged", Changed(stream, n / 2), n},
        {"spanning-intact", stream, n / 2},
        {"spanning-damaged", Changed(stream, n / 2 + 100), n / 2},
    };
    struct Outcome {
        int result;
        uint32_t error, volume, bytesLeft;
        Bytes output;
    };
    auto decode = [&](const Case& c, bool allProcessors) {
        EXPECT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), allProcessors ? all_ : 1));
        VolumeSet set = WriteVolumes(c.folder, c.stream, {c.inCarryingFile});
        lstrcpynA(::Run.dataPath, set.setupPath.c_str(), kPathSize);
        InitDataStream(set.areaSize);
        DataStream.handle = FileOpenRead(::Run.dataPath);
        FileSeek(DataStream.handle, set.streamOffset, FILE_BEGIN);
        DataStream.bytesLeft = set.bytesLeft;
        std::string outPath = NextName("volume-out");
        HANDLE out = FileCreate(outPath.c_str());
        HANDLE input = DataStream.handle;
        uint32_t count = 0, sum = 0;
        Failure.lastStreamError = kUnchanged;
        Outcome o = {DecompressToFile(out, &input, n, 0xFFFFFFFFu, &count, &sum),
                     Failure.lastStreamError,
                     DataStream.volumeNumber,
                     DataStream.bytesLeft,
                     {}};
        FileClose(&out);
        FileClose(&DataStream.handle);
        DataStream = DataStreamState{INVALID_HANDLE_VALUE, 0, 0, 0, 0};
        o.output = ReadBytes(outPath);
        return o;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        uint32_t before = HelpedBlocks;
        Outcome one = decode(c, false), all = decode(c, true);
        EXPECT_EQ(all.result, one.result);
        EXPECT_EQ(all.error, one.error) << std::hex << all.error;
        // Where the data stream stands afterwards: the next stream is sought from there.
        EXPECT_EQ(all.volume, one.volume);
        EXPECT_EQ(all.bytesLeft, one.bytesLeft);
        if (c.stream == stream) {
            EXPECT_EQ(all.result, StreamOk);
            EXPECT_TRUE(all.output == data);
            EXPECT_EQ(HelpedBlocks - before > 0, c.inCarryingFile == n) << "helpers only within one file";
        }
    }
}

// A cancel while the helpers decode: the stream ends as a failed read, as it does on one thread.
int keepAliveCalls = 0;
bool CancelOnTheTenthCall() {
    if (++keepAliveCalls == 10) RunCancelled = true;
    return true;
}

TEST_F(HelperThreads, CancelEndsTheStreamAsAFailedRead) {
    if (DecodeHelpers() == 0) GTEST_SKIP() << "one processor";
    const Bytes data = MixedData(2 << 20, 26);
    RunHooks saved = Hooks;
    Hooks.keepAlive = CancelOnTheTenthCall;
    for (const Bytes& stream : {ZlibStream(data), Bzip2Stream(data, 1)}) {
        for (bool allProcessors : {false, true}) {
            SCOPED_TRACE(std::string(stream[0] == StreamZlib ? "zlib" : "bzip2") +
                         (allProcessors ? ", all processors" : ", one processor"));
            keepAliveCalls = 0;
            ResetReadDataCountdown();
            Decoded d = Decode(allProcessors, stream, Len(stream), 0xFFFFFFFFu);
            EXPECT_EQ(d.file.result, StreamReadFailed);
            EXPECT_LT(d.file.count, Len(data));
            EXPECT_EQ(d.error, kUnchanged);
            RunCancelled = false;
        }
    }
    Hooks = saved;
}

// --- Streams decoded ahead -------------------------------------------------------------------

// Small streams of a setup file's data, decoded by helpers before the run asks for them.
class DecodedAhead : public HelperThreads {
protected:
    struct Stored {
        uint32_t offset, stored, length;
    };

    // Writes a setup file (a 64-byte image, the area size, the area) whose data holds `streams`
    // one after the other, and opens it as the data stream.
    std::vector<Stored> OpenData(const char* name, const std::vector<std::pair<Bytes, uint32_t>>& streams) {
        Bytes area;
        std::vector<Stored> placed;
        for (const auto& s : streams) {
            placed.push_back({Len(area), Len(s.first), s.second});
            Append(&area, s.first);
        }
        Bytes file(64, 0xEE);
        AppendU32(&file, Len(area));
        Append(&file, area);
        std::string path = ScratchPath(name);
        EXPECT_TRUE(WriteBytes(path, file));
        lstrcpynA(::Run.dataPath, path.c_str(), kPathSize);
        Data.areaSizePos = 64;
        Data.areaStart = 68;
        InitDataStream(Len(area));
        DataStream.handle = FileOpenRead(path.c_str());
        FileSeek(DataStream.handle, 68, FILE_BEGIN);
        return placed;
    }

    void TearDown() override {
        CloseDataStream();
        DataStream = DataStreamState{INVALID_HANDLE_VALUE, 0, 0, 0, 0};
        HelperThreads::TearDown();
    }

    // Writes the stream decoded ahead into a new file.
    FileOutcome Take(const Stored& s) {
        std::string path = NextName("ahead");
        HANDLE out = FileCreate(path.c_str());
        FileOutcome o = {-2, 0xDEAD, 0xBEEF, {}};
        o.result = WriteDecodedAhead(s.offset, s.length, out, &o.count, &o.checksum);
        FileClose(&out);
        o.output = ReadBytes(path);
        return o;
    }
};

TEST_F(DecodedAhead, OnlyIntactStreamsAreTaken) {
    if (DecodeHelpers() == 0) GTEST_SKIP() << "one processor";
    const Bytes data = MixedData(40000, 31);
    const uint32_t n = Len(data);
    const Bytes zlib = ZlibStream(data), bzip2 = Bzip2Stream(data);
    struct Case {
        const char* name;
        Bytes stream;
        uint32_t length;  // what the entry says the file holds
        int queued;       // DecodeAhead's answer
        bool taken;       // an intact decoding of `data` is written
    };
    const Case cases[] = {
        {"zlib", zlib, n, AheadQueued, true},
        {"bzip2", bzip2, n, AheadQueued, true},
        {"zlib, a byte changed", Changed(zlib, Len(zlib) / 2), n, AheadQueued, false},
        {"bzip2, the stream's CRC changed", Changed(bzip2, Len(bzip2) - 2), n, AheadQueued, false},
        {"bzip2, cut", Cut(bzip2, Len(bzip2) - 20), n, AheadQueued, false},
        {"shorter than the entry says", zlib, n + 1, AheadQueued, false},
        {"longer than the entry says", bzip2, n - 1, AheadQueued, false},
        {"unknown method", WithByte(zlib, 0, 3), n, AheadQueued, false},
        {"an empty file", ZlibStream(Bytes()), 0, AheadNotTaken, false},
        {"stored in 256 KiB or more", ZlibStream(MixedData(900000, 32)), 900000, AheadNotTaken, false},
        {"decodes to more than 1 MiB", ZlibStream(Bytes(1100000, 7)), 1100000, AheadNotTaken, false},
    };
    std::vector<std::pair<Bytes, uint32_t>> streams;
    for (const Case& c : cases) streams.push_back({c.stream, c.length});
    std::vector<Stored> stored = OpenData("ahead-cases.exe", streams);
    for (size_t i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(DecodeAhead(stored[i].offset, stored[i].stored, stored[i].length), cases[i].queued);
    }
    Failure.lastStreamError = kUnchanged;
    for (size_t i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        uint32_t before = StreamsDecodedAhead;
        FileOutcome o = Take(stored[i]);
        if (cases[i].taken) {
            EXPECT_EQ(o.result, StreamOk);
            EXPECT_TRUE(o.output == data);
            EXPECT_EQ(o.count, n);
            EXPECT_EQ(o.checksum, RotSumUpdate(0, data.data(), data.size()));
            EXPECT_EQ(StreamsDecodedAhead, before + 1);
        } else {
            // Left to the run's own decoding: nothing written, counts untouched.
            EXPECT_EQ(o.result, -1);
            EXPECT_TRUE(o.output.empty());
            EXPECT_EQ(o.count, 0xDEADu);
        }
    }
    EXPECT_EQ(Failure.lastStreamError, kUnchanged) << "helpers leave the run's error alone";
}

TEST_F(DecodedAhead, TheRunPassingAStreamDropsIt) {
    if (DecodeHelpers() == 0) GTEST_SKIP() << "one processor";
    std::vector<Bytes> datas;
    std::vector<std::pair<Bytes, uint32_t>> streams;
    for (uint32_t i = 0; i < 20; ++i) {
        datas.push_back(MixedData(20000 + i, 40 + i));
        streams.push_back({i % 2 ? Bzip2Stream(datas.back()) : ZlibStream(datas.back()), 20000 + i});
    }
    std::vector<Stored> stored = OpenData("ahead-drop.exe", streams);
    // Sixteen wait at most; then the queue is full until the run takes one.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(DecodeAhead(stored[i].offset, stored[i].stored, stored[i].length), AheadQueued);
    EXPECT_EQ(DecodeAhead(stored[16].offset, stored[16].stored, stored[16].length), AheadFull);
    // The run skips the first three (files it does not write): taking the fourth drops them.
    FileOutcome fourth = Take(stored[3]);
    EXPECT_EQ(fourth.result, StreamOk);
    EXPECT_TRUE(fourth.output == datas[3]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Take(stored[i]).result, -1);
    EXPECT_EQ(DecodeAhead(stored[16].offset, stored[16].stored, stored[16].length), AheadQueued);
    // Asked for with another length (a base read for a delta, say): not the same decoding.
    EXPECT_EQ(
        WriteDecodedAhead(stored[4].offset, stored[4].length + 1, INVALID_HANDLE_VALUE, nullptr, nullptr),
        -1);
    EXPECT_EQ(Take(stored[4]).result, StreamOk);

    // The data stream's reads ahead leave it where SeekData can go on from: the run's own
    // decoding of a stream not taken gives its bytes.
    ASSERT_EQ(SeekData(stored[18].offset), 0);
    std::string path = NextName("own");
    HANDLE out = FileCreate(path.c_str());
    HANDLE input = DataStream.handle;
    uint32_t count = 0, sum = 0;
    EXPECT_EQ(DecompressToFile(out, &input, stored[18].stored, stored[18].length, &count, &sum), StreamOk);
    FileClose(&out);
    EXPECT_TRUE(ReadBytes(path) == datas[18]);
    EXPECT_EQ(DataStream.bytesLeft, DataStream.volumeSize - stored[18].offset - stored[18].stored);

    // A write that fails is a write failure.
    std::string readOnly = NextName("readonly");
    ASSERT_TRUE(WriteBytes(readOnly, Bytes()));
    HANDLE cannotWrite = FileOpenRead(readOnly.c_str());
    uint32_t written = 1;
    EXPECT_EQ(WriteDecodedAhead(stored[5].offset, stored[5].length, cannotWrite, &written, nullptr),
              StreamWriteFailed);
    EXPECT_EQ(written, 0u);
    FileClose(&cannotWrite);
}

TEST_F(DecodedAhead, OnlyStreamsOfTheOpenVolumeOnSeveralProcessors) {
    const Bytes data = MixedData(30000, 50);
    const Bytes stream = ZlibStream(data);
    if (DecodeHelpers() > 0) {
        // The stream starts in setup.D01, which is not open yet.
        VolumeSet set = WriteVolumes("ahead-volume", stream, {0});
        lstrcpynA(::Run.dataPath, set.setupPath.c_str(), kPathSize);
        Data.areaSizePos = 64;
        InitDataStream(set.areaSize);
        DataStream.handle = FileOpenRead(::Run.dataPath);
        EXPECT_EQ(DecodeAhead(100, Len(stream), Len(data)), AheadNotTaken);
        EXPECT_EQ(DataStream.volumeNumber, 0u);
        CloseDataStream();
    }
    // One processor: no helpers for the whole run.
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), 1));
    std::vector<Stored> stored = OpenData("ahead-one.exe", {{stream, Len(data)}});
    EXPECT_EQ(DecodeAhead(stored[0].offset, stored[0].stored, stored[0].length), AheadOff);
    EXPECT_EQ(Take(stored[0]).result, -1);
}

}  // namespace
