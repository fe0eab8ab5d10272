#pragma once
// The run phase: the second half of the start-up thread. Starts the simulator
// link, waits for the simulator and a real user position, connects RealTraffic,
// starts the two UDP readers, waits a little for the first traffic and runs the
// main loop.
#include <chrono>

// The run phase's own waits. Tests of the whole program shorten them.
struct RunTimings {
    std::chrono::milliseconds trafficReaderDelay{2000};  // from the QNH Reader's start to the Traffic Reader's
};
RunTimings& gf_runTimings();

// Returns when the main loop returns or a wait was cut short by an exit request.
void run();
// True when the simulator runs and the user position is real; false when an exit
// was requested during the wait.
bool lf_waitForSimulator();
