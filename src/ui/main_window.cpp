/*
 * Creates the status window at a fixed position and size with the handlers found for its class
 * name, and keeps its state in one object built on first use.
 */
#include "ui/main_window.h"

#include "ui/paint.h"
#include "platform/window_shell.h"

MainWindow& gf_mainWindowState() {
    static MainWindow window;
    return window;
}

bool initInstance(const std::string& className) {
    auto handlers = shell::findWindowClass(className);
    if (!handlers) return false;
    shell::WindowSpec spec;
    spec.title = className;
    spec.x = 400;
    spec.y = 20;
    spec.width = 880;
    spec.height = 516;
    spec.background = {0, 0, 0};
    if (!shell::gf_shell().createMainWindow(spec, *handlers)) return false;
    g_mainWindow.hwnd = true;
    return true;
}
