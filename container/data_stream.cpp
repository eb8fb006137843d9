/*
 * Reads the FileDataArea as one offset space that spans the setup file (volume 0, where the area
 * follows the loader's area record) and the numbered volume files after it. DataStream holds the
 * open volume, its number, the area offset where its share starts, its size, and bytesLeft, which
 * each seek and read keeps in step with the file position. SeekData maps an offset to a volume and
 * a file position, opening later volumes by renaming Run.dataPath in place through MakeVolumeName.
 * OpenDataStream must run first after a load, and CloseDataStream ends the decode helpers before
 * closing the file.
 */
#include "container/data_stream.h"

#include <string.h>

#include "container/block_loader.h"
#include "container/decode_ahead.h"
#include "base/files.h"
#include "container/hooks.h"
#include "container/stream_parts.h"
#include "container/streams.h"
#include "format/install_data.h"
#include "model/messages.h"
#include "base/run_failure.h"
#include "base/run_state.h"

// No volume is open at first, so FileClose and the handle check in ReadDataInVolume see a defined
// handle before the first OpenDataStream.
DataStreamState DataStream = {INVALID_HANDLE_VALUE, 0, 0, 0, 0};

void InitDataStream(uint32_t areaSize) {
    DataStream.volumeNumber = 0;
    DataStream.volumeSize = areaSize;
    DataStream.bytesLeft = areaSize;
    DataStream.volumeBase = 0;
}

bool MakeVolumeName(char* path, uint32_t number) {
    int length = lstrlenA(path);
    const char* name = LastBackslash(path);
    name = name ? name + 1 : path;
    if (const char* slash = strrchr(name, '/')) name = slash + 1;
    const char* dot = strrchr(name, '.');
    // Only the last path component is searched for a dot, after either separator: C:\a.b\setup
    // gets .D01 appended, and setup.D01 becomes setup.D02 on the next call, since the earlier
    // suffix is now the extension.
    int cut = dot ? int(dot - path) : length;
    char suffix[16];
    wsprintfA(suffix, ".D%2.2d", number);
    // The suffix must fit with its terminating NUL within kPathSize; otherwise path is left
    // unchanged.
    if (cut + lstrlenA(suffix) >= kPathSize) return false;
    lstrcpyA(path + cut, suffix);
    return true;
}

namespace {

// Opens the volume named by dataPath and reads its size; INVALID_HANDLE_VALUE when it is not there.
HANDLE TryOpenVolume() {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(Run.dataPath, &found);
    if (search == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
    FindClose(search);
    HANDLE file = FileOpenRead(Run.dataPath);
    if (file == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
    uint32_t size = 0;
    // A volume starts with the u32 size of its share of the area, and the file is left positioned
    // just past it.
    if (FileReadExact(file, &size, sizeof size) != FileOk) {
        FileClose(&file);
        return INVALID_HANDLE_VALUE;
    }
    DataStream.volumeSize = size;
    DataStream.bytesLeft = size;
    return file;
}

}  // namespace

HANDLE OpenNextVolume() {
    FileClose(&DataStream.handle);
    DataStream.volumeNumber++;
    // The base moves past the volume being left before the next one is found, so area offsets run
    // on continuously across volumes.
    DataStream.volumeBase += DataStream.volumeSize;
    if (!MakeVolumeName(Run.dataPath, DataStream.volumeNumber)) return INVALID_HANDLE_VALUE;
    for (;;) {
        HANDLE file = TryOpenVolume();
        if (file != INVALID_HANDLE_VALUE) {
            DataStream.handle = file;
            return file;
        }
        if (!Run.tempCopy) return INVALID_HANDLE_VALUE;
        // A temporary copy started from removable media asks for the disk. When the user gives
        // up, the run ends as cancelled once the read in progress has returned.
        if (!Hooks.askForDisk(DataStream.volumeNumber + 1)) {
            Fail(MsgNotCompleted);
            Run.UserCancelled = true;
            RunCancelled = true;
            return INVALID_HANDLE_VALUE;
        }
    }
}

bool OpenDataStream() {
    // dataPath is reset because opening volumes renamed it; the first volume is the setup file,
    // positioned at the area start.
    lstrcpynA(Run.dataPath, Run.sourcePath, kPathSize);
    FileClose(&DataStream.handle);
    DataStream.handle = FileOpenRead(Run.dataPath);
    if (DataStream.handle == INVALID_HANDLE_VALUE) {
        Fail(MsgCannotOpen, Run.dataPath);
        return false;
    }
    InitDataStream(Data.areaSize);
    FileSeek(DataStream.handle, Data.areaStart, FILE_BEGIN);
    return true;
}

void CloseDataStream() {
    // The helpers decode from the data: they end with it.
    EndDecodeAhead();
    StopHelperPool();
    FileClose(&DataStream.handle);
}

int SeekData(uint32_t offset) {
    while (offset >= DataStream.volumeBase + DataStream.volumeSize) {
        DataStream.bytesLeft = 0;
        if (OpenNextVolume() == INVALID_HANDLE_VALUE) {
            if (Run.tempCopy) return MsgNotCompleted;
            SetErrorDetail(Run.dataPath);
            return MsgCannotRead;
        }
    }
    uint32_t local = offset - DataStream.volumeBase;
    // In volume 0 the area's header sits at areaSizePos, while in later volumes it starts the
    // file; kVolumeHeaderSize skips that header in both cases.
    uint32_t position = local + kVolumeHeaderSize + (DataStream.volumeNumber == 0 ? Data.areaSizePos : 0);
    uint32_t current = FileTell(DataStream.handle);
    // The difference is taken in unsigned arithmetic: moving from 1,000 to 1,200 adds 2^32 - 200,
    // which wraps round to taking 200 off.
    DataStream.bytesLeft += current - position;  // moving back adds, moving on subtracts
    FileSeek(DataStream.handle, position, FILE_BEGIN);
    return 0;
}

bool ReadDataInVolume(uint32_t offset, void* buffer, uint32_t count) {
    // The range is checked before SeekData, so a read that would cross into the next volume is
    // refused instead of opening it.
    if (DataStream.handle == INVALID_HANDLE_VALUE || offset < DataStream.volumeBase ||
        offset - DataStream.volumeBase > DataStream.volumeSize ||
        count > DataStream.volumeSize - (offset - DataStream.volumeBase) || SeekData(offset) != 0)
        return false;
    uint32_t start = FileTell(DataStream.handle);
    if (FileReadExact(DataStream.handle, buffer, count) != FileOk) {
        FileSeek(DataStream.handle, start, FILE_BEGIN);  // where bytesLeft still counts from
        return false;
    }
    DataStream.bytesLeft -= count;
    return true;
}

int StreamStatus(int result, const char* subject, const char* writeSubject) {
    switch (result) {
        case StreamNoMemory:
            SetErrorDetail(subject);
            return MsgNoMemory;
        case StreamReadFailed:
            SetErrorDetail(subject);
            return MsgCannotRead;
        case StreamWriteFailed:
            SetErrorDetail(writeSubject);
            return MsgCannotWrite;
        default:
            SetErrorDetail(subject);
            return MsgInvalidData;
    }
}
