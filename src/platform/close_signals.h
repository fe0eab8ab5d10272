#pragma once
// The user's close from outside the window: on this system Ctrl-C (SIGINT) and
// SIGTERM ask the program to end, and they take the same path as the window's
// close button.
#include <functional>

// Blocks SIGINT and SIGTERM in the calling thread and in every thread it starts
// afterwards (call it before any other thread exists), and starts a thread that
// waits for them and calls `onClose` once for each one that arrives.
void gf_onCloseSignals(std::function<void()> onClose);
