/*
 * Test helpers that give each process its own scratch folder, write and read whole files, build
 * repeatable test data, and wrap data in compressed streams. ScratchPath and RemoveScratchFolder
 * both go through ScratchFolder, which fixes the folder name for the process on first call. Each
 * stream builder puts a one-byte tag in front of the compressed data: 1 for zlib, 2 for bzip2. The
 * Append helpers write integers low byte first.
 */
#include "tests/engine/test_support.h"

#include <bzlib.h>
#include <stdio.h>
#include <zlib.h>

std::string ScratchFolder() {
    // Cached after the first call; the process id keeps parallel runs apart, and the trailing
    // backslash lets file names be appended directly.
    static std::string folder;
    if (folder.empty()) {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        char name[64];
        wsprintfA(name, "tovra-engine-%lu\\", GetCurrentProcessId());
        folder = std::string(temp) + name;
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    return folder;
}

namespace {

void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            // Skipping these entries keeps the walk from recursing into the folder itself or its
            // parent.
            if (name == "." || name == "..") continue;
            std::string path = folder + name;
            // Read-only entries would otherwise make DeleteFileA and RemoveDirectoryA fail.
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path + "\\");
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // Only succeeds once the loop above has emptied the folder.
    RemoveDirectoryA(folder.c_str());
}

}  // namespace

void RemoveScratchFolder() {
    // A test may have left the current directory inside the folder, which would keep it.
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // Moved to the temp folder first, since RemoveTree needs the scratch folder not to be the
    // current directory.
    SetCurrentDirectoryA(temp);
    RemoveTree(ScratchFolder());
}

std::string ScratchPath(const std::string& name) { return ScratchFolder() + name; }

bool WriteBytes(const std::string& path, const Bytes& bytes) {
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    // Empty input skips WriteFile and still leaves an empty file; a short write counts as failure.
    bool ok = bytes.empty() ||
              (WriteFile(file, bytes.data(), DWORD(bytes.size()), &done, nullptr) && done == bytes.size());
    CloseHandle(file);
    return ok;
}

Bytes ReadBytes(const std::string& path) {
    Bytes bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD done = 0;
    if (!bytes.empty()) ReadFile(file, bytes.data(), DWORD(bytes.size()), &done, nullptr);
    // Trimmed to what was actually read, so a failed read returns an empty buffer.
    bytes.resize(done);
    CloseHandle(file);
    return bytes;
}

Bytes MixedData(size_t size, uint32_t seed) {
    static const char kWords[][12] = {"setup ", "folder ", "install ", "data ", "\r\n", "version ", "0.1 "};
    Bytes data;
    data.reserve(size);
    // The +1 keeps seed 0 from starting at state 0, where xorshift would stay at 0.
    uint32_t state = seed * 2654435761u + 1;
    auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    while (data.size() < size) {
        // Half the chunks are words, a quarter repeated records and a quarter noise, mixing
        // compressible and incompressible stretches.
        uint32_t kind = next() % 8;
        if (kind < 4) {  // words
            for (int i = 0; i < 16; ++i) {
                const char* word = kWords[next() % 7];
                data.insert(data.end(), word, word + lstrlenA(word));
            }
        } else if (kind < 6) {  // a record repeated a few times
            uint8_t record[24];
            for (uint8_t& b : record) b = uint8_t(next());
            // Writes the 24-byte record between 2 and 7 times.
            for (uint32_t n = next() % 6 + 2; n > 0; --n)
                data.insert(data.end(), record, record + sizeof record);
        } else {  // noise
            for (uint32_t n = next() % 200 + 50; n > 0; --n) data.push_back(uint8_t(next()));
        }
    }
    // The last chunk usually overshoots, so the output is cut to size; equal size and seed give
    // equal bytes.
    data.resize(size);
    return data;
}

Bytes Text(const char* text) { return Bytes(text, text + lstrlenA(text)); }

Bytes ZlibStream(const Bytes& data) {
    uLongf size = compressBound(uLong(data.size()));
    Bytes stream(1 + size);
    stream[0] = 1;
    // Uses level 9; on failure an empty buffer is returned instead of a tagged stream.
    if (compress2(stream.data() + 1, &size, data.data(), uLong(data.size()), 9) != Z_OK) return Bytes();
    stream.resize(1 + size);
    return stream;
}

Bytes Bzip2Stream(const Bytes& data, int level) {
    // Room for the input plus 1% plus 600 bytes; for 1000 bytes that is 1610.
    unsigned int size = unsigned(data.size() + data.size() / 100 + 600);
    Bytes stream(1 + size);
    stream[0] = 2;
    Bytes input = data;  // the compressor takes a non-const source
    if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(stream.data() + 1), &size,
                                 reinterpret_cast<char*>(input.data()), unsigned(input.size()), level, 0,
                                 0) != BZ_OK)
        return Bytes();
    stream.resize(1 + size);
    return stream;
}

void Append(Bytes* head, const Bytes& tail) { head->insert(head->end(), tail.begin(), tail.end()); }

void AppendU32(Bytes* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes->push_back(uint8_t(value >> (8 * i)));
}

void AppendU16(Bytes* bytes, uint16_t value) {
    bytes->push_back(uint8_t(value));
    bytes->push_back(uint8_t(value >> 8));
}
