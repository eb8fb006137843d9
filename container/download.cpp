#include "container/download.h"

#include "container/block_loader.h"
#include "base/files.h"
#include "container/hooks.h"
#include "model/language_pack.h"
#include "model/macros.h"
#include "model/messages.h"
#include "base/run_failure.h"
#include "base/run_state.h"
#include "base/system_libraries.h"

namespace {

HINTERNET session = nullptr;  // kept for the later parts of the run
// Null until MakeDownloadFolder succeeds; RemoveDownloadFolder sets it back to null.
char* downloadFolder = nullptr;

const uint32_t kChunkSize = 4096;
const int kMaxFolderNumber = 998;

bool OpenInternet() {
    if (session) return true;
    if (!LoadSystemFunctions(LibInternet)) {
        CloseDownloadConnection();
        return false;
    }
    session = System.internetOpen(GetText(TextsMessages, MsgSetupTitle), 0, nullptr, nullptr, 0);
    return session != nullptr;
}

bool StartsWithFileScheme(const char* text) { return StartsWithIgnoringCase(text, "file://"); }

// file:///E:/parts/7.bin -> copies E:\parts\7.bin.
bool CopyFileLocation(const char* local, const char* remote) {
    char path[kPathSize * 2];
    lstrcpynA(path, remote + 7, sizeof path);
    for (char* p = path; *p; ++p)
        if (*p == '/') *p = '\\';
    // The copy starts one character before the first ":\", which drops the leading backslash and
    // gives "E:\parts\7.bin"; a path without ":\" is not copied.
    for (char* p = path; *p; ++p) {
        if (p[0] == ':' && p[1] == '\\') {
            if (p == path) return false;  // no drive letter before it
            return CopyFileA(p - 1, local, FALSE) != 0;
        }
    }
    return false;
}

// Makes the download folder "qztmp<n>" in the temporary folder; false with RunError set.
bool MakeDownloadFolder() {
    if (!BufferAllocZeroed(&downloadFolder, kPathSize)) {
        Fail(MsgNoMemory);
        return false;
    }
    char temp[kPathSize];
    GetTempPathA(kPathSize, temp);
    for (int i = 1; i <= kMaxFolderNumber; ++i) {
        // Keeps the longest name, "\qztmp998" with its terminator, within kPathSize.
        if (lstrlenA(temp) + 16 >= kPathSize) break;
        wsprintfA(downloadFolder, "%s%sqztmp%d", temp, EndsWithBackslash(temp) ? "" : "\\", i);
        // Entering the folder succeeds only when it already exists, so that number is taken and
        // the next one is tried.
        if (SetCurrentDirectoryA(downloadFolder)) continue;  // taken
        if (CreateDirectoryA(downloadFolder, nullptr)) return true;
        // Any other failure to create the folder ends the search instead of trying further
        // numbers.
        break;
    }
    Fail(MsgCannotCreate, downloadFolder);
    BufferFree(&downloadFolder);
    return false;
}

}  // namespace

HANDLE DownloadPart(const uint8_t* entry, int from, int to) {
    if (!downloadFolder && !MakeDownloadFolder()) return INVALID_HANDLE_VALUE;
    const FileEntryHeader* h = reinterpret_cast<const FileEntryHeader*>(entry);
    char local[kPathSize];
    if (lstrlenA(downloadFolder) + 16 >= kPathSize) return INVALID_HANDLE_VALUE;
    // The name depends only on the entry's data offset, so the same entry maps to the same local
    // file, and the check below finds it again.
    wsprintfA(local, "%s\\%u.bin", downloadFolder, h->dataOffset);

    HANDLE part = FileOpenRead(local);  // fetched earlier in this run
    if (part == INVALID_HANDLE_VALUE) {
        char remote[kPathSize * 2];
        const char* base = Data.layout ? LayoutString(Data.layout->downloadBase) : nullptr;
        // The base is capped at 480 characters before the offset and ".bin" are appended; without
        // a layout or a base, the address is just the file name.
        wsprintfA(remote, "%.480s%u.bin", base ? base : "", h->dataOffset);
        if (!FetchUrl(local, remote, h->packedLength, from, to)) {
            Fail(MsgCannotOpen, remote);
            return INVALID_HANDLE_VALUE;
        }
        part = FileOpenRead(local);
        if (part == INVALID_HANDLE_VALUE) {
            Fail(MsgCannotOpen, local);
            return INVALID_HANDLE_VALUE;
        }
    }
    // A reused part also moves the progress straight to `to`.
    Hooks.progress(to);
    return part;
}

bool FetchUrl(const char* local, const char* remote, uint32_t length, int from, int to) {
    if (StartsWithFileScheme(remote)) return CopyFileLocation(local, remote);
    if (!OpenInternet()) return false;

    uint8_t* buffer = nullptr;
    if (!BufferAlloc(&buffer, kChunkSize)) return false;
    HINTERNET address = System.internetOpenUrl(session, remote, nullptr, 0, 0, 0);
    if (!address) {
        BufferFree(&buffer);
        return false;
    }
    HANDLE file = CreateFileA(local, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        System.internetCloseHandle(address);
        BufferFree(&buffer);
        return false;
    }
    bool result = false;
    uint64_t received = 0;
    int last = from;
    bool failed = false;
    for (;;) {
        DWORD available = 0;
        // A failed query or zero bytes available is taken as the end of the data, and the fetch
        // counts as complete.
        if (!System.internetQueryDataAvailable(address, &available, 0, 0) || available == 0) {
            if (!failed) {
                result = true;
                Hooks.progress(to);
            }
            break;
        }
        DWORD wanted = available < kChunkSize ? available : kChunkSize, got = 0;
        if (System.internetReadFile(address, buffer, wanted, &got) &&
            FileWriteExact(file, buffer, got) == FileOk) {
            received += got;
            if (to != from && length > 0) {
                // Scales the bytes received into the from..to span using 64-bit arithmetic: from
                // 10, to 30, with 2048 of 8192 bytes gives 10 + 20*2048/8192 = 15.
                int progress = from + int((to - from) * received / length);
                if (progress != last) {
                    Hooks.progress(progress);
                    last = progress;
                }
            }
        } else {
            failed = true;
        }
        // Cancelled: the partial file stays (it goes with the download folder).
        if (!Hooks.keepAlive() || failed) break;
    }
    FileClose(&file);
    // The connection and the library stay until the run ends, after this loop has returned.
    System.internetCloseHandle(address);
    BufferFree(&buffer);
    return result;
}

void CloseDownloadConnection() {
    if (session) System.internetCloseHandle(session);
    // Resetting the session lets a later OpenInternet start over, and lets this function be called
    // when nothing is open.
    session = nullptr;
    UnloadSystemFunctions(LibInternet);
}

void RemoveDownloadFolder() {
    if (!downloadFolder) return;
    // The folder is removed only when it can be entered; only its .bin files are deleted, and the
    // code steps back to the parent first, because Windows will not remove the current directory.
    if (SetCurrentDirectoryA(downloadFolder)) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA("*.bin", &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA(found.cFileName);
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        SetCurrentDirectoryA("..");
        RemoveDirectoryA(downloadFolder);
    }
    // The path is freed in every case, so a later DownloadPart makes a new folder.
    BufferFree(&downloadFolder);
}
