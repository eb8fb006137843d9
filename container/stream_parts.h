// The parts the stream decoders share: compressed input, decoded output and the threads that
// take decoding and writing off the run's own thread. Only container/ stream code includes this.
#pragma once

#include <windows.h>
#include <stdint.h>

// Compressed input: the remaining data limit and an 8 KB buffer refilled through ReadData. With a
// null handle the input is `remaining` bytes of memory at `buffer`, handed over in one piece.
struct Source {
    HANDLE* handle;
    uint32_t remaining;
    uint8_t* buffer;
};

// Refills the input buffer when the limit allows; false when the read failed.
bool Refill(Source* in, const uint8_t** next, unsigned* available);

struct FileWriter;

// Where decoded bytes go. A file gets them through a fixed window (`data`, `room` bytes), counted
// and summed, and never more than `limit` of them; with a writer the window is one of its buffers,
// handed over when full (`fill` bytes taken so far). Memory output is one buffer (`data`, with
// room for `room` bytes and a zero after them) that grows while the stream delivers, doubling up
// to `limit`: a stated size is never allocated ahead of the data that fills it.
struct Sink {
    HANDLE file;  // INVALID_HANDLE_VALUE for memory output
    uint8_t* data;
    uint32_t room;
    uint32_t limit;
    uint32_t count;  // bytes taken so far
    uint32_t sum;    // their RotSum (file output)
    FileWriter* writer;
    uint32_t fill;
};

// A file got more than its limit: decoding stops there without an error of its own.
const int kOutputFull = -1;

// Writes `produced` decoded bytes to the sink's file, up to its limit; counts, sums and reports
// them. StreamOk, StreamWriteFailed or kOutputFull.
int PutOutput(Sink* s, const uint8_t* data, uint32_t produced);

// bzip2 takes its block array (up to 3.6 MB) anew for every stream; the last large array given
// back is kept for the next stream that asks for the same size. One cache per thread.
struct ArrayCache {
    void* kept;
    uint32_t keptSize;
    void* lastLarge;
    uint32_t lastLargeSize;
};
void* CachedAlloc(void* cache, int items, int size);
void CachedFree(void* cache, void* p);
extern ArrayCache OwnArrays;  // the run's thread's

// Decoding of the input into the sink on the calling thread, as every stream is decoded when no
// other thread helps. The operation codes go to lastStreamError on a failure; 0 records nothing
// (helper threads leave the run's error alone).
int InflateStream(Source* in, Sink* sink, int initOp, int decodeOp);
int Bunzip2Stream(Source* in, Sink* sink, int initOp, int decodeOp, ArrayCache* arrays);

const int kMaxHelpers = 8;

// How many threads may decode beside this one: the processors the process may run on, when there
// are several and the system is NT; 0 otherwise (and then every stream is decoded as above).
int DecodeHelpers();

// Streams from this many bytes of stored data on are worth threads.
static const uint32_t kThreadedFrom = 262144;

// The helper threads: up to `helpers` of them are started on the first call (later calls give the
// number running; 0 when none could start). A job runs on one of them with that thread's array
// cache; jobs start in the order they were posted. PostHelperJob is false when there is no thread
// or no room (64 jobs waiting). A job posted without `startNow` may wait for a few more before a
// sleeping thread is woken: StartPostedJobs wakes them before its poster waits for it. The pool
// is stopped only once every job posted is done.
typedef void (*HelperJob)(ArrayCache* arrays, void* param);
int StartHelperPool(int helpers);
bool PostHelperJob(HelperJob run, void* param, bool startNow);
void StartPostedJobs();
void StopHelperPool();

// Waits for `object` while passing window messages on; false when the run was stopped meanwhile
// (the object may not be signalled then).
bool WaitAnswering(HANDLE object);

// A writer thread for file output: the decoder fills one buffer while the previous ones are
// written. StartWriter gives the sink its first buffer (false: no thread, the sink is unchanged);
// FinishWriter writes what is left, ends the thread and returns the decoding's result, or
// StreamWriteFailed when a write failed (the count is then what was written).
bool StartWriter(Sink* sink);
bool HandOver(Sink* sink);  // the full buffer to the writer, a free one to the sink; false: a write failed
int FinishWriter(Sink* sink, int result);

// bzip2 decoding with the stream's blocks decoded on `helpers` threads and written in order. A
// result below 0: the stream needs the decoding above (damaged or unusual data, no threads), from
// the start of the input again (input, output and counts are back where they were).
int Bunzip2Blocks(Source* in, Sink* sink, int helpers);

// Blocks written that helper threads decoded, since the program started (for the tests).
extern uint32_t HelpedBlocks;
