/*
 * Stores message and error texts under messageMutex, then has their strip of the window repainted
 * after releasing it.
 */
#include "ui/messages.h"

#include "foundation/log.h"
#include "platform/window_shell.h"
#include "ui/main_window.h"

#include <fmt/format.h>

void gf_showMessage(const std::string& text, bool log) {
    {
        std::lock_guard lock(g_mainWindow.messageMutex);
        // While an error is set, new messages and clearing are ignored, logging included.
        if (!g_mainWindow.errorText.empty()) return;
        g_mainWindow.message = text;
        // At clock 0 the stamp becomes 1, since 0 means no message.
        g_mainWindow.messageStamp = text.empty() ? 0 : std::max(1LL, g_mainWindow.messageClock);
    }
    shell::gf_shell().invalidate({0, 392, 880, 516});
    if (log && !text.empty()) gf_log(text);
}

void gf_clearMessage() { gf_showMessage({}, false); }

void gf_showError(std::string_view text) {
    {
        std::lock_guard lock(g_mainWindow.messageMutex);
        g_mainWindow.errorText = std::string(text);
        g_mainWindow.message.clear();
    }
    gf_log(fmt::format("Error {}", text));
    shell::gf_shell().invalidate({0, 392, 880, 516});
}
