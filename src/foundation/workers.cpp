/*
 * Polls a shared atomic count until it falls below the limit; check and increment are separate
 * steps, so only one thread may start tasks.
 */
#include "foundation/workers.h"

#include <chrono>
#include <thread>

std::atomic<int> g_runningWorkers{0};
int g_workerLimit = 1;

void gf_waitForWorkerSlot()
{
    const int limit = g_workerLimit < 1 ? 1 : g_workerLimit;
    while (g_runningWorkers.load() >= limit) {
        std::this_thread::sleep_for(std::chrono::microseconds(10));
    }
}

void gf_workerDone() { --g_runningWorkers; }

int gf_hardwareThreads()
{
    const unsigned n = std::thread::hardware_concurrency();
    // 0 means the count is unknown.
    return n == 0 ? 1 : static_cast<int>(n);
}
