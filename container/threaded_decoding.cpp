// Threads that help the run's own thread with a large stream: a writer for file output, and
// workers that decode a bzip2 stream's blocks side by side. Every result they give is the one the
// single-threaded decoder gives: anything unusual sends the stream back to it.
#include <bzlib.h>
#include <string.h>

#include "base/files.h"
#include "base/run_failure.h"
#include "base/run_state.h"
#include "container/data_stream.h"
#include "container/hooks.h"
#include "container/stream_parts.h"
#include "container/streams.h"
#include "format/install_data.h"

int DecodeHelpers() {
    DWORD_PTR process, system;
    if (!Run.isNT || !GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 0;
    int cores = 0;
    for (; process; process &= process - 1) ++cores;
    if (cores < 2) return 0;
    return cores < kMaxHelpers ? cores : kMaxHelpers;
}

bool WaitAnswering(HANDLE object) {
    // Waiting messages are passed on every 20 ms (the wizard answers well within 100 ms).
    while (WaitForSingleObject(object, 20) != WAIT_OBJECT_0) {
        Hooks.keepAlive();
        if (RunCancelled) return false;
    }
    return true;
}

namespace {

// Waits for a thread to end, whatever the run does meanwhile.
void EndThread(HANDLE* thread) {
    while (*thread && !WaitAnswering(*thread)) {
    }
    if (*thread) CloseHandle(*thread);
    *thread = nullptr;
}

void CloseObject(HANDLE* object) {
    if (*object) CloseHandle(*object);
    *object = nullptr;
}

}  // namespace

// ---- The writer ----------------------------------------------------------------------------

namespace {

const int kWriterBuffers = 3;
const uint32_t kWriterBufferSize = 131072;

}  // namespace

// Buffers go round: the decoder fills `next` while the thread writes the ones handed over before.
// A length of 0 ends the thread.
struct FileWriter {
    HANDLE file;
    HANDLE thread;
    HANDLE filled;  // semaphore: buffers handed over
    HANDLE free;    // semaphore: buffers written, to be filled again
    uint8_t* buffers[kWriterBuffers];
    uint32_t lengths[kWriterBuffers];
    int next;
    uint32_t sum, written;  // of the bytes written
    volatile LONG failed;
};

namespace {

FileWriter writer;

DWORD WINAPI WriterThread(void* param) {
    FileWriter* w = static_cast<FileWriter*>(param);
    for (int i = 0;; i = (i + 1) % kWriterBuffers) {
        WaitForSingleObject(w->filled, INFINITE);
        uint32_t length = w->lengths[i];
        if (!length) return 0;
        if (!w->failed) {
            if (FileWriteExact(w->file, w->buffers[i], length) == FileOk) {
                w->sum = RotSumUpdate(w->sum, w->buffers[i], length);
                w->written += length;
            } else {
                w->failed = 1;
            }
        }
        ReleaseSemaphore(w->free, 1, nullptr);
    }
}

void ReleaseWriter() {
    CloseObject(&writer.filled);
    CloseObject(&writer.free);
    for (uint8_t*& buffer : writer.buffers) BufferFree(&buffer);
}

// Hands buffer `next` over with `length` bytes and waits for the following one to be free.
void Pass(uint32_t length) {
    writer.lengths[writer.next] = length;
    ReleaseSemaphore(writer.filled, 1, nullptr);
    writer.next = (writer.next + 1) % kWriterBuffers;
    if (length) WaitForSingleObject(writer.free, INFINITE);  // a write of one buffer: brief
}

}  // namespace

bool StartWriter(Sink* sink) {
    ZeroMemory(&writer, sizeof writer);
    writer.file = sink->file;
    writer.filled = CreateSemaphoreA(nullptr, 0, kWriterBuffers, nullptr);
    writer.free = CreateSemaphoreA(nullptr, kWriterBuffers - 1, kWriterBuffers, nullptr);
    bool ready = writer.filled && writer.free;
    for (uint8_t*& buffer : writer.buffers) ready = ready && BufferAlloc(&buffer, kWriterBufferSize);
    if (ready) writer.thread = CreateThread(nullptr, 0, WriterThread, &writer, 0, nullptr);
    if (!writer.thread) {
        ReleaseWriter();
        return false;
    }
    sink->writer = &writer;
    sink->data = writer.buffers[0];
    sink->room = kWriterBufferSize;
    sink->fill = 0;
    return true;
}

bool HandOver(Sink* sink) {
    Pass(sink->fill);
    sink->data = writer.buffers[writer.next];
    sink->fill = 0;
    return !writer.failed;
}

int FinishWriter(Sink* sink, int result) {
    if (sink->fill) Pass(sink->fill);
    Pass(0);
    EndThread(&writer.thread);
    ReleaseWriter();
    sink->writer = nullptr;
    sink->data = nullptr;
    if (writer.failed) {
        sink->count = writer.written;
        result = StreamWriteFailed;
    }
    sink->sum = writer.sum;
    return result;
}

// ---- bzip2 blocks --------------------------------------------------------------------------
//
// A bzip2 stream is "BZh" and a level digit, then blocks, each starting with a 48-bit magic at any
// bit position, then a 48-bit end marker and the CRC of the whole stream. The run's thread reads
// the stream, finds the magics and copies each block's bytes into a slot; a worker makes the block
// a stream of its own (head, the block moved to a byte boundary, end marker, the block's CRC as
// the stream's) and decodes it; the run's thread writes the slots in order and checks the blocks'
// CRCs against the stream's. A damaged stream (a block that does not decode, a CRC that does not
// match, a magic inside a block's data) is decoded again from its start on the run's thread, so
// that it fails as it always does.

namespace {

const uint64_t kBlockMagic = 0x314159265359ull;
const uint64_t kEndMagic = 0x177245385090ull;
const uint32_t kHeadBytes = 4;   // "BZh" and the level, in front of a slot's block
const uint32_t kTailBytes = 16;  // room for the end marker and CRC after it
const int kRetry = -2;           // below 0, and apart from kOutputFull

enum SlotState { SlotDecoded, SlotFailed, SlotTooLarge };

struct Slot {
    uint8_t* in;            // kHeadBytes of room, then the block's bytes from the one holding its magic
    uint32_t inRoom;        // bytes allocated
    uint32_t inLength;      // block bytes copied
    uint32_t bitOffset;     // of the magic in the first block byte
    uint64_t bitLength;     // of the block
    uint32_t streamLength;  // of the synthetic stream, once made
    uint8_t* out;
    uint32_t outRoom, produced;
    uint32_t crc;
    int state;
    HANDLE done;  // auto-reset: set by the worker once the block is decoded (or failed)
};

// The run's side: blocks handed to workers (`queued`) and written (`written`), in order.
struct Order {
    uint32_t queued, written;
    uint32_t combinedCrc;
};

struct BlockDecoding {
    Slot slots[kMaxHelpers + 1];
    int slotCount;
    Order order;
    uint32_t level;     // 1..9
    uint32_t inLimit;   // most bytes of one block's data
    uint32_t outLimit;  // most decoded bytes of a block a worker keeps
};

BlockDecoding blocks;

// Writes `count` bits of `value` at bit `at` of `data` (most significant first), the bits after
// `at` in its byte being cleared first.
void PutBits(uint8_t* data, uint64_t at, uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i, ++at) {
        uint8_t mask = uint8_t(0x80 >> (at & 7));
        uint8_t& byte = data[at >> 3];
        if ((value >> i) & 1)
            byte |= mask;
        else
            byte &= uint8_t(~mask);
    }
}

// Makes the slot's block a stream of its own, in place.
void MakeStream(Slot* s, uint32_t level) {
    uint8_t* bits = s->in + kHeadBytes;
    if (uint32_t shift = s->bitOffset) {
        for (uint32_t i = 0; i + 1 < s->inLength; ++i)
            bits[i] = uint8_t(bits[i] << shift | bits[i + 1] >> (8 - shift));
        bits[s->inLength - 1] = uint8_t(bits[s->inLength - 1] << shift);
    }
    s->crc = uint32_t(bits[6]) << 24 | uint32_t(bits[7]) << 16 | uint32_t(bits[8]) << 8 | bits[9];
    PutBits(bits, s->bitLength, kEndMagic, 48);
    PutBits(bits, s->bitLength + 48, s->crc, 32);
    s->in[0] = 'B';
    s->in[1] = 'Z';
    s->in[2] = 'h';
    s->in[3] = uint8_t('0' + level);
    s->streamLength = kHeadBytes + uint32_t((s->bitLength + 80 + 7) / 8);
}

// Decodes the slot's stream into its output buffer, which grows up to outLimit.
int DecodeSlot(ArrayCache* arrays, Slot* s) {
    bz_stream bs;
    ZeroMemory(&bs, sizeof bs);
    bs.bzalloc = CachedAlloc;
    bs.bzfree = CachedFree;
    bs.opaque = arrays;
    if (BZ2_bzDecompressInit(&bs, 0, 0) != BZ_OK) return SlotFailed;
    bs.next_in = reinterpret_cast<char*>(s->in);
    bs.avail_in = s->streamLength;
    s->produced = 0;
    int state = SlotFailed;
    for (;;) {
        if (s->produced == s->outRoom) {
            uint32_t room = s->outRoom ? s->outRoom * 2 : blocks.level * 100000 + 4096;
            void* grown = nullptr;
            if (room <= blocks.outLimit)
                grown = s->out ? HeapReAlloc(GetProcessHeap(), 0, s->out, room)
                               : HeapAlloc(GetProcessHeap(), 0, room);
            if (!grown) {
                state = SlotTooLarge;
                break;
            }
            s->out = static_cast<uint8_t*>(grown);
            s->outRoom = room;
        }
        bs.next_out = reinterpret_cast<char*>(s->out + s->produced);
        bs.avail_out = s->outRoom - s->produced;
        int code = BZ2_bzDecompress(&bs);
        s->produced = s->outRoom - bs.avail_out;
        if (code == BZ_STREAM_END) {
            if (bs.avail_in == 0) state = SlotDecoded;
            break;
        }
        if (code != BZ_OK || (bs.avail_out && !bs.avail_in)) break;
    }
    BZ2_bzDecompressEnd(&bs);
    return state;
}

void DecodeBlockJob(ArrayCache* arrays, void* param) {
    Slot* s = static_cast<Slot*>(param);
    MakeStream(s, blocks.level);
    s->state = DecodeSlot(arrays, s);
    SetEvent(s->done);
}

// Waits for the blocks still with the helpers, then frees the slots.
void StopWorkers() {
    for (uint32_t i = blocks.order.written; i < blocks.order.queued; ++i)
        WaitForSingleObject(blocks.slots[i % blocks.slotCount].done, INFINITE);
    for (Slot& s : blocks.slots) {
        BufferFree(&s.in);
        BufferFree(&s.out);
        CloseObject(&s.done);
    }
}

bool StartWorkers(int helpers) {
    ZeroMemory(&blocks, sizeof blocks);
    int threads = StartHelperPool(helpers);
    if (!threads) return false;
    blocks.slotCount = (threads < helpers ? threads : helpers) + 1;
    bool ready = true;
    for (int i = 0; ready && i < blocks.slotCount; ++i)
        ready = (blocks.slots[i].done = CreateEventA(nullptr, FALSE, FALSE, nullptr)) != nullptr;
    if (ready) return true;
    StopWorkers();
    return false;
}

// Appends `count` bytes to the slot's block, growing its buffer up to the data of one block.
bool Append(Slot* s, const uint8_t* data, uint32_t count) {
    uint32_t need = kHeadBytes + s->inLength + count + kTailBytes;
    if (need > s->inRoom) {
        if (s->inLength + count > blocks.inLimit) return false;
        uint32_t room = s->inRoom ? s->inRoom : 262144;
        while (room < need) room *= 2;
        void* grown =
            s->in ? HeapReAlloc(GetProcessHeap(), 0, s->in, room) : HeapAlloc(GetProcessHeap(), 0, room);
        if (!grown) return false;
        s->in = static_cast<uint8_t*>(grown);
        s->inRoom = room;
    }
    memcpy(s->in + kHeadBytes + s->inLength, data, count);
    s->inLength += count;
    return true;
}

// Writes the oldest block once it is decoded (waiting for it with `wait`). StreamOk, kOutputFull
// (the file's limit is reached: the stream ends there), StreamWriteFailed, StreamReadFailed (the
// run was stopped) or kRetry; 1 when it is not decoded yet.
int WriteOldest(Order* o, Sink* sink, bool wait) {
    Slot* s = &blocks.slots[o->written % blocks.slotCount];
    if (wait ? !WaitAnswering(s->done) : WaitForSingleObject(s->done, 0) != WAIT_OBJECT_0)
        return wait ? StreamReadFailed : 1;
    ++o->written;
    o->combinedCrc = (o->combinedCrc << 1 | o->combinedCrc >> 31) ^ s->crc;
    if (s->state == SlotFailed) return kRetry;
    if (s->state == SlotDecoded) {
        ++HelpedBlocks;
        return PutOutput(sink, s->out, s->produced);
    }
    // A block that decodes to more than a worker keeps (long runs of one byte) is decoded here,
    // straight into the file.
    Source own = {nullptr, s->streamLength, s->in};
    int result = Bunzip2Stream(&own, sink, OpBzip2InitToFile, OpBzip2ToFile, &OwnArrays);
    if (sink->count > sink->limit) return kOutputFull;
    return result == StreamOk || result == StreamWriteFailed ? result : kRetry;
}

// Hands the slot being filled to the workers.
int Queue(Order* o, Slot* s, uint64_t bitLength) {
    if (bitLength < 80) return kRetry;  // a magic inside the block's head: not a block
    s->bitLength = bitLength;
    if (!PostHelperJob(DecodeBlockJob, s, true)) return kRetry;
    ++o->queued;
    return StreamOk;
}

// The next slot to fill, once its previous block is written. StreamOk or what WriteOldest gives.
int NextSlot(Order* o, Sink* sink, Slot** slot) {
    while (o->queued - o->written >= uint32_t(blocks.slotCount)) {
        int result = WriteOldest(o, sink, true);
        if (result != StreamOk) return result;
    }
    *slot = &blocks.slots[o->queued % blocks.slotCount];
    (*slot)->inLength = 0;
    return StreamOk;
}

// Bits 8..15 of the window hold one of these bytes whenever a magic ends in its last byte: for
// each byte value, bit k (block magic) or bit 8 + k (end marker) says which end positions fit.
uint16_t candidates[256];

void FillCandidates() {
    for (int k = 0; k < 8; ++k) {
        candidates[(kBlockMagic >> (8 - k)) & 0xFF] |= uint16_t(1 << k);
        candidates[(kEndMagic >> (8 - k)) & 0xFF] |= uint16_t(0x100 << k);
    }
}

// Writes every block still queued; then StreamOk, or kRetry when the blocks' CRCs do not make
// the stream's.
int WriteRest(Order* o, Sink* sink, uint32_t storedCrc) {
    while (o->written < o->queued) {
        int result = WriteOldest(o, sink, true);
        if (result == kOutputFull) return StreamOk;
        if (result != StreamOk) return result;
    }
    return o->combinedCrc == storedCrc ? StreamOk : kRetry;
}

int DecodeBlocks(Source* in, Sink* sink) {
    if (!candidates[(kBlockMagic >> 8) & 0xFF]) FillCandidates();
    const uint8_t* next = nullptr;
    unsigned available = 0;
    uint64_t window = 0;  // the last 64 bits read
    uint64_t bytes = 0;   // read so far
    Order& o = blocks.order;
    Slot* slot = nullptr;     // the block being read
    uint64_t blockStart = 0;  // its bit position in the stream
    uint64_t crcEnd = 0;      // after the end marker: where the stream's CRC ends
    for (;;) {
        if (!in->remaining) return kRetry;
        if (!Refill(in, &next, &available)) return RunCancelled ? StreamReadFailed : kRetry;
        const uint8_t* from = next;  // the bytes of this chunk not yet in the slot
        const uint8_t* end = next + available;
        while (next < end) {
            window = window << 8 | *next++;
            ++bytes;
            if (crcEnd) {
                if (bytes * 8 >= crcEnd) return WriteRest(&o, sink, uint32_t(window >> (bytes * 8 - crcEnd)));
                continue;
            }
            if (bytes == 4) {
                uint32_t level = uint32_t(window & 0xFF) - '0';
                if ((window >> 8) != 0x425A68 || level < 1 || level > 9) return kRetry;  // "BZh1".."BZh9"
                blocks.level = level;
                blocks.inLimit = level * 100000 + level * 100000 / 8 + 8192;
                blocks.outLimit = level * 400000 + 16384;
            }
            uint16_t fits = bytes >= 10 ? candidates[(window >> 8) & 0xFF] : 0;
            for (int k = 7; fits && k >= 0; --k) {
                uint64_t bits = (window >> k) & 0xFFFFFFFFFFFFull;
                bool block = (fits >> k & 1) && bits == kBlockMagic;
                bool last = (fits >> (8 + k) & 1) && bits == kEndMagic;
                if (!block && !last) continue;
                uint64_t at = bytes * 8 - 48 - k;  // the magic's first bit
                if (slot && at < blockStart + 48) continue;
                if (!slot && at != 32) return kRetry;  // the first block follows the head
                if (slot) {
                    if (!Append(slot, from, uint32_t(next - from))) return kRetry;
                    if (int result = Queue(&o, slot, at - blockStart)) return result;
                }
                from = next;
                slot = nullptr;
                // Write what is decoded; with every slot in use, wait for the oldest.
                for (int result = 0; result != 1 && o.written < o.queued;) {
                    result = WriteOldest(&o, sink, false);
                    if (result == kOutputFull) return StreamOk;
                    if (result != StreamOk && result != 1) return result;
                }
                if (last) {
                    crcEnd = at + 80;
                    break;
                }
                if (int result = NextSlot(&o, sink, &slot)) return result == kOutputFull ? StreamOk : result;
                blockStart = at;
                slot->bitOffset = uint32_t(at & 7);
                // The magic's bytes, read already.
                uint8_t head[8];
                uint32_t count = uint32_t(bytes - (at >> 3));
                for (uint32_t i = 0; i < count; ++i) head[i] = uint8_t(window >> ((count - 1 - i) * 8));
                if (!Append(slot, head, count)) return kRetry;
            }
        }
        if (slot && !Append(slot, from, uint32_t(end - from))) return kRetry;
    }
}

}  // namespace

uint32_t HelpedBlocks = 0;

int Bunzip2Blocks(Source* in, Sink* sink, int helpers) {
    // Only a stream that lies in one file can be read again from its start.
    bool dataStream = *in->handle == DataStream.handle;
    if (dataStream && in->remaining > DataStream.bytesLeft) return kRetry;
    uint32_t inStart = FileTell(*in->handle), outStart = FileTell(sink->file);
    uint32_t bytesLeft = DataStream.bytesLeft, remaining = in->remaining, lastError = Failure.lastStreamError;
    if (!StartWorkers(helpers)) return kRetry;
    // The helpers have arrays of their own: the one the run's thread keeps would only add to them.
    BufferFree(&OwnArrays.kept);
    int result = DecodeBlocks(in, sink);
    StopWorkers();
    if (result != kRetry) return result;
    FileSeek(*in->handle, inStart, FILE_BEGIN);
    if (dataStream) DataStream.bytesLeft = bytesLeft;
    in->remaining = remaining;
    FileSeek(sink->file, outStart, FILE_BEGIN);
    SetEndOfFile(sink->file);
    sink->count = sink->sum = 0;
    Failure.lastStreamError = lastError;
    return kRetry;
}
