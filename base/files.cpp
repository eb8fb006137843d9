/*
 * Wraps the Win32 file, heap and path calls the program uses. Close and free take a pointer to the
 * handle or buffer and reset it, so calling them again does nothing. Path helpers walk text with
 * CharNextA, keeping double-byte characters whole.
 */
#include "base/files.h"

HANDLE FileOpenRead(const char* path) {
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

HANDLE FileOpenWrite(const char* path) {
    return CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE FileOpenReadWrite(const char* path) {
    return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE FileCreate(const char* path) {
    return CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int FileReadExact(HANDLE file, void* buffer, uint32_t count) {
    DWORD done = 0;
    // A failed call and an early end of file both come back as FileShortRead, so callers cannot
    // tell them apart.
    if (!ReadFile(file, buffer, count, &done, nullptr) || done != count) return FileShortRead;
    return FileOk;
}

int FileWriteExact(HANDLE file, const void* buffer, uint32_t count) {
    DWORD done = 0;
    if (!WriteFile(file, buffer, count, &done, nullptr)) return FileWriteFailed;
    return done == count ? FileOk : FileShortWrite;
}

bool FileSeek(HANDLE file, uint32_t offset, DWORD origin) {
    // Offsets from the current position or the end may be negative: pass them through as LONG.
    return SetFilePointer(file, LONG(offset), nullptr, origin) != INVALID_SET_FILE_POINTER;
}

// On failure SetFilePointer gives INVALID_SET_FILE_POINTER, which is returned as it is.
uint32_t FileTell(HANDLE file) { return SetFilePointer(file, 0, nullptr, FILE_CURRENT); }

uint32_t FileSize(HANDLE file) {
    DWORD size = GetFileSize(file, nullptr);
    // A failed size query reads as 0, the same as an empty file.
    return size == INVALID_FILE_SIZE ? 0 : size;
}

void FileClose(HANDLE* file) {
    // Both null and INVALID_HANDLE_VALUE count as no handle; the handle is reset either way, so a
    // repeated call closes nothing.
    if (*file != INVALID_HANDLE_VALUE && *file != nullptr) CloseHandle(*file);
    *file = INVALID_HANDLE_VALUE;
}

namespace {

void* AllocateWithRetry(uint32_t size, DWORD flags) {
    HANDLE heap = GetProcessHeap();
    void* p = HeapAlloc(heap, flags, size);
    if (!p) {
        HeapCompact(heap, 0);  // return free memory to the system, then try once more
        p = HeapAlloc(heap, flags, size);
    }
    return p;
}

}  // namespace

bool RemoveFolder(const char* path) {
    // Any other error is retried: ten tries with a 50 ms pause after each failure, about half a
    // second at most.
    for (int tries = 0; tries < 10; ++tries) {
        if (RemoveDirectoryA(path)) return true;
        DWORD error = GetLastError();
        if (error == ERROR_DIR_NOT_EMPTY || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
            error == ERROR_INVALID_NAME)
            return false;
        Sleep(50);
    }
    return false;
}

const char* LastBackslash(const char* path) {
    const char* last = nullptr;
    // Steps by character, so for "C:\a\b" this returns the second backslash, while a trail byte of
    // 0x5C is passed over.
    for (; *path; path = CharNextA(path))
        if (*path == '\\') last = path;
    return last;
}

int NextIndex(const char* text, int i) { return int(CharNextA(text + i) - text); }

bool CutLastPart(char* path) {
    char* last = const_cast<char*>(LastBackslash(path));
    if (!last) return false;
    *last = 0;
    return true;
}

bool EndsWithBackslash(const char* path) {
    const char* last = LastBackslash(path);
    // "C:\" gives true; "C:\a" and a path without any backslash give false.
    return last && !last[1];
}

bool BufferAlloc(void** buffer, uint32_t size) {
    *buffer = AllocateWithRetry(size, 0);
    return *buffer != nullptr;
}

bool BufferAllocZeroed(void** buffer, uint32_t size) {
    *buffer = AllocateWithRetry(size, HEAP_ZERO_MEMORY);
    return *buffer != nullptr;
}

void BufferFree(void** buffer) {
    if (*buffer) HeapFree(GetProcessHeap(), 0, *buffer);
    *buffer = nullptr;
}
