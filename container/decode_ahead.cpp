#include "container/decode_ahead.h"

#include "base/files.h"
#include "container/data_stream.h"
#include "container/stream_parts.h"
#include "container/streams.h"
#include "format/install_data.h"

uint32_t StreamsDecodedAhead = 0;

namespace {

const int kSlots = 16;
const uint32_t kLargestOutput = 1048576;  // decoded bytes of one stream
// Stored and decoded bytes queued at once, per helper: about one bzip2 block's.
const uint32_t kQueuedBytesPerHelper = 1048576;

// Where a slot's decoding stands. The helper sets the event only when the run waits for it, so
// that a stream decoded by the time the run comes to it costs no request to the system.
enum SlotState { SlotPending = 0, SlotDone = 1, SlotAwaited = 2 };

struct AheadSlot {
    uint32_t offset, stored, length;
    uint8_t* in;   // the stored stream, method byte first
    uint8_t* out;  // `length` bytes
    uint32_t sum;
    bool decoded;
    volatile LONG state;
    HANDLE done;     // auto-reset: set by the helper when the state was SlotAwaited
    bool eventOwed;  // the run awaited it and has not had the event yet
};

struct AheadQueue {
    AheadSlot slots[kSlots];
    uint32_t queued, taken;  // streams handed to helpers; streams written or dropped
    uint32_t bytes;          // stored and decoded bytes of those in between
    int helpers;
    bool started;
};

AheadQueue ahead;

void DecodeJob(ArrayCache* arrays, void* param) {
    AheadSlot* s = static_cast<AheadSlot*>(param);
    Source in = {nullptr, s->stored - 1, s->in + 1};
    Sink out = {INVALID_HANDLE_VALUE, s->out, s->length, s->length, 0, 0, nullptr, 0};
    int result = StreamInvalid;
    if (s->in[0] == StreamZlib) result = InflateStream(&in, &out, 0, 0);
    if (s->in[0] == StreamBzip2) result = Bunzip2Stream(&in, &out, 0, 0, arrays);
    s->decoded = result == StreamOk && out.count == s->length;
    if (s->decoded) s->sum = RotSumUpdate(0, s->out, s->length);
    if (InterlockedExchange(&s->state, SlotDone) == SlotAwaited) SetEvent(s->done);
}

AheadSlot* SlotAt(uint32_t position) { return &ahead.slots[position % kSlots]; }

void FreeSlotBuffers(AheadSlot* s) {
    BufferFree(reinterpret_cast<void**>(&s->in));
    BufferFree(reinterpret_cast<void**>(&s->out));
}

// Waits until the helper is done with the slot; `answering`: passing messages on, and giving up
// (false) when the run is stopped.
bool WaitForSlot(AheadSlot* s, bool answering) {
    if (!s->eventOwed) {
        if (InterlockedCompareExchange(&s->state, SlotAwaited, SlotPending) == SlotDone) return true;
        s->eventOwed = true;
        StartPostedJobs();
    }
    if (answering ? !WaitAnswering(s->done) : WaitForSingleObject(s->done, INFINITE) != WAIT_OBJECT_0)
        return false;
    s->eventOwed = false;
    return true;
}

// Frees the oldest queued stream, once its helper is done with it (`waited`: that wait is over).
void DropOldest(bool waited) {
    AheadSlot* s = SlotAt(ahead.taken);
    if (!waited) WaitForSlot(s, false);
    FreeSlotBuffers(s);
    ahead.bytes -= s->stored + s->length;
    ++ahead.taken;
}

void Start() {
    ahead.started = true;
    int helpers = DecodeHelpers();
    ahead.helpers = helpers ? StartHelperPool(helpers) : 0;
}

}  // namespace

int DecodeAhead(uint32_t offset, uint32_t storedLength, uint32_t length) {
    if (!ahead.started) Start();
    if (!ahead.helpers) return AheadOff;
    if (length == 0 || length > kLargestOutput || storedLength < 2 || storedLength >= kThreadedFrom)
        return AheadNotTaken;
    uint32_t bytes = storedLength + length;
    if (ahead.queued - ahead.taken == uint32_t(kSlots) ||
        (ahead.queued != ahead.taken &&
         ahead.bytes + bytes > uint32_t(ahead.helpers) * kQueuedBytesPerHelper))
        return AheadFull;
    AheadSlot* s = SlotAt(ahead.queued);
    if (!s->done && !(s->done = CreateEventA(nullptr, FALSE, FALSE, nullptr))) return AheadNotTaken;
    bool ready = BufferAlloc(reinterpret_cast<void**>(&s->in), storedLength) &&
                 BufferAlloc(reinterpret_cast<void**>(&s->out), length) &&
                 ReadDataInVolume(offset, s->in, storedLength);
    s->offset = offset;
    s->stored = storedLength;
    s->length = length;
    s->state = SlotPending;
    if (!ready || !PostHelperJob(DecodeJob, s, false)) {
        FreeSlotBuffers(s);
        return AheadNotTaken;
    }
    ++ahead.queued;
    ahead.bytes += bytes;
    return AheadQueued;
}

int WriteDecodedAhead(uint32_t offset, uint32_t length, HANDLE output, uint32_t* count, uint32_t* sum) {
    uint32_t at = ahead.taken;
    while (at != ahead.queued && (SlotAt(at)->offset != offset || SlotAt(at)->length != length)) ++at;
    if (at == ahead.queued) return -1;
    while (ahead.taken != at) DropOldest(false);
    AheadSlot* s = SlotAt(at);
    // A stopped run leaves the stream queued: the end of the run waits for it.
    if (!WaitForSlot(s, true)) return -1;
    int result = -1;
    if (s->decoded) {
        result = FileWriteExact(output, s->out, length) == FileOk ? StreamOk : StreamWriteFailed;
        if (count) *count = result == StreamOk ? length : 0;
        if (sum) *sum = result == StreamOk ? s->sum : 0;
        ++StreamsDecodedAhead;
    }
    DropOldest(true);
    return result;
}

void EndDecodeAhead() {
    while (ahead.taken != ahead.queued) DropOldest(false);
    for (AheadSlot& s : ahead.slots) {
        if (s.done) CloseHandle(s.done);
        s.done = nullptr;
    }
    ahead.started = false;
    ahead.helpers = 0;
}
