// The threads that decode beside the run's own: started when a stream first wants them, ended
// with the data stream. Jobs run in the order they were posted; whoever posts a job waits for it
// (the job says when it is done) before freeing what it works on.
#include "base/files.h"
#include "container/stream_parts.h"

namespace {

const int kJobRing = 64;

struct Job {
    HelperJob run;
    void* param;
};

struct HelperPool {
    HANDLE threads[kMaxHelpers];
    ArrayCache arrays[kMaxHelpers];  // each thread's own
    int count;
    HANDLE queued;  // semaphore: jobs posted and not taken, and the wake-ups at the stop
    CRITICAL_SECTION lock;
    Job ring[kJobRing];
    uint32_t posted, taken;
    volatile LONG stop;
};

HelperPool pool;

DWORD WINAPI HelperThread(void* param) {
    ArrayCache* arrays = static_cast<ArrayCache*>(param);
    for (;;) {
        WaitForSingleObject(pool.queued, INFINITE);
        if (pool.stop) return 0;
        EnterCriticalSection(&pool.lock);
        Job job = pool.ring[pool.taken++ % kJobRing];
        LeaveCriticalSection(&pool.lock);
        job.run(arrays, job.param);
    }
}

}  // namespace

int StartHelperPool(int helpers) {
    if (pool.count || helpers <= 0) return pool.count;
    ZeroMemory(&pool, sizeof pool);
    pool.queued = CreateSemaphoreA(nullptr, 0, kJobRing + kMaxHelpers, nullptr);
    if (!pool.queued) return 0;
    InitializeCriticalSection(&pool.lock);
    for (int i = 0; i < helpers && i < kMaxHelpers; ++i) {
        pool.threads[pool.count] =
            CreateThread(nullptr, 0, HelperThread, &pool.arrays[pool.count], 0, nullptr);
        if (pool.threads[pool.count]) ++pool.count;
    }
    if (!pool.count) StopHelperPool();
    return pool.count;
}

bool PostHelperJob(HelperJob run, void* param) {
    if (!pool.count) return false;
    EnterCriticalSection(&pool.lock);
    bool room = pool.posted - pool.taken < uint32_t(kJobRing);
    if (room) pool.ring[pool.posted++ % kJobRing] = {run, param};
    LeaveCriticalSection(&pool.lock);
    if (room) ReleaseSemaphore(pool.queued, 1, nullptr);
    return room;
}

void StopHelperPool() {
    if (!pool.queued) return;
    pool.stop = 1;
    ReleaseSemaphore(pool.queued, pool.count, nullptr);
    for (int i = 0; i < pool.count; ++i) {
        WaitForSingleObject(pool.threads[i], INFINITE);
        CloseHandle(pool.threads[i]);
        BufferFree(&pool.arrays[i].kept);
    }
    CloseHandle(pool.queued);
    DeleteCriticalSection(&pool.lock);
    ZeroMemory(&pool, sizeof pool);
}
