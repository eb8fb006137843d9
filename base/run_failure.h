// The run's failure: one record, set through Fail, read by the finish page, the log and the exit
// code.
#pragma once

#include <windows.h>
#include <stdint.h>

// RunError for a Windows error (not a message index); SystemError holds the code.
static const int kRunErrorSystem = 1000;

struct RunFailure {
    // 0, or the failure: the index of its message in section 7 (a MessageText value), or
    // kRunErrorSystem.
    int32_t RunError;
    // The path the message names (kPathSize characters, allocated at start-up with the run's
    // other buffers). Also set on its own by the checks that name a file before any failure.
    char* ErrorDetail;
    // The Windows error code behind kRunErrorSystem.
    DWORD SystemError;
    // The last failure inside a decompression library, 0 until one happens:
    // (operation << 8) | (the library's result as an unsigned byte), see container/streams.h.
    uint32_t lastStreamError;
};

extern RunFailure Failure;

// Records a failure unless one is recorded already: the run stops at its first failure, and
// that one is reported. `detail` (when not null) becomes ErrorDetail; null keeps the one set
// before (by StreamStatus or SeekData, say). kRunErrorSystem takes GetLastError() as its
// SystemError, so it is recorded right after the call that failed.
void Fail(int message, const char* detail = nullptr);

// Forgets the recorded failure when a run, or its entry phase, starts afresh. ErrorDetail and
// the codes stay: they are read only with a failure that names them.
void ClearRunError();

// Copies a path into ErrorDetail (cut to 259 characters).
void SetErrorDetail(const char* path);
