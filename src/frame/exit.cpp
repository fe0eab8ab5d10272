#include "frame/exit.h"

#include "foundation/log.h"
#include "platform/window_shell.h"

#include <fmt/format.h>

#include <thread>

std::atomic<bool> g_exiting{false};
std::atomic<int> g_exitReason{EXIT_NOT_YET_SET};
std::atomic<bool> g_finalExit{false};

namespace {
const char* lf_exitReasonText(int reason) {
    static constexpr const char* kTexts[] = {"NOT_YET_SET", "SIM WAS CLOSED",
                                             "RESTART",     "RESTART_IPP",
                                             "USER CLOSED SIM", "SYSTEM ERROR"};
    return (reason >= 0 && reason < 6) ? kTexts[reason] : "NOT_YET_SET";
}
} // namespace

int gf_requestExit(int reason, int delaySeconds) {
    if (g_exiting.exchange(true)) return 1;
    g_exitReason = reason;
    std::thread(FinalExit, delaySeconds).detach();
    return 0;
}

void FinalExit(int /*delaySeconds*/) {
    const int reason = g_exitReason.load();
    gf_log(fmt::format("Exiting: {}", lf_exitReasonText(reason)));
    if (reason == EXIT_USER_CLOSED_SIM) {
        gf_log(fmt::format("User closed {}", "Vantrell_P3D"));
        g_finalExit = true;
    }
    shell::gf_shell().postAppMessage(shell::WM_APP_EXIT);
}
