#include "integration/file_patches.h"

#include <string.h>
#include <windows.h>

#include "base/files.h"
#include "engine/destinations.h"
#include "integration/list_support.h"
#include "base/run_state.h"

namespace {

const uint32_t kNotFound = 0xFFFFFFFF;
const uint32_t kSearchBuffer = 32768;
const uint32_t kSearchShift = 16384;  // = kMaxMarkerLength: a marker fits behind every start checked

// The file position right after the first occurrence of the marker, or kNotFound (also when the
// buffer cannot be had). The file is read through a window of 32768 bytes that moves on by
// 16384: while bytes remain unread, only the first 16384 start positions are compared, so a
// marker that runs into the next window is found there.
uint32_t FindMarker(HANDLE file, const uint8_t* marker, uint32_t length) {
    uint32_t size = FileSize(file);
    uint32_t held = size < kSearchBuffer ? size : kSearchBuffer;
    uint8_t* buffer;
    if (!BufferAlloc(&buffer, held + 1)) return kNotFound;
    uint32_t found = kNotFound;
    uint32_t shifted = 0;
    uint32_t unread = size - held;
    bool ok = FileSeek(file, 0, FILE_BEGIN) && FileReadExact(file, buffer, held) == FileOk;
    while (ok) {
        uint32_t starts = unread ? kSearchShift : held >= length ? held - length + 1 : 0;
        for (uint32_t p = 0; p < starts && found == kNotFound; ++p)
            if (memcmp(buffer + p, marker, length) == 0) found = shifted + p + length;
        if (found != kNotFound || !unread) break;
        memmove(buffer, buffer + kSearchShift, kSearchShift);
        uint32_t next = unread < kSearchShift ? unread : kSearchShift;
        ok = FileReadExact(file, buffer + kSearchShift, next) == FileOk;
        held = kSearchShift + next;
        unread -= next;
        shifted += kSearchShift;
    }
    BufferFree(&buffer);
    return found;
}

// Where the text of a record goes in `file`, or kNotFound.
uint32_t PatchPosition(HANDLE file, const FilePatchRecordHead& head, const uint8_t* marker) {
    if (head.flags & PatchAppend) {
        uint32_t end = FileSize(file);
        uint8_t last[2];
        if ((head.flags & PatchEnsureLineBreak) && end >= 2 && FileSeek(file, end - 2, FILE_BEGIN) &&
            FileReadExact(file, last, 2) == FileOk && !(last[0] == '\r' && last[1] == '\n') &&
            !(last[0] == '\n' && last[1] == '\r') && FileWriteExact(file, "\r\n", 2) == FileOk)
            end += 2;
        return end;
    }
    if (head.offset != kPatchAfterMarker) return head.offset;
    // Longer markers would run past the search window: such a record is skipped.
    if (head.markerLength == 0 || head.markerLength > kMaxMarkerLength) return kNotFound;
    return FindMarker(file, marker, head.markerLength);
}

// Writes zeros from the end of the file up to `position`, so that a gap holds zeros on every
// file system (FAT leaves whatever the disk held there). False when that fails.
bool FillUpTo(HANDLE file, uint32_t position) {
    uint8_t zeros[2048];
    memset(zeros, 0, sizeof zeros);
    uint32_t end = FileSize(file);
    if (!FileSeek(file, 0, FILE_END)) return false;
    while (end < position) {
        uint32_t n = position - end < sizeof zeros ? position - end : sizeof zeros;
        if (FileWriteExact(file, zeros, n) != FileOk) return false;
        end += n;
    }
    return true;
}

}  // namespace

void ApplyFilePatches() {
    ListCursor cursor;
    ListRecord r;
    StartCurrentList(ListPatches, &cursor);
    while (NextListRecord(&cursor, ListPatches, &r)) {
        const FilePatchRecordHead& head = *reinterpret_cast<const FilePatchRecordHead*>(r.head);
        ResolveFileReference(r.strings[0]);
        char* text = ExpandedText(r.strings[1]);
        if (!text) continue;
        uint32_t length = lstrlenA(text);
        HANDLE file = length ? FileOpenReadWrite(Run.TargetPath) : INVALID_HANDLE_VALUE;
        // Only a file that does not exist is created: CREATE_NEW never empties one that merely
        // could not be opened.
        if (length && file == INVALID_HANDLE_VALUE && (head.flags & PatchAppend))
            file = CreateFileA(Run.TargetPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            uint32_t at = PatchPosition(file, head, r.marker);
            if (at != kNotFound && FillUpTo(file, at) && FileSeek(file, at, FILE_BEGIN))
                FileWriteExact(file, text, length);
            FileClose(&file);
        }
        BufferFree(&text);
    }
}
