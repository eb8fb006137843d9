// The walk over the records that follow the magic, shared by the engine's loader and the
// builder's reader so that both take the same records in the same order and refuse the same
// files. The caller reads each header where the walk says and acts on the block it is given; the
// walk knows nothing of files or buffers.
#pragma once

#include <stdint.h>

#include "format/install_data.h"
#include "format/install_data_checks.h"

struct BlockWalk {
    uint64_t position;    // file offset of the next record header
    uint64_t fileSize;    // bytes in the file
    LanguageOrder order;  // the LanguagePacks so far
};

// What NextBlock found.
enum BlockStep {
    StepBlock = 0,       // a block with a payload, in order: act on it
    StepEmpty = 1,       // an empty record (length 0): nothing to do
    StepArea = 2,        // the area record: the FileDataArea's u32 size follows the header; the walk ends
    StepEnded = 3,       // the file ends inside the header, or the payload runs past the end
    StepOutOfOrder = 4,  // refused by the language order (the fault is in BlockAt::fault)
};

struct BlockAt {
    uint64_t headerOffset;   // where the header was read
    uint64_t payloadOffset;  // right after the header
    int slot;                // language slot the block belongs to (-1 before the first pack)
    int fault;               // the LanguageOrder fault of StepOutOfOrder
};

// Starts a walk at `recordsOffset` (right after the magic) in a file of `fileSize` bytes.
BlockWalk StartBlockWalk(uint64_t recordsOffset, uint64_t fileSize);

// True when a whole header lies at walk->position.
inline bool HeaderFits(const BlockWalk& walk) {
    return walk.position + sizeof(DataBlockHeader) <= walk.fileSize;
}

// Takes `header`, read at walk->position, and moves the walk past its record. A BlockStep; on
// StepBlock and StepArea `at` tells where its payload starts and which language it belongs to.
// The engine refuses the file at StepEnded and StepOutOfOrder; a reader that reports every fault
// may go on after StepOutOfOrder (the walk is then past the refused record).
int NextBlock(BlockWalk* walk, const DataBlockHeader& header, BlockAt* at);
