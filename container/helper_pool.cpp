// The threads that decode beside the run's own: started when a stream first wants them, ended
// with the data stream. Jobs run in the order they were posted; whoever posts a job waits for it
// (the job says when it is done) before freeing what it works on.
//
// Every wake-up costs a request to the system (the Wine server, under Wine) on both sides: a
// thread takes jobs until none is left before it sleeps, and small jobs wake one only once a few
// of them wait, or when their poster is about to wait for one.
#include "base/files.h"
#include "container/stream_parts.h"

namespace {

const int kJobRing = 64;
const uint32_t kWakeBatch = 4;

struct Job {
    HelperJob run;
    void* param;
};

struct HelperPool {
    HANDLE threads[kMaxHelpers];
    ArrayCache arrays[kMaxHelpers];  // each thread's own
    int count;
    HANDLE wake;            // semaphore: released once for each sleeping thread woken
    CRITICAL_SECTION lock;  // guards the ring, the counts and the stop
    Job ring[kJobRing];
    uint32_t posted, taken;
    int sleeping;
    bool stop;
};

HelperPool pool;

DWORD WINAPI HelperThread(void* param) {
    ArrayCache* arrays = static_cast<ArrayCache*>(param);
    EnterCriticalSection(&pool.lock);
    for (;;) {
        if (pool.stop) break;
        if (pool.posted == pool.taken) {
            ++pool.sleeping;
            LeaveCriticalSection(&pool.lock);
            WaitForSingleObject(pool.wake, INFINITE);
            EnterCriticalSection(&pool.lock);
            continue;
        }
        Job job = pool.ring[pool.taken++ % kJobRing];
        LeaveCriticalSection(&pool.lock);
        job.run(arrays, job.param);
        EnterCriticalSection(&pool.lock);
    }
    LeaveCriticalSection(&pool.lock);
    return 0;
}

// Wakes as many sleeping threads as jobs wait (the lock held).
void WakeForWaitingJobs() {
    uint32_t waiting = pool.posted - pool.taken;
    int woken = waiting < uint32_t(pool.sleeping) ? int(waiting) : pool.sleeping;
    pool.sleeping -= woken;
    if (woken) ReleaseSemaphore(pool.wake, woken, nullptr);
}

}  // namespace

int StartHelperPool(int helpers) {
    if (pool.count || helpers <= 0) return pool.count;
    ZeroMemory(&pool, sizeof pool);
    // Room for a wake-up of every thread not yet taken, and the stop's.
    pool.wake = CreateSemaphoreA(nullptr, 0, 2 * kMaxHelpers, nullptr);
    if (!pool.wake) return 0;
    InitializeCriticalSection(&pool.lock);
    for (int i = 0; i < helpers && i < kMaxHelpers; ++i) {
        pool.threads[pool.count] =
            CreateThread(nullptr, 0, HelperThread, &pool.arrays[pool.count], 0, nullptr);
        if (pool.threads[pool.count]) ++pool.count;
    }
    if (!pool.count) StopHelperPool();
    return pool.count;
}

bool PostHelperJob(HelperJob run, void* param, bool startNow) {
    if (!pool.count) return false;
    EnterCriticalSection(&pool.lock);
    bool room = pool.posted - pool.taken < uint32_t(kJobRing);
    if (room) {
        pool.ring[pool.posted++ % kJobRing] = {run, param};
        if (startNow || pool.posted - pool.taken >= kWakeBatch) WakeForWaitingJobs();
    }
    LeaveCriticalSection(&pool.lock);
    return room;
}

void StartPostedJobs() {
    if (!pool.count) return;
    EnterCriticalSection(&pool.lock);
    WakeForWaitingJobs();
    LeaveCriticalSection(&pool.lock);
}

void StopHelperPool() {
    if (!pool.wake) return;
    EnterCriticalSection(&pool.lock);
    pool.stop = true;
    LeaveCriticalSection(&pool.lock);
    ReleaseSemaphore(pool.wake, pool.count, nullptr);
    for (int i = 0; i < pool.count; ++i) {
        WaitForSingleObject(pool.threads[i], INFINITE);
        CloseHandle(pool.threads[i]);
        BufferFree(&pool.arrays[i].kept);
    }
    CloseHandle(pool.wake);
    DeleteCriticalSection(&pool.lock);
    ZeroMemory(&pool, sizeof pool);
}
