#include "ui/paint.h"

#include "ui/main_window.h"
#include "platform/window_shell.h"

void gf_paintWindow(shell::Canvas& canvas) {
    std::lock_guard lock(g_mainWindow.messageMutex);
    const shell::Font font{16, false, false, false};
    if (!g_mainWindow.errorText.empty())
        canvas.drawText(10, 496, g_mainWindow.errorText, font, {255, 0, 0});
    else
        canvas.drawText(10, 496, g_mainWindow.message, font, {255, 255, 255});
}
