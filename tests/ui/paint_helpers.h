#pragma once
// Helpers of the paint tests: a fresh window state, a recorded paint and
// look-ups in what it drew.
#include <optional>

#include "foundation/options.h"
#include "platform/window_shell.h"
#include "status/main_window.h"
#include "ui/paint.h"
#include "status/status_texts.h"
#include "status/window_layout.h"

namespace painttest {

using shell::PaintCall;
using shell::RecordingCanvas;
using shell::Rgb;

inline constexpr Rgb kGreen{50, 205, 50};
inline constexpr Rgb kYellow{255, 255, 0};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kBlack{0, 0, 0};

// The window state of a fresh start.
inline void lf_freshState()
{
    gf_resetStatusWindow();
    MainWindow& w = g_mainWindow;
    w.liveryCount = -1;
    w.simaddonCount = 0;
    w.thirdpartyCount = 0;
    w.orbxAirportsDone = true;
    w.reservedStandFound = false;
    w.maxParkPercent = 0;
    WEEK.value = false;
}

inline RecordingCanvas lf_paint()
{
    RecordingCanvas canvas;
    gf_paintWindow(canvas);
    return canvas;
}

// The last text drawn with its top-left corner at (x, y).
inline const PaintCall* lf_textAt(const RecordingCanvas& c, int x, int y)
{
    const PaintCall* found = nullptr;
    for (const PaintCall& call : c.calls)
        if (call.kind == PaintCall::Kind::Text && call.rect.left == x && call.rect.top == y) found = &call;
    return found;
}

// The colour of the last fill of exactly this rectangle.
inline std::optional<Rgb> lf_fillOf(const RecordingCanvas& c, const shell::Rect& r)
{
    std::optional<Rgb> colour;
    for (const PaintCall& call : c.calls)
        if (call.kind == PaintCall::Kind::FillRect && call.rect == r) colour = call.colour;
    return colour;
}

inline void lf_activeParkAirport(MainWindow& w)
{
    gf_setStatusText(&MainWindow::parkAirportName, "EDDF (FRA)", kParkingBand);
    w.parkAirportActive = true;
}


}  // namespace painttest
