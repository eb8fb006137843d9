// The data stream: the FileDataArea, read from the setup file and the data volumes after it.
#pragma once

#include <windows.h>
#include <stdint.h>

struct DataStreamState {
    HANDLE handle;          // open volume file, or INVALID_HANDLE_VALUE
    uint32_t volumeNumber;  // 0 = the setup file itself, then 1, 2, ... (.D01, .D02, ...)
    uint32_t volumeSize;    // bytes of the FileDataArea held in the current volume
    uint32_t volumeBase;    // FileDataArea offset of the current volume's first byte
    uint32_t bytesLeft;     // bytes of the current volume from the file position to its end
};

extern DataStreamState DataStream;

// Sets the state for the first volume (called by the loader at the area record).
void InitDataStream(uint32_t areaSize);

// Writes into `path` (260 characters) the name of data volume `number`: the extension of the
// last component replaced by ".D%2.2d", or the suffix appended when it has no extension.
// False when the result would not fit.
bool MakeVolumeName(char* path, uint32_t number);

// Closes the current volume and opens the next one (dataPath is renamed in place). A temporary
// copy asks for the disk that holds it. Returns the new handle, or INVALID_HANDLE_VALUE when it
// cannot be opened (or the user gave up: RunError MsgNotCompleted).
HANDLE OpenNextVolume();

// Opens the setup file as the data stream at the start of the FileDataArea. False (RunError
// MsgCannotOpen, ErrorDetail = dataPath) when it cannot be opened.
bool OpenDataStream();

// Closes the data stream.
void CloseDataStream();

// Positions the data stream at a FileDataArea offset, opening later volumes as needed.
// 0, MsgNotCompleted (the user gave up the disk request) or MsgCannotRead (a volume is missing,
// ErrorDetail = its path).
int SeekData(uint32_t offset);

// Reads `count` bytes at a FileDataArea offset when all of them lie in the open volume (the
// position moves as with SeekData and a read). False when they do not or the read failed.
bool ReadDataInVolume(uint32_t offset, void* buffer, uint32_t count);

// Turns a stream result into a RunError value and sets ErrorDetail: StreamNoMemory -> MsgNoMemory
// (subject), StreamReadFailed -> MsgCannotRead (subject), StreamWriteFailed -> MsgCannotWrite
// (writeSubject), anything else -> MsgInvalidData (subject).
int StreamStatus(int result, const char* subject, const char* writeSubject);
