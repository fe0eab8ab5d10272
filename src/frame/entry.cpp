#include "frame/entry.h"

#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/parameter_file.h"
#include "foundation/week_time.h"
#include "frame/command_actions.h"
#include "frame/exit.h"
#include "frame/option_input.h"
#include "frame/program_state.h"
#include "frame/start_up.h"
#include "platform/close_signals.h"
#include "platform/single_instance.h"
#include "platform/window_shell.h"
#include "status/main_window.h"
#include "status/messages.h"
#include "ui/option_controls.h"
#include "ui/paint.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>

std::jthread g_startUpThread;

namespace {

constexpr const char* kProductName = "Vantrell_P3D";

// The program's own name; also the window class name and the window title.
std::string lf_className() { return kProductName; }

void lf_startStartUpThread() {
    g_startUpThread = std::jthread([] { lf_startUpVNTR(); });
    g_startUpThread.detach();
}

// Stores where the window stands, each coordinate clamped to its option's limits.
void lf_saveWindowPosition() {
    const shell::Rect rect = shell::gf_shell().windowRect();
    const int previousX = g_mainWindow.windowX.value;
    const int previousY = g_mainWindow.windowY.value;
    const auto store = [](Parameter<int>& option, int coordinate) {
        option.value = std::clamp(coordinate, option.minValue, option.maxValue);
        option.save();
    };
    store(g_mainWindow.windowX, rect.left);
    store(g_mainWindow.windowY, rect.top);
    gf_revertClampedWindowPosition(previousX, previousY);
}

// The last steps of a final exit, on the GUI thread.
void lf_finalSteps() {
    try {
        lf_saveWindowPosition();
    } catch (const std::exception& e) {
        gf_logError(fmt::format("window position not saved: {}", e.what()));
    }
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    gf_log(gf_asctimeUtc(now));
    gf_closeLog();
    // A system error ends the program with a code that says so.
    shell::gf_shell().quit(g_exitReason.load() == EXIT_SYSTEM_ERROR ? 1 : 0);
}

void lf_onAppMessage(unsigned message) {
    if (message == shell::WM_APP_START)
        lf_startStartUpThread();
    else if (message == shell::WM_APP_EXIT)
        lf_finalSteps();
}

void lf_onClose() {
    gf_showMessage(fmt::format("Close window button clicked, closing {} ...", kProductName), false);
    gf_requestExit(EXIT_USER_CLOSED_SIM, 0);
}

// A close signal that came before the window could take it is kept until the
// window runs: 0 no window yet, 1 the window takes closes, 2 a close is waiting.
std::atomic<int> s_signalCloseState{0};

void lf_onCloseSignal() {
    int state = 0;
    if (s_signalCloseState.compare_exchange_strong(state, 2) || state == 2) return;
    lf_onClose();
}

} // namespace

shell::WindowHandlers lf_windowProcedure() {
    shell::WindowHandlers h;
    h.onCreate = [] { gf_createControls(shell::gf_shell(), gf_editBoxProcs()); };
    h.onPaint = [](shell::Canvas& canvas) { gf_paintWindow(canvas); };
    h.onClose = lf_onClose;
    h.onCommand = [](shell::ControlId id) {
        if (!lf_onCommand(id)) gf_log(fmt::format("command {} not handled", id));
    };
    // Only Enter applies an edit box: a lost focus leaves the typed text as it is.
    h.onEditEnter = [](shell::ControlId id) { gf_editBoxEnter(id); };
    h.onAppMessage = lf_onAppMessage;
    return h;
}

namespace {

// Makes sure the data folder exists (the one folder, not its parents).
void lf_ensureDataFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::filesystem::path folder = g_dataFolder;
    const auto status = fs::status(folder, ec);
    if (ec && status.type() != fs::file_type::not_found) throw fs::filesystem_error("exists", folder, ec);
    if (!fs::exists(status)) {
        // A fresh user account may not have its application-data folder yet.
        fs::create_directories(folder.parent_path(), ec);
        fs::create_directory(folder, ec);
        if (ec) throw fs::filesystem_error("create_directory", folder, ec);
    }
}

} // namespace

int lf_windowMain() {
    gf_connectUnits();
    const std::string className = lf_className();
    shell::registerWindowClass(className, lf_windowProcedure());
    auto& ui = shell::gf_shell();
    ui.setControlColours({153, 204, 255}, {0, 0, 0});
    if (!initInstance(className)) {
        gf_log("initInstance failed");
        return 0;
    }
    try {
        lf_ensureDataFolder();
    } catch (const std::exception& e) {
        // Without its data folder the program can store no options: say why and end.
        const std::string text = fmt::format("The data folder {} cannot be created: {}", g_dataFolder.string(),
                                             e.what());
        gf_logError(text);
        std::cerr << text << '\n';
        gf_closeLog();
        return 1;
    }
    if (g_mainWindow.hwnd) ui.postAppMessage(shell::WM_APP_START);
    if (s_signalCloseState.exchange(1) == 2) lf_onClose();
    const int code = ui.runMessageLoop();
    // The exit thread posted the last message and is about to end: let it.
    for (int i = 0; i < 200 && g_exitThreadsRunning > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return code;
}

int gf_processEntry() {
    // Ctrl-C and SIGTERM close the program as its close button does (before any
    // thread is started, so that every thread leaves them to the one waiter).
    gf_onCloseSignals(lf_onCloseSignal);
    const std::string lockName = "Local\\$Vantrell_P3D$";
    switch (gf_acquireSingleInstance(lockName)) {
        case InstanceLock::taken:
            break;
        case InstanceLock::heldElsewhere:
            std::cerr << kProductName << " is already running\n";
            return -1;
        case InstanceLock::notUsable:
            // Someone else's file must not keep this user from starting.
            std::cerr << "The lock file " << gf_singleInstanceLockFile(lockName).string()
                      << " belongs to another user and is not used\n";
            break;
    }
    try {
        lf_openLog();
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return lf_windowMain();
}
