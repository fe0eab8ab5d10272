/*
 * Paints the status window in one pass from back to front: bands and separator lines first, then
 * the title, grid, panels, option labels and message line over them. gf_paintWindow first copies
 * the shared texts into a PaintTexts and hands that copy to the parts that need it, while other
 * figures are read directly from g_mainWindow. Text drawn by these parts goes through lf_textOut,
 * which tests the encoding before it reaches the canvas. The order of the calls matters, since a
 * later fill would cover what was drawn before it.
 */
#include "ui/paint.h"

#include <mutex>

#include <fmt/format.h>

#include "base/utf.h"
#include "foundation/log.h"
#include "foundation/version.h"
#include "status/reader_status.h"
#include "status/main_window.h"
#include "ui/option_labels.h"
#include "ui/paint_internal.h"
#include "status/window_layout.h"

namespace {

constexpr std::string_view kProductName = "Vantrell_P3D";
constexpr std::string_view kTitleNotice = "live traffic beside the simulator";

// The text that was last refused, so that a text repainted every second is
// logged once only (GUI thread).
std::string s_lastRefusedText;

void lf_paintTitleBand(shell::Canvas& canvas)
{
    // The three texts share the band's height but have adjoining clips, split at 390 and 632, so a
    // long version text is cut off instead of running into the product name.
    const int top = kTitleBand.top, bottom = kTitleBand.bottom;
    lf_textOut(canvas, 3, 7, fmt::format("Version {}", g_programVersion().toString()), colour::green,
               {0, top, 390, bottom});
    lf_textOut(canvas, 390, 7, kProductName, colour::green, {390, top, 632, bottom});
    lf_textOut(canvas, 632, 7, kTitleNotice, colour::green, {632, top, kTitleBand.right, bottom});
}

// An error takes precedence: while errorText is not empty, messageText is not drawn, even if both
// are set. With neither, the band is left plain green.
void lf_paintMessageLine(shell::Canvas& canvas, const MainWindow& w, const PaintTexts& texts)
{
    const shell::Rect clip{3, kMessageBand.top, kMessageBand.right, kMessageBand.bottom};
    if (!texts.errorText.empty()) {
        canvas.fillRect(kMessageBand, w.redBrush);
        lf_textOut(canvas, 3, 455, texts.errorText, colour::yellow, clip);
    } else {
        canvas.fillRect(kMessageBand, w.greenBrush);
        if (!texts.messageText.empty()) lf_textOut(canvas, 3, 455, texts.messageText, colour::yellow, clip);
    }
}

PaintTexts lf_copyTexts(MainWindow& w)
{
    PaintTexts t;
    // Fetched before messageMutex is taken, so the two locks are not held together here and no
    // lock order arises between them.
    t.rtEditionText = gf_rtEditionText();  // kept by the RealTraffic side under its own lock
    // Held until the return, so the texts copied below belong to the same moment.
    std::lock_guard lock(w.messageMutex);
    t.messageText = w.messageText;
    t.errorText = w.errorText;
    t.userAircraftTitle = w.userAircraftTitle;
    t.parkAirportInfo = w.parkAirportInfo;
    t.airportFileSource = w.airportFileSource;
    t.qualityText = w.qualityText;
    t.simText = w.simText;
    t.userStandName = w.userStandName;
    t.parkAirportName = w.parkAirportName;
    t.reservedStandName = w.reservedStandName;
    return t;
}

}  // namespace

void lf_textOut(shell::Canvas& canvas, int x, int y, std::string_view text, shell::Rgb colour,
                const shell::Rect& clip)
{
    if (!gf_isUtf8(text)) {
        // Compared by content, not by address, because each paint works on fresh copies of the
        // texts.
        if (s_lastRefusedText != text) {
            s_lastRefusedText = std::string(text);
            gf_log(fmt::format("{} conversion exception {}, error code: {}", text, "invalid UTF-8", 1));
        }
        return;
    }
    // Everything drawn through either overload ends here, which gives it the same font.
    canvas.drawText(x, y, text, kWindowFont, colour, std::nullopt, clip);
}

void lf_textOut(shell::Canvas& canvas, int x, int y, std::string_view text, bool enabled, const shell::Rect& clip)
{
    lf_textOut(canvas, x, y, text, enabled ? colour::black : colour::grey, clip);
}

void gf_paintWindow(shell::Canvas& canvas)
{
    MainWindow& w = g_mainWindow;
    const PaintTexts texts = lf_copyTexts(w);
    // The canvas belongs to the caller, so this pointer is valid only during the paint and is
    // cleared at the end.
    w.hdc = &canvas;

    canvas.fillRect(kTitleBand, w.blackBrush);
    canvas.fillRect(kStatusBand, w.blackBrush);
    canvas.fillRect(kOptionsBand, w.lightBlueBrush);
    canvas.fillRect(kParkingBand, w.blackBrush);
    // A first coat only: lf_paintMessageLine fills this band again in red or green once it knows
    // which text applies.
    canvas.fillRect(kMessageBand, w.greenBrush);
    for (int y : {28, 113, 449, 392}) canvas.drawLine(0, y, kWindowWidth, y, w.whitePen, 1);

    lf_paintTitleBand(canvas);
    // Drawn over the band fill but before the option labels, so the labels lie on top of the grid.
    for (const GridLine& line : w.gridLines) canvas.drawLine(line.x1, line.y1, line.x2, line.y2, w.blackPen, 1);
    lf_paintStatusPanel(canvas, texts);
    lf_paintRealTrafficFigures(canvas);
    paintOptionLabels(canvas);
    lf_paintParkingBand(canvas, texts);
    lf_paintMessageLine(canvas, w, texts);

    w.hdc = nullptr;
}
