// SIGINT and SIGTERM turned into the program's close request: the signals are
// blocked everywhere and taken by one waiting thread with sigwait, so the
// callback runs as ordinary code, never inside a signal handler.
#include "platform/close_signals.h"

#include <pthread.h>
#include <signal.h>

#include <thread>

void gf_onCloseSignals(std::function<void()> onClose)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
    // Lives as long as the process; it holds nothing that needs an orderly end.
    std::thread([set, onClose = std::move(onClose)] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) == 0) onClose();
        }
    }).detach();
}
