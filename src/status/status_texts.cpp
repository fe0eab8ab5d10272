/*
 * Reads and writes window texts through member pointers under one mutex.
 */
#include "status/status_texts.h"

void gf_setStatusText(StatusText member, std::string text, const shell::Rect& band)
{
    {
        std::lock_guard lock(g_mainWindow.messageMutex);
        g_mainWindow.*member = std::move(text);
    }
    // Asked after the lock is released, so painting can take the mutex.
    gf_repaint(band);
}

std::string gf_statusText(StatusText member)
{
    std::lock_guard lock(g_mainWindow.messageMutex);
    return g_mainWindow.*member;
}

void gf_repaint(const shell::Rect& band)
{
    if (g_mainWindow.hwnd) shell::gf_shell().invalidate(band);
}
