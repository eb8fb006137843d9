#include "container/data_stream.h"

#include "container/files.h"
#include "startup/run_state.h"

DataStreamState DataStream = {INVALID_HANDLE_VALUE, 0, 0, 0, 0};

void InitDataStream(uint32_t areaSize) {
    DataStream.volumeNumber = 0;
    DataStream.volumeSize = areaSize;
    DataStream.bytesLeft = areaSize;
    DataStream.volumeBase = 0;
}

bool MakeVolumeName(char* path, uint32_t number) {
    int length = lstrlenA(path);
    int cut = length;
    for (int i = length - 1; i >= 0 && path[i] != '\\' && path[i] != '/'; --i) {
        if (path[i] == '.') {
            cut = i;
            break;
        }
    }
    char suffix[16];
    wsprintfA(suffix, ".D%2.2d", number);
    if (cut + lstrlenA(suffix) >= kPathSize) return false;
    lstrcpyA(path + cut, suffix);
    return true;
}

HANDLE OpenNextVolume() {
    FileClose(&DataStream.handle);
    DataStream.volumeNumber++;
    DataStream.volumeBase += DataStream.volumeSize;
    if (!MakeVolumeName(Run.dataPath, DataStream.volumeNumber)) return INVALID_HANDLE_VALUE;

    // The disk request of a temporary copy started from removable media comes with the
    // split-data work; until then a missing volume simply fails.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(Run.dataPath, &found);
    if (search == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
    FindClose(search);
    HANDLE file = FileOpenRead(Run.dataPath);
    if (file == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
    uint32_t size = 0;
    if (FileReadExact(file, &size, sizeof size) != FileOk) {
        FileClose(&file);
        return INVALID_HANDLE_VALUE;
    }
    DataStream.volumeSize = size;
    DataStream.bytesLeft = size;
    DataStream.handle = file;
    return file;
}
