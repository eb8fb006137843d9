/*
 * Advances a walk over the install data's records one header at a time and classifies each,
 * leaving all reading and acting to the caller.
 */
#include "format/block_walk.h"

BlockWalk StartBlockWalk(uint64_t recordsOffset, uint64_t fileSize) {
    BlockWalk walk = {};
    walk.position = recordsOffset;
    walk.fileSize = fileSize;
    return walk;
}

int NextBlock(BlockWalk* walk, const DataBlockHeader& header, BlockAt* at) {
    at->headerOffset = walk->position;
    at->payloadOffset = walk->position + sizeof header;
    // Set first, so every step reports the current pack's slot, -1 before the first pack.
    at->slot = walk->order.count - 1;
    at->fault = LanguagesInOrder;
    if (at->payloadOffset > walk->fileSize) return StepEnded;
    walk->position = at->payloadOffset;
    if (header.id == BlockAreaRecord) return StepArea;
    // 64 bits: a length never wraps the walk back to an earlier record.
    uint64_t next = at->payloadOffset + header.length;
    if (next > walk->fileSize) return StepEnded;
    walk->position = next;
    // Skipped before the language order ever sees it.
    if (header.length == 0) return StepEmpty;
    at->fault = TakeBlockInOrder(&walk->order, header.id);
    if (at->fault != LanguagesInOrder) return StepOutOfOrder;
    // Read again because taking the block may change the order's count.
    at->slot = walk->order.count - 1;
    return StepBlock;
}
