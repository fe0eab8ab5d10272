// The run state flags and the hand-down of exit requests (see run_state.h).
#include "foundation/run_state.h"

#include <fmt/format.h>

#include "foundation/log.h"
#include "foundation/options.h"

std::atomic<bool> g_exiting{false};
std::atomic<int> g_exitReason{EXIT_NOT_YET_SET};
std::atomic<bool> g_finalExit{false};
std::atomic<bool> g_restarting{false};
std::atomic<bool> g_startingUp{true};

std::atomic<bool> g_realTrafficOnThisPc{true};
std::atomic<int> g_userMaxLive{-1};
std::atomic<int> g_savedLateralRange{kLateralRangeDefault};

namespace {
std::atomic<ExitRequestHandler> g_exitRequestHandler{nullptr};
}

int gf_fileExitRequest(int reason, int delaySeconds) {
    // Loaded once, so the handler tested is the one called. It runs on the caller's thread,
    // outside any lock taken here.
    const ExitRequestHandler handler = g_exitRequestHandler.load();
    if (handler == nullptr) {
        gf_logError(fmt::format("exit request {} before the program was set up, refused", reason));
        return 1;
    }
    return handler(reason, delaySeconds);
}

// The exchange swaps and returns the former handler in one atomic step, so no handler set by
// another thread is lost unseen and the caller can put the former one back.
ExitRequestHandler gf_setExitRequestHandler(ExitRequestHandler handler) { return g_exitRequestHandler.exchange(handler); }
