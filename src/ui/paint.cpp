#include "ui/paint.h"

#include <mutex>

#include <fmt/format.h>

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

// Decodes one UTF-8 sequence at `i`; its length, or 0 when it is malformed.
std::size_t lf_sequenceLength(std::string_view s, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > s.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

void lf_paintTitleBand(shell::Canvas& canvas)
{
    const int top = kTitleBand.top, bottom = kTitleBand.bottom;
    lf_textOut(canvas, 3, 7, fmt::format("Version {}", g_programVersion().toString()), colour::green,
               {0, top, 390, bottom});
    lf_textOut(canvas, 390, 7, kProductName, colour::green, {390, top, 632, bottom});
    lf_textOut(canvas, 632, 7, kTitleNotice, colour::green, {632, top, kTitleBand.right, bottom});
}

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
    t.rtEditionText = gf_rtEditionText();  // kept by the RealTraffic side under its own lock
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

bool lf_isValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = lf_sequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

void lf_textOut(shell::Canvas& canvas, int x, int y, std::string_view text, shell::Rgb colour,
                const shell::Rect& clip)
{
    if (!lf_isValidUtf8(text)) {
        if (s_lastRefusedText != text) {
            s_lastRefusedText = std::string(text);
            gf_log(fmt::format("{} conversion exception {}, error code: {}", text, "invalid UTF-8", 1));
        }
        return;
    }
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
    w.hdc = &canvas;

    canvas.fillRect(kTitleBand, w.blackBrush);
    canvas.fillRect(kStatusBand, w.blackBrush);
    canvas.fillRect(kOptionsBand, w.lightBlueBrush);
    canvas.fillRect(kParkingBand, w.blackBrush);
    canvas.fillRect(kMessageBand, w.greenBrush);
    for (int y : {28, 113, 449, 392}) canvas.drawLine(0, y, kWindowWidth, y, w.whitePen, 1);

    lf_paintTitleBand(canvas);
    for (const GridLine& line : w.gridLines) canvas.drawLine(line.x1, line.y1, line.x2, line.y2, w.blackPen, 1);
    lf_paintStatusPanel(canvas, texts);
    lf_paintRealTrafficFigures(canvas);
    paintOptionLabels(canvas);
    lf_paintParkingBand(canvas, texts);
    lf_paintMessageLine(canvas, w, texts);

    w.hdc = nullptr;
}
