#pragma once
// Writing the texts of the status window from any thread, and repaint requests.
#include <string>

#include "platform/window_shell.h"
#include "status/main_window.h"

using StatusText = std::string MainWindow::*;

// Assigns the text member under the message mutex and asks for a repaint of the band.
void gf_setStatusText(StatusText member, std::string text, const shell::Rect& band);
// A copy of the text member, taken under the message mutex.
std::string gf_statusText(StatusText member);
// Asks for the band to be repainted (nothing while the window does not exist).
void gf_repaint(const shell::Rect& band);
