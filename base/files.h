// File and buffer helpers used by the whole program.
#pragma once

#include <windows.h>
#include <stdint.h>

// Results of FileReadExact / FileWriteExact.
enum FileResult {
    FileOk = 0,
    FileShortRead = 1,    // fewer bytes than asked, or the read failed
    FileWriteFailed = 2,  // the write call failed
    FileShortWrite = 3,   // fewer bytes written than asked (disk full)
};

HANDLE FileOpenRead(const char* path);                         // others may read
HANDLE FileOpenWrite(const char* path);                        // existing file, no sharing
HANDLE FileOpenReadWrite(const char* path);                    // existing file, others may read
HANDLE FileCreate(const char* path);                           // replaces an existing file; write, no sharing
int FileReadExact(HANDLE file, void* buffer, uint32_t count);  // FileOk or FileShortRead
int FileWriteExact(HANDLE file, const void* buffer, uint32_t count);  // FileOk, 2 or 3
bool FileSeek(HANDLE file, uint32_t offset, DWORD origin);            // FILE_BEGIN, FILE_CURRENT, FILE_END
uint32_t FileTell(HANDLE file);
uint32_t FileSize(HANDLE file);  // keeps the position
void FileClose(HANDLE* file);    // closes and sets the handle invalid; nothing for an invalid one

// Removes an empty folder. A folder that another program (the shell, an indexer) has open for
// a moment is tried again for a short while; a folder that is not empty stays at once.
bool RemoveFolder(const char* path);

// Paths and texts are in the system's code page, where the second byte of a double-byte character
// may be 0x5C: a '\\' is found by stepping from character to character (CharNextA), never by
// looking at single bytes.
const char* LastBackslash(const char* path);  // the last '\\' character, or null
bool EndsWithBackslash(const char* path);     // the last character is '\\'
int NextIndex(const char* text, int i);       // index of the character after the one at `i`
bool CutLastPart(char* path);                 // cuts at the last '\\'; false when there is none

// Buffers. An allocation that fails compacts the process heap and tries once more.
bool BufferAlloc(void** buffer, uint32_t size);
bool BufferAllocZeroed(void** buffer, uint32_t size);
void BufferFree(void** buffer);  // frees and sets the owner to null; nothing for null

template <typename T>
bool BufferAlloc(T** buffer, uint32_t size) {
    void* raw = nullptr;
    bool ok = BufferAlloc(&raw, size);
    *buffer = static_cast<T*>(raw);
    return ok;
}
template <typename T>
bool BufferAllocZeroed(T** buffer, uint32_t size) {
    void* raw = nullptr;
    bool ok = BufferAllocZeroed(&raw, size);
    *buffer = static_cast<T*>(raw);
    return ok;
}
template <typename T>
void BufferFree(T** buffer) {
    void* raw = const_cast<void*>(static_cast<const void*>(*buffer));
    BufferFree(&raw);
    *buffer = nullptr;
}

// Scope guards for functions with several exits: the handle is closed, the buffer freed, when the
// guard goes out of scope (without exceptions the destructor costs no more than the calls it
// saves). Closing or freeing earlier through the member is fine.
struct ScopedFile {
    HANDLE handle;
    ~ScopedFile() { FileClose(&handle); }
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;
};
template <typename T>
struct ScopedBuffer {
    T* data;
    ~ScopedBuffer() { BufferFree(&data); }
    ScopedBuffer(const ScopedBuffer&) = delete;
    ScopedBuffer& operator=(const ScopedBuffer&) = delete;
};
