// Delta entries: a file rebuilt from the content of its base entry and the entry's own delta data
// (format/delta_codec.h).
#pragma once

#include <stdint.h>
#include <windows.h>

// Reads one DeltaSection at the input's position into a buffer of its own (null for an empty
// section; the caller releases it). `storedLimit` bounds a plain section: it cannot hold more
// bytes than the entry stores. 0 on success, -1 when the user cancelled meanwhile, otherwise the
// RunError value (MsgNoMemory, MsgCannotRead or MsgInvalidData, with ErrorDetail = dataPath).
int ReadDeltaSection(HANDLE* input, uint32_t storedLimit, uint8_t** out, uint32_t* length);

// Rebuilds the entry's file from `basePath`, which holds the base content, and the delta read from
// `part` (the entry's own part file, at its start) or else from the FileDataArea. Progress runs from
// `from` to `to`. True: `basePath` now holds the rebuilt file, verified by Length and RotSum (or the
// mismatch was accepted). False: RunError is set, unless the user cancelled.
bool ApplyDelta(const uint8_t* entry, const char* basePath, int from, int to, HANDLE part);
