/*
 * Owns the single status window state, creates the window from it and resets it for a restart.
 * gf_mainWindowState builds the state at its first use, and the constructor sets ready as its last
 * step. initInstance waits for that mark, reads the stored position and passes it to the window
 * shell. Position values lying exactly on a limit are treated as invalid, both when they are read
 * at the start and when they are checked after the final exit.
 */
#include "status/main_window.h"

#include <chrono>
#include <thread>

#include <pugixml.hpp>

#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "platform/window_shell.h"
#include "status/reader_status.h"
#include "status/status_texts.h"
#include "status/window_layout.h"

MainWindow::MainWindow()
    : windowX(kMainWindowXKey, kMainWindowXDefault, kMainWindowPosMin, kMainWindowPosMax),
      windowY(kMainWindowYKey, kMainWindowYDefault, kMainWindowPosMin, kMainWindowPosMax),
      redBrush(colour::red),
      lightBlueBrush(colour::lightBlue),
      blackBrush(colour::black),
      greenBrush(colour::green),
      yellowBrush(colour::yellow),
      blackPen(colour::black),
      whitePen(colour::white),
      gridLines{{{0, 140, 880, 140},
                 {0, 168, 642, 168},
                 {0, 196, 642, 196},
                 {0, 224, 642, 224},
                 {0, 252, 642, 252},
                 {0, 280, 642, 280},
                 {0, 308, 880, 308},
                 {642, 140, 642, 308}}},
      qnh(g_qnhShown),
      rtConnected(g_rtConnectedShown),
      trafficReaderState(g_trafficReaderState),
      weatherReaderState(g_weatherReaderState)
{
    // The options loader reads and writes the two position options with the others.
    gf_registerWindowPositionOptions(&windowX, &windowY);
    ready.store(true, std::memory_order_seq_cst);
}

MainWindow::~MainWindow()
{
    // The registered pointers lead to members of this object, so they are withdrawn before the
    // members are destroyed.
    gf_registerWindowPositionOptions(nullptr, nullptr);
    hdc = nullptr;
}

MainWindow& gf_mainWindowState()
{
    // The language runs this construction once, even when several threads make the first call
    // together.
    static MainWindow window;
    return window;
}

namespace {

// A coordinate stored exactly on a limit is the mark of a window that was
// minimised or lost; it is replaced by the default and saved.
void lf_replaceClampedByDefault(Parameter<int>& option)
{
    if (option.value == option.minValue || option.value == option.maxValue) {
        // The default is clamped too, so the stored value stays within the limits.
        option.value = option.clamp(option.defaultValue);
        option.save();
    }
}

// Same limit test as above, but the coordinate goes back to the value it had before the exit
// stored the new one.
void lf_revertClamped(Parameter<int>& option, int previous)
{
    if (option.value == option.minValue || option.value == option.maxValue) {
        option.value = option.clamp(previous);
        option.save();
    }
}

// Reads the window position from "parameters.xml"; a missing or unreadable
// file leaves the current values.
void lf_readWindowPosition(MainWindow& window)
{
    pugi::xml_document doc;
    bool loaded = false;
    {
        // The lock is held for loading the file only; the options are then read from the parsed
        // copy.
        std::lock_guard lock(gf_parametersFileMutex());
        loaded = static_cast<bool>(doc.load_file(g_parametersPath.path().c_str()));
    }
    if (!loaded) return;
    window.windowX.read(doc, false);
    window.windowY.read(doc, false);
    lf_replaceClampedByDefault(window.windowX);
    lf_replaceClampedByDefault(window.windowY);
}

}  // namespace

bool initInstance(const std::string& className)
{
    MainWindow& window = g_mainWindow;
    for (int sleeps = 0; !window.ready.load(); ++sleeps) {
        // Gives up after 18 sleeps of 50 ms, about 0.9 seconds in all.
        if (sleeps == 18) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto handlers = shell::findWindowClass(className);
    if (!handlers) return false;
    lf_readWindowPosition(window);

    shell::WindowSpec wanted;
    wanted.title = className;
    wanted.x = window.windowX.value;
    wanted.y = window.windowY.value;
    wanted.width = kWindowWidth;
    wanted.height = kWindowHeight;
    wanted.background = window.blackBrush;
    if (!shell::gf_shell().createMainWindow(wanted, *handlers)) return false;
    // Set only after the shell has created the window; on the failing returns above it stays
    // unchanged and no repaint call is registered.
    window.hwnd = true;
    // The RealTraffic side asks for its part of the status panel to be repainted.
    gf_setStatusBandRepaint([] { gf_repaint(kStatusBand); });
    return true;
}

void gf_revertClampedWindowPosition(int previousX, int previousY)
{
    // Each axis is judged alone, so one may be put back while the other keeps its new value.
    lf_revertClamped(g_mainWindow.windowX, previousX);
    lf_revertClamped(g_mainWindow.windowY, previousY);
}

void gf_resetStatusWindow()
{
    MainWindow& w = g_mainWindow;
    {
        std::lock_guard lock(w.messageMutex);
        for (std::string* text : {&w.messageText, &w.errorText, &w.qualityText, &w.simText, &w.userStandName,
                                  &w.parkAirportInfo, &w.airportFileSource, &w.userAircraftTitle,
                                  &w.parkAirportName, &w.reservedStandName})
            text->clear();
        // Clock and stamp are reset under the mutex that gf_messageClockTick takes, so a tick
        // cannot compare a new clock with an old stamp.
        w.messageClock = 0;
        w.messageStamp = 0;
    }
    gf_setRtEditionText({});
    w.rtNotUsed = true;
    // rtConnected, like qnh and the two reader states below, is a reference, so these resets also
    // change the values the readers keep.
    for (std::atomic<bool>* flag : {&w.rtConnected, &w.parkAirportActive, &w.simConnected, &w.flightRunning,
                                    &w.handmadeFile, &w.staticsPlaced})
        flag->store(false);
    w.wingSpanKnown = true;
    for (std::atomic<std::int32_t>* count : {&w.maxPark, &w.parkedStaticCount, &w.standUpdatesShown,
                                             &w.liveCount, &w.parkedLiveCount, &w.standCount, &w.rtTrafficWeek})
        count->store(0);
    w.qnh = 0;
    w.averageFitStatic = -1.0f;
    w.averageParkedLive = -1.0f;
    w.trafficReaderState = 3;
    w.weatherReaderState = 3;
    gf_repaint(kClientArea);
}
