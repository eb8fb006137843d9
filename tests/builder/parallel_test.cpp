// Compression on several threads: streams coded in pieces decode to the data with the libraries'
// own decoders, and a setup is the same byte for byte whatever the number of threads.
#include "builder/compression.h"
#include "builder/setup_reader.h"
#include "builder_fixture.h"

namespace {

// Text-like bytes: numbered lines of a few words.
std::string Text(size_t count) {
    static const char* const words[] = {"alpha", "beta",   "gamma", "delta",
                                        "setup", "folder", "file",  "entry"};
    std::string text;
    for (uint32_t n = 0; text.size() < count; ++n)
        text += std::to_string(n * 7919 % 100003) + " " + words[n % 8] + " " + words[n * 3 % 7] + "\r\n";
    text.resize(count);
    return text;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(StreamPiecesTest, PiecesJoinIntoOneStreamThatDecodes) {
    // Short runs of 1 to 6 equal bytes and now and then one of 255 to 300: the bzip2 encoder counts
    // its block size after shortening runs of 4 and more.
    std::string runs;
    for (size_t n = 1, k = 0; runs.size() < 2500000; n = n % 6 + 1, ++k)
        runs.append(k % 97 == 0 ? 255 + k % 46 : n, char('a' + k % 5));
    struct Case {
        const char* what;
        Compression method;
        std::string data;
        size_t pieces;     // at least
        uint8_t streamed;  // method byte of the result
    } cases[] = {
        {"zlib text", Compression::Zlib, Text(3 * kZlibPieceSize + 5), 4, StreamZlib},
        {"zlib, exactly two pieces", Compression::Zlib, Text(2 * kZlibPieceSize), 2, StreamZlib},
        {"zlib noise", Compression::Zlib, NoiseBytes(2 * kZlibPieceSize + 1, 1), 3, StreamZlib},
        {"zlib small", Compression::Zlib, Text(1000), 1, StreamZlib},
        {"bzip2 text", Compression::Bzip2, Text(2000000), 3, StreamBzip2},
        {"bzip2 runs", Compression::Bzip2, runs, 2, StreamBzip2},
        {"bzip2 one byte repeated", Compression::Bzip2, std::string(5000000, 'x'), 1, StreamBzip2},
        {"bzip2 text then noise", Compression::Bzip2, Text(1500000) + NoiseBytes(200000, 2), 2, StreamBzip2},
        // A stream larger than the data: stored plainly, as zlib level 0.
        {"bzip2 noise, one piece", Compression::Bzip2, NoiseBytes(300000, 3), 1, StreamZlib},
        {"bzip2 noise, pieces", Compression::Bzip2, NoiseBytes(1000000, 4), 2, StreamZlib},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data = Bytes(c.data);
        std::vector<size_t> starts = StreamPieceStarts(c.method, data.data(), data.size());
        EXPECT_GE(starts.size(), c.pieces) << c.what;
        std::vector<StreamPiece> pieces(starts.size());
        // Coded in reverse order, as a thread might finish them: the result must not care.
        for (size_t k = starts.size(); k-- > 0;)
            ASSERT_TRUE(EncodePiece(c.method, data.data(), data.size(), starts, k, &pieces[k])) << c.what;
        std::vector<uint8_t> stream;
        ASSERT_TRUE(JoinPieces(c.method, data.data(), data.size(), &pieces, &stream)) << c.what;
        ASSERT_FALSE(stream.empty());
        EXPECT_EQ(stream[0], c.streamed) << c.what;
        std::vector<uint8_t> out;
        std::string error;
        ASSERT_TRUE(DecodeStream(stream.data(), stream.size(), data.size(), &out, &error))
            << c.what << ": " << error;
        EXPECT_TRUE(out == data) << c.what;
        if (c.streamed == StreamZlib && c.method == Compression::Zlib) {
            // Cut into pieces, a zlib stream stays as small as in one go, give or take a little.
            std::vector<uint8_t> whole;
            ASSERT_TRUE(EncodeStream(c.method, data.data(), data.size(), &whole));
            EXPECT_LE(stream.size(), whole.size() + whole.size() / 500 + 16 * starts.size()) << c.what;
        }
    }
}

TEST_F(BuilderTest, TheSetupIsTheSameWhateverTheNumberOfThreads) {
    for (int i = 0; i < 60; ++i)
        Write("files/f" + std::to_string(i) + ".txt",
              i % 7 == 3 ? NoiseBytes(5000 + i, i) : Text(100 + i * 997));
    Write("files/same.txt", Text(100));                             // equal to f0.txt: stored once
    Write("files/big.txt", Text(1300000) + NoiseBytes(200000, 9));  // in pieces
    Write("old.bin", Text(300000));
    Write("new.bin", Text(250000) + "changed" + Text(50000));
    const std::string languages = "[[language]]\n[[language]]\ncompression = \"zlib\"\n";
    const std::string files =
        "[[file]]\nsource = \"files\"\n"
        "[[file]]\nsource = \"old.bin\"\ndestination = \"app.bin\"\nlanguages = [0]\n"
        "[[file]]\nsource = \"new.bin\"\ndestination = \"app.bin\"\nlanguages = [1]\ndelta = \"always\"\n";
    struct Case {
        const char* what;
        std::string project;
        size_t volumes;
    } cases[] = {
        {"delta", "[setup]\ncompression = \"bzip2\"\n" + languages + files, 0},
        {"data volumes", "[setup]\ncompression = \"bzip2\"\nvolume_size = \"300KB\"\n" + languages + files,
         2},
    };
    for (const Case& c : cases) {
        Write("project.toml", c.project);
        std::vector<std::vector<uint8_t>> first;
        // The option's spellings, and two threads twice.
        for (std::vector<std::string> jobs :
             std::vector<std::vector<std::string>>{{"-j", "1"}, {"-j2"}, {"--jobs=2"}, {"--jobs", "5"}}) {
            for (int v = 1; v < 10; ++v) std::filesystem::remove(Path("setup.D0" + std::to_string(v)));
            std::vector<std::string> args = {"build", Path("project.toml"), "-o", Path("setup.exe")};
            args.insert(args.end(), jobs.begin(), jobs.end());
            CommandResult result = Run(args);
            ASSERT_EQ(result.code, 0) << result.err;
            if (c.volumes == 0) EXPECT_NE(result.out.find("1 delta"), std::string::npos) << result.out;
            std::vector<std::vector<uint8_t>> built = {ReadBytes("setup.exe")};
            for (int v = 1; std::filesystem::exists(Path("setup.D0" + std::to_string(v))); ++v)
                built.push_back(ReadBytes("setup.D0" + std::to_string(v)));
            if (first.empty()) {
                first = built;
                EXPECT_GE(first.size(), 1 + c.volumes) << c.what;
                CommandResult verify = Run({"inspect", Path("setup.exe"), "--verify"});
                EXPECT_EQ(verify.code, 0) << c.what << verify.out << verify.err;
                continue;
            }
            ASSERT_EQ(built.size(), first.size()) << c.what << ", " << jobs.back();
            for (size_t f = 0; f < built.size(); ++f)
                EXPECT_TRUE(built[f] == first[f]) << c.what << ", " << jobs.back() << ", file " << f;
        }
    }
}

}  // namespace
