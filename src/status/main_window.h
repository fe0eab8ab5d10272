#pragma once
// The state of the status window: every text, counter and flag it shows, the
// colours it paints with, and its position options.
//
// Threads: the texts are guarded by messageMutex (write them with
// gf_setStatusText, read them with gf_statusText); the numbers and flags are
// atomics written with single stores by their owners and read by the paint.
// A writer changes the state and asks for a repaint of the band (gf_repaint);
// only the GUI thread paints.
//
// The RealTraffic reader states, the connection flag and the QNH are kept by
// the traffic intake (traffic/reader_status.h); the members of the same names
// here refer to them, so either name reaches the one value.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "foundation/parameter.h"
#include "platform/window_shell.h"

namespace shell {
class Canvas;
}

struct GridLine {
    int x1, y1, x2, y2;
};

class MainWindow {
public:
    MainWindow();
    virtual ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    Parameter<int> windowX;  // "MAIN_WINDOW_X", left edge on the screen
    Parameter<int> windowY;  // "MAIN_WINDOW_Y", top edge on the screen

    // Brushes and pens.
    const shell::Rgb redBrush;        // error line, red squares
    const shell::Rgb lightBlueBrush;  // options band
    const shell::Rgb blackBrush;      // title, status and parking bands
    const shell::Rgb greenBrush;      // message line, green squares
    const shell::Rgb yellowBrush;     // yellow squares
    const shell::Rgb blackPen;        // grid of the options band, square divider
    const shell::Rgb whitePen;        // band separators
    std::array<GridLine, 8> gridLines;  // the grid of the options band

    // Guards every text member below (and the drawing of the message line).
    std::mutex messageMutex;
    shell::Canvas* hdc = nullptr;  // the canvas of the paint in progress (GUI thread)
    bool hwnd = false;             // the main window exists (set by initInstance)

    // ---- texts, under messageMutex ----
    std::string messageText;        // the message line
    std::string errorText;          // the error line; while set the message line is frozen
    std::string userAircraftTitle;  // title of the user aircraft
    std::string parkAirportInfo;    // first text of the park-airport row
    std::string airportFileSource;  // publisher of the loaded park airport file
    std::string qualityText;        // quality-factor text of the park airport file
    std::string simText;            // simulator line
    std::string userStandName;      // stand the user aircraft stands on
    // Display copies of main-loop state (the paint never reads the main loop's own strings):
    std::string parkAirportName;    // display name of the park airport; empty when there is none
    std::string reservedStandName;  // reserved stand of the active park airport; empty when none

    // ---- numbers and flags ----
    std::atomic<float> averageFitStatic{-1.0f};   // hours
    std::atomic<float> averageParkedLive{-1.0f};  // hours
    std::atomic<std::int64_t> liveryCount{-1};
    int parkingRowY = 399;  // first parking row; the second is 28 pixels lower
    std::atomic<std::int32_t> messageClock{0};  // seconds, advanced by the main loop
    std::atomic<std::int32_t> messageStamp{0};  // clock when the message was shown (>= 1); 0: none
    std::atomic<std::int32_t> standUpdatesShown{0};
    std::atomic<std::int32_t> liveCount{0};     // live aircraft in the simulator and not parked
    std::atomic<std::int32_t> simaddonCount{0};
    std::atomic<std::int32_t> thirdpartyCount{0};
    std::atomic<std::int32_t> maxPark{0};
    std::atomic<std::int32_t> maxParkPercent{0};
    std::atomic<std::int32_t> parkedLiveCount{0};
    std::atomic<std::int32_t> parkedStaticCount{0};
    std::atomic<int>& qnh;                      // hPa
    std::atomic<std::int32_t> standCount{0};
    std::atomic<std::int32_t> renewalCountdown{0};  // minutes
    std::atomic<std::int32_t> rtTrafficWeek{0};     // RealTraffic week count of the park airport file
    std::atomic<bool> handmadeFile{false};
    std::atomic<bool> rtNotUsed{true};
    std::atomic<bool>& rtConnected;
    std::atomic<bool> parkAirportActive{false};
    std::atomic<bool> simConnected{false};
    std::atomic<bool> flightRunning{false};
    std::atomic<bool> wingSpanKnown{true};
    std::atomic<bool> orbxAirportsDone{true};
    std::atomic<bool> staticsPlaced{false};
    std::atomic<bool> reservedStandFound{false};
    std::atomic<int>& trafficReaderState;  // 1 receiving, 2 stalled, 3 stopped
    std::atomic<int>& weatherReaderState;  // the same for the QNH reader
    std::atomic<bool> ready{false};        // set last by the constructor
};

MainWindow& gf_mainWindowState();
#define g_mainWindow (gf_mainWindowState())

// Creates and shows the main window, with the class name as its title, at the
// position stored in "parameters.xml". False when it cannot be created.
bool initInstance(const std::string& className);

// After the final exit stored the window position: a coordinate that lies on
// its limit (a minimised window) gets the previous value back and is saved.
void gf_revertClampedWindowPosition(int previousX, int previousY);

// A restart: the window state back to its start values (the counts of the
// start-up scans, the reserved-stand flag, the max-park percentage and the
// renewal countdown stay). Repaints the window.
void gf_resetStatusWindow();
