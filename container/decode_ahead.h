// Small streams of the data decoded on helper threads ahead of the run: while the run's thread
// writes one file, the streams of the files after it are decoded beside it. A stream taken from
// here gives the bytes the run's own decoding gives; one that did not decode whole is left to that
// decoding, so that it fails as it always does.
#pragma once

#include <windows.h>
#include <stdint.h>

enum AheadResult {
    AheadQueued = 0,
    AheadNotTaken = 1,  // not a stream for this (too large, not in the open volume, unreadable)
    AheadFull = 2,      // no room now: ask again after the next file
    AheadOff = 3,       // no helpers in this run (one processor, 9x, no thread)
};

// Reads the stream at a FileDataArea offset (`storedLength` counts its method byte) and hands
// it to a helper, which decodes exactly `length` bytes of it. One of AheadResult.
int DecodeAhead(uint32_t offset, uint32_t storedLength, uint32_t length);

// Writes the stream at `offset`, decoded ahead for `length` bytes, to `output`: StreamOk (count
// and sum, both optional, get the bytes and their RotSum) or StreamWriteFailed. -1 when no intact
// decoding is there (or the run was stopped while waiting for it); the run then decodes the stream
// itself. Streams queued before it are dropped: the run has passed them.
int WriteDecodedAhead(uint32_t offset, uint32_t length, HANDLE output, uint32_t* count, uint32_t* sum);

// Waits for the helpers and frees every stream still queued (at the end of the run).
void EndDecodeAhead();

// Streams written that helpers decoded ahead, since the program started (for the tests).
extern uint32_t StreamsDecodedAhead;
