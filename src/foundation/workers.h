#pragma once
// The throttle that keeps the number of concurrent scan tasks at or below
// g_workerLimit. One thread starts tasks: for each, gf_waitForWorkerSlot(),
// start the task, ++g_runningWorkers; each task ends with gf_workerDone(),
// after a failure too.
#include <atomic>

extern std::atomic<int> g_runningWorkers;
extern int g_workerLimit;  // the hardware thread count, at least 1; set at start-up

// Returns when fewer than g_workerLimit tasks run.
void gf_waitForWorkerSlot();
void gf_workerDone();
// The processor's number of hardware threads, at least 1.
int gf_hardwareThreads();
