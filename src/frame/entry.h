#pragma once
// The process entry, its GUI thread and the main window's procedure.
#include <filesystem>
#include <thread>

#include "platform/window_shell.h"

extern std::jthread g_startUpThread;    // the start-up thread, detached at once

// The process entry: -1 when another instance runs, else the message loop's exit code.
int gf_processEntry();

// Registers the window class, creates the window, ensures the data folder, posts
// WM_APP_START and runs the message loop; returns its exit code.
int lf_windowMain();

// The main window's procedure: creation of the controls, paint, close button,
// the commands of check boxes and buttons, Enter in an edit box, and the two
// application messages.
shell::WindowHandlers lf_windowProcedure();
