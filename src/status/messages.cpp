/*
 * Keeps the message line and the error line of the status window, both under messageMutex, and
 * requests the repaint after releasing it. An error empties the message and blocks new ones until
 * it is removed. Message age is counted in ticks of messageClock.
 */
#include "status/messages.h"

#include <algorithm>

#include <fmt/format.h>

#include "foundation/log.h"
#include "status/main_window.h"
#include "status/status_texts.h"
#include "status/window_layout.h"

namespace {
constexpr int kMessageSeconds = 25;
}

void gf_showMessage(const std::string& text, bool log)
{
    MainWindow& w = g_mainWindow;
    {
        std::lock_guard lock(w.messageMutex);
        if (!w.errorText.empty()) return;
        w.messageText = text;
        // Stamp 0 means no message, so one shown at clock 0 gets 1. One shown at 40 expires at 65.
        w.messageStamp = text.empty() ? 0 : std::max<std::int32_t>(1, w.messageClock);
        if (log && !text.empty()) gf_log(text);
    }
    gf_repaint(kMessageBand);
}

void gf_clearMessage() { gf_showMessage({}, true); }

void gf_showError(std::string_view text)
{
    MainWindow& w = g_mainWindow;
    {
        std::lock_guard lock(w.messageMutex);
        w.messageText.clear();
        w.messageStamp = 0;
        w.errorText = std::string(text);
        gf_log(fmt::format("Error {}", text));
    }
    gf_repaint(kMessageBand);
}

void gf_clearError()
{
    {
        std::lock_guard lock(g_mainWindow.messageMutex);
        g_mainWindow.errorText.clear();
    }
    // Called after the lock is released, because gf_showMessage takes the same non-recursive
    // mutex.
    gf_clearMessage();
}

void gf_messageClockTick()
{
    MainWindow& w = g_mainWindow;
    bool expired = false;
    {
        // The clearing is made under the same lock, so that a message shown
        // meanwhile is not taken for the old one.
        std::lock_guard lock(w.messageMutex);
        const std::int32_t clock = ++w.messageClock;
        expired = w.messageStamp > 0 && clock - w.messageStamp >= kMessageSeconds;
        if (expired) {
            w.messageText.clear();
            w.messageStamp = 0;
        }
    }
    if (expired) gf_repaint(kMessageBand);
}
