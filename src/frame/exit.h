#pragma once
// Exit and restart requests, the exit thread and the central exception handler.
//
// Every exit or restart goes through gf_requestExit: the first request wins and
// starts the exit thread FinalExit, which removes the program's AI aircraft,
// stops the readers, RealTraffic's connection and the simulator link, and then
// either resets the run-time state and starts the start-up thread again after a
// countdown (a restart), or lets the window end the process.
//
// The exit reasons and the run state flags the other units look at are in
// foundation/run_state.h; units below the frame file their requests there.
#include <atomic>
#include <chrono>
#include <string_view>

#include "foundation/run_state.h"

// The start-up thread (with the run phase and the main loop on it) is running or
// about to run: set when a start-up thread begins and by the exit thread before it
// posts WM_APP_START; cleared when lf_startUpVNTR returns.
extern std::atomic<bool> g_startUpActive;
// The main loop runs.
extern std::atomic<bool> g_mainLoopRunning;
// Exit threads still running (their last act is posting WM_APP_START or
// WM_APP_EXIT); the end of the process may wait for 0.
extern std::atomic<int> g_exitThreadsRunning;
// A final exit has run to its end (the window is about to close): every later
// request is refused, so that a second click on the close button cannot start the
// exit once more while the window goes.
extern std::atomic<bool> g_exitEnded;

// The reason's text of the exit reason table ("NOT_YET_SET" for unknown reasons).
const char* gf_exitReasonText(int reason);
// Files an exit request; 0 when this call started the exit, non-zero when one was
// pending or a final exit has ended (then nothing else happens, except that a request for a final exit
// during a restart countdown turns that restart into a final exit).
int gf_requestExit(int reason, int delaySeconds);

// The body of the exit thread.
void FinalExit(int delaySeconds);

// Shows "Restarting after {} second{}" once a second; ends early when the restart
// is turned into a final exit.
void lf_restartCountdown(int seconds);

// The central handler: call inside a catch block. Shows the exception on the error
// line and, for unexpected kinds, requests exit reason 5.
void gf_reportException(std::string_view place);

// Waits until the start-up thread has ended, at most `limit`; true when it ended.
bool gf_waitForStartUpEnd(std::chrono::milliseconds limit);

// How long the exit thread waits (tests shorten them).
struct ExitTimings {
    std::chrono::milliseconds readersStopped{500};    // after the readers were stopped
    std::chrono::milliseconds removalsHandedOver{1000};  // after the removals were handed over
    std::chrono::milliseconds systemError{5000};      // extra wait of reason 5
    std::chrono::milliseconds countdownStep{1000};    // one second of the restart countdown
    std::chrono::milliseconds startUpEnd{3000};       // first wait for the start-up thread to end
    std::chrono::milliseconds startUpEndAfterClose{10000};  // after RealTraffic's connection was closed
    std::chrono::milliseconds workersDone{10000};     // final exit: for the scan workers
};
ExitTimings& gf_exitTimings();
