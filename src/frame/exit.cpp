#include "frame/exit.h"

#include "foundation/log.h"
#include "foundation/options.h"
#include "frame/restart.h"
#include "frame/services.h"

#include <fmt/format.h>

#include <mutex>
#include <thread>

std::atomic<bool> g_startUpActive{false};
std::atomic<bool> g_mainLoopRunning{false};
std::atomic<int> g_exitThreadsRunning{0};
std::atomic<bool> g_exitEnded{false};

namespace {

constexpr const char* kProductName = "Vantrell_P3D";

// A restart is under way (from its exit request until WM_APP_START is posted); a
// request for a final exit meanwhile is kept here (-1: none) and turns the restart
// into that final exit once the aircraft are gone.
std::atomic<bool> g_restartInProgress{false};
std::atomic<int> g_exitDuringRestart{-1};
// Guards the changes of the three values above and of g_exiting together, so
// that a request never falls between two of them.
std::mutex s_exitStateMutex;

// Runs one step of the exit; an exception is reported and the exit goes on, so
// that the program always ends or restarts.
template <typename Step>
void lf_exitStep(Step&& step) {
    try {
        step();
    } catch (...) {
        gf_reportException("FinalExit");
    }
}

bool lf_waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto& sv = gf_frameServices();
    const auto deadline = sv.steadyNow() + limit;
    while (!done()) {
        if (sv.steadyNow() >= deadline) return false;
        sv.sleepFor(std::chrono::milliseconds(10));
    }
    return true;
}

// Before the exit thread touches the aircraft tables: the start-up thread (and the
// main loop on it) must have ended. Every wait of the start-up ends on g_exiting;
// a thread blocked on RealTraffic's connection is freed by closing it.
// A restart resets the tables and starts the next start-up thread, so it
// waits on until the thread has ended, unless the program is asked to end
// meanwhile. False when it did not end (in time).
bool lf_waitForStartUpThread(bool restart) {
    auto& t = gf_exitTimings();
    if (gf_waitForStartUpEnd(t.startUpEnd)) return true;
    gf_log("Waiting for the start-up thread to end ...");
    lf_exitStep([] { gf_frameServices().closeRealTraffic(); });
    if (gf_waitForStartUpEnd(t.startUpEndAfterClose)) return true;
    if (restart) {
        gf_logError("the start-up thread did not end, the restart waits for it");
        const auto endedOrClosed = [] { return !g_startUpActive.load() || g_exitDuringRestart.load() >= 0; };
        while (!lf_waitUntil(endedOrClosed, t.startUpEndAfterClose)) {
        }
        if (!g_startUpActive.load()) return true;
    }
    gf_logError("the start-up thread did not end, the exit goes on");
    return false;
}

// Final exit only: scan workers still writing their files are waited for.
void lf_waitForWorkers() {
    auto& sv = gf_frameServices();
    if (!lf_waitUntil([&] { return sv.runningWorkers() == 0; }, gf_exitTimings().workersDone))
        gf_logError(fmt::format("{} scan workers still running at exit", sv.runningWorkers()));
}

// What only a final exit does, after the common steps.
void lf_finalExitSteps() {
    auto& sv = gf_frameServices();
    lf_exitStep([] {
        DESTINATION.setAndSave("");
        BLOCK_CALLSIGN.setAndSave("");
    });
    lf_exitStep([&] { sv.logMatchingSummary(); });
    lf_exitStep([&] { sv.logNoMatchList(); });
}

// A final exit asked for during a restart: the reset has run already, or was left
// out because the main loop did not end.
void lf_turnIntoFinalExit(int reason) {
    auto& sv = gf_frameServices();
    g_exitReason = reason;
    g_restarting = false;
    gf_log(fmt::format("Exiting: {}", gf_exitReasonText(reason)));
    if (reason == EXIT_USER_CLOSED_SIM) {
        gf_log(fmt::format("User closed {}", kProductName));
        g_finalExit = true;
    }
    lf_finalExitSteps();
    lf_exitStep([&] { sv.emptyGhostCallsigns(); });
}

void lf_exitSequence(int delaySeconds) {
    auto& sv = gf_frameServices();
    auto& t = gf_exitTimings();
    const int reason = g_exitReason.load();
    const bool restart = gf_isRestartReason(reason);
    if (restart) {
        std::lock_guard lock(s_exitStateMutex);
        g_restartInProgress = true;
    }

    gf_log(fmt::format("Exiting: {}", gf_exitReasonText(reason)));
    if (reason == EXIT_RESTART) lf_exitStep([&] { sv.showMessage("Prepare for a restart ...", true); });

    lf_exitStep([&] { sv.stopReaders(); });
    sv.sleepFor(t.readersStopped);
    const bool loopEnded = lf_waitForStartUpThread(restart);
    // A reader the run phase started while the exit began is stopped too.
    lf_exitStep([&] { sv.stopReaders(); });

    if (loopEnded) {
        lf_exitStep([&] { sv.removeProgramAircraft(); });
        lf_exitStep([&] { sv.removeAllParkedStatic(); });
        lf_exitStep([&] { sv.handOverRemovals(); });
        sv.sleepFor(t.removalsHandedOver);
    } else {
        // The main loop may still touch the aircraft tables: they are left
        // alone, and the simulator link removes the program's objects when
        // it stops.
        gf_log("The aircraft tables are left to the main loop; the simulator link removes the objects");
    }

    lf_exitStep([&] { sv.closeRealTraffic(); });
    if (reason == EXIT_SYSTEM_ERROR) sv.sleepFor(t.systemError);
    if (reason == EXIT_USER_CLOSED_SIM) {
        gf_log(fmt::format("User closed {}", kProductName));
        g_finalExit = true;
    }
    lf_exitStep([&] { sv.stopSimClient(); });

    lf_exitStep([&] { sv.emptyMatchingCache(); });
    lf_exitStep([&] { sv.removeFlightPlanFolder(); });

    g_restarting = restart;
    if (!restart) lf_finalExitSteps();

    // The link thread ends first: its last call (the user's reserved stand)
    // still finds the park airport's stands, and on a restart its state is
    // reset below.
    lf_exitStep([&] { sv.joinSimClient(); });
    lf_exitStep([&] {
        if (sv.parkAirportActive()) sv.closeParkAirport();
    });

    if (restart) {
        // The restart waits for the main loop in vain only when the program was
        // asked to end meanwhile: it ends so, without the reset the main loop
        // would still see; the kept request below turns it into that exit.
        if (loopEnded) {
            lf_exitStep([&] { lf_resetForRestart(reason); });
            lf_exitStep([&] { lf_restartCountdown(delaySeconds); });
        }
        const bool window = sv.mainWindowExists();
        int finalReason = -1;
        {
            // The restart ends in one step: a request either came before it
            // (and turns the restart into that exit) or finds no exit pending.
            std::lock_guard lock(s_exitStateMutex);
            finalReason = g_exitDuringRestart.exchange(-1);
            g_restartInProgress = false;
            if (finalReason < 0) {
                // The new start-up counts as running from now on, so that an
                // exit requested right after this waits for it.
                g_startUpActive = window;
                g_exiting = false;
            }
        }
        if (finalReason < 0) {
            if (window) sv.postStart();
            return;
        }
        lf_turnIntoFinalExit(finalReason);
    } else {
        lf_exitStep([&] { sv.emptyGhostCallsigns(); });
    }

    // The simulator link's thread has been asked to stop: it ends before the
    // program does, so that nothing of it runs while the process winds down.
    lf_exitStep([&] { sv.joinSimClient(); });
    lf_waitForWorkers();
    {
        std::lock_guard lock(s_exitStateMutex);
        g_exitEnded = true;
        g_exiting = false;
    }
    if (sv.mainWindowExists()) sv.postExit();
}

} // namespace

const char* gf_exitReasonText(int reason) {
    static constexpr const char* kTexts[] = {"NOT_YET_SET", "SIM WAS CLOSED",  "RESTART",
                                             "RESTART_IPP", "USER CLOSED SIM", "SYSTEM ERROR"};
    return (reason >= 0 && reason < 6) ? kTexts[reason] : kTexts[0];
}

ExitTimings& gf_exitTimings() {
    static ExitTimings timings;
    return timings;
}

bool gf_waitForStartUpEnd(std::chrono::milliseconds limit) {
    return lf_waitUntil([] { return !g_startUpActive.load(); }, limit);
}

int gf_requestExit(int reason, int delaySeconds) {
    std::lock_guard lock(s_exitStateMutex);
    if (g_exitEnded) return 1;
    if (g_exiting.exchange(true)) {
        // A restart is counting down: a request to end the program is kept and
        // ends it; another restart request is refused (one is under way).
        if (g_restartInProgress && !gf_isRestartReason(reason)) {
            int none = -1;
            g_exitDuringRestart.compare_exchange_strong(none, reason);
        }
        return 1;
    }
    if (gf_isRestartReason(reason)) {
        g_exitDuringRestart = -1;
        g_restartInProgress = true;
    }
    g_exitReason = reason;
    ++g_exitThreadsRunning;
    std::thread([delaySeconds] {
        FinalExit(delaySeconds);
        --g_exitThreadsRunning;
    }).detach();
    return 0;
}

void FinalExit(int delaySeconds) {
    try {
        lf_exitSequence(delaySeconds);
    } catch (...) {
        // Only the waits can get here; the program must still end.
        gf_reportException("FinalExit");
        {
            std::lock_guard lock(s_exitStateMutex);
            g_restartInProgress = false;
            g_exitEnded = true;
            g_exiting = false;
        }
        try {
            if (gf_frameServices().mainWindowExists()) gf_frameServices().postExit();
        } catch (...) {
        }
    }
}

void lf_restartCountdown(int seconds) {
    if (seconds <= 0) return;
    auto& sv = gf_frameServices();
    // The line is followed by five empty lines.
    gf_log(fmt::format("Restarting after {} seconds", seconds));
    for (int i = 0; i < 5; ++i) gf_log(std::string_view{});
    for (int i = 0; i < seconds; ++i) {
        if (g_exitDuringRestart.load() >= 0 || g_finalExit) break;
        const int left = seconds - i;
        sv.showMessage(fmt::format("Restarting after {} second{}", left, left == 1 ? "" : "s"), false);
        sv.sleepFor(gf_exitTimings().countdownStep);
    }
}
