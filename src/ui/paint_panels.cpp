// The status panel and the parking band of the status window.
#include <fmt/format.h>

#include "foundation/options.h"
#include "foundation/strings.h"
#include "status/main_window.h"
#include "ui/paint_internal.h"
#include "status/window_layout.h"

namespace {

// Tied to the Sim square, so moving that square also moves the clip of the texts beside it.
constexpr int kLeftPanelRight = kSimSquare.left;  // the texts left of the squares end here
constexpr int kFiguresX = 642;                     // QNH and live count

// Both clip helpers span the full height of their band and limit only left and right. Neighbouring
// fields use touching limits, so a long value is cut at the next field instead of being drawn over
// it.
shell::Rect lf_statusClip(int left, int right) { return {left, kStatusBand.top, right, kStatusBand.bottom}; }
shell::Rect lf_parkingClip(int left, int right) { return {left, kParkingBand.top, right, kParkingBand.bottom}; }

// Green needs a connection, a running flight and an aircraft title. With a connection but one of
// the other two lacking the result is yellow, and without a connection it is red whatever the rest
// says.
shell::Rgb lf_simColour(const MainWindow& w, const PaintTexts& texts)
{
    if (!w.simConnected) return colour::red;
    return w.flightRunning && !texts.userAircraftTitle.empty() ? colour::green : colour::yellow;
}

shell::Rgb lf_rtColour(const MainWindow& w)
{
    // The "RT" text is drawn in black as well, so an unused connection leaves a plain black square
    // with no visible letters.
    if (w.rtNotUsed) return colour::black;
    if (!w.rtConnected) return colour::red;
    return w.trafficReaderState == 1 ? colour::green : colour::yellow;
}

// Reader state 1 gives green, 3 leaves the word out, and other values give yellow.
void lf_paintRealTrafficTexts(shell::Canvas& canvas, const MainWindow& w, const PaintTexts& texts)
{
    if (!w.rtConnected) return;
    lf_textOut(canvas, 458, 35, texts.rtEditionText, colour::green, lf_statusClip(kRtSquare.right, kStatusBand.right));
    // The words end where the figures column begins, which keeps them clear of the QNH and live
    // count that lf_paintRealTrafficFigures draws on the same rows.
    const shell::Rect clip = lf_statusClip(kRtSquare.right, kFiguresX);
    const int weather = w.weatherReaderState;
    if (weather != 3) lf_textOut(canvas, 458, 63, "Weather", weather == 1 ? colour::green : colour::yellow, clip);
    const int traffic = w.trafficReaderState;
    if (traffic != 3) lf_textOut(canvas, 458, 91, "Traffic", traffic == 1 ? colour::green : colour::yellow, clip);
}

}  // namespace

void lf_paintStatusPanel(shell::Canvas& canvas, const PaintTexts& texts)
{
    const MainWindow& w = g_mainWindow;
    const shell::Rgb simColour = lf_simColour(w, texts);
    canvas.fillRect(kSimSquare, simColour);
    lf_textOut(canvas, 398, 63, "Sim", colour::black, kSimSquare);

    const shell::Rect left = lf_statusClip(0, kLeftPanelRight);
    if (w.simConnected) {
        std::string line = texts.simText;
        if (!texts.userStandName.empty()) line += ", user stand " + texts.userStandName;
        lf_textOut(canvas, 5, 35, line, simColour, left);
        // Yellow here while the wing span is not known, even if the Sim square and the line above
        // are green.
        lf_textOut(canvas, 5, 63, texts.userAircraftTitle, w.wingSpanKnown ? simColour : colour::yellow, left);
    }

    // Copied once, so the number shown is the one that was tested. A count of zero appears as
    // dots: red for liveries, but yellow for the two airport counts further on.
    const std::int64_t liveries = w.liveryCount;
    if (liveries > 0)
        lf_textOut(canvas, 5, 91, fmt::format("# liveries: {}", liveries), colour::green, lf_statusClip(0, 141));
    else
        lf_textOut(canvas, 5, 91, "# liveries: ...", colour::red, lf_statusClip(0, 141));

    const int simaddon = w.simaddonCount;
    // A positive count alone does not make this green: it stays yellow until orbxAirportsDone is
    // set.
    if (simaddon > 0)
        lf_textOut(canvas, 141, 91, fmt::format("# {}: {}", "simaddon", simaddon),
                   w.orbxAirportsDone ? colour::green : colour::yellow, lf_statusClip(141, 278));
    else
        lf_textOut(canvas, 141, 91, std::string("# ") + "simaddon" + ": ...", colour::yellow, lf_statusClip(141, 278));

    const int thirdparty = w.thirdpartyCount;
    if (thirdparty > 0)
        lf_textOut(canvas, 278, 91, fmt::format("# thirdp: {}", thirdparty), colour::green,
                   lf_statusClip(278, kLeftPanelRight));
    else
        lf_textOut(canvas, 278, 91, "# thirdp: ...", colour::yellow, lf_statusClip(278, kLeftPanelRight));

    canvas.fillRect(kRtSquare, lf_rtColour(w));
    lf_textOut(canvas, 430, 63, "RT", colour::black, kRtSquare);
    lf_paintRealTrafficTexts(canvas, w, texts);
    // Drawn after both squares are filled, so neither fill can cover it.
    canvas.drawLine(425, 29, 425, 112, w.blackPen, 1);
}

void lf_paintRealTrafficFigures(shell::Canvas& canvas)
{
    const MainWindow& w = g_mainWindow;
    if (!w.rtConnected) return;
    const shell::Rect clip = lf_statusClip(kFiguresX, kStatusBand.right);
    const int weather = w.weatherReaderState;
    // Figures appear for reader states 1 and 2 only, so a word can be visible on the left with no
    // figure beside it.
    if (weather == 1 || weather == 2) {
        const int qnh = w.qnh;
        // The width of 4 keeps the digits right-aligned: 998 gives "qnh:  998" and 1013 gives
        // "qnh: 1013". At zero or below an empty text is passed, so no figure shows.
        lf_textOut(canvas, kFiguresX, 63, qnh > 0 ? fmt::format("qnh: {:4}", qnh) : std::string(), colour::green,
                   clip);
    }
    const int traffic = w.trafficReaderState;
    if (traffic == 1 || traffic == 2)
        lf_textOut(canvas, kFiguresX, 91, fmt::format("live: {:3}", w.liveCount.load()), colour::green, clip);
}

// There are three stages: without an airport name nothing is drawn, an airport that is not active
// shows just its name in yellow, and an active one gets both rows.
void lf_paintParkingBand(shell::Canvas& canvas, const PaintTexts& texts)
{
    const MainWindow& w = g_mainWindow;
    if (texts.parkAirportName.empty()) return;
    const int row1 = w.parkingRowY;
    // Both rows hang on parkingRowY, so a change of that value moves them together.
    const int row2 = row1 + 28;
    const bool active = w.parkAirportActive;
    lf_textOut(canvas, 5, row1, texts.parkAirportName, active ? colour::green : colour::yellow,
               lf_parkingClip(0, 85));
    if (!active) return;

    const auto green = colour::green;
    lf_textOut(canvas, 85, row1,
               fmt::format(" {}, {}{}, wk={}", texts.parkAirportInfo, texts.airportFileSource,
                           w.handmadeFile ? " (h)" : "", w.rtTrafficWeek.load()),
               green, lf_parkingClip(85, 370));
    lf_textOut(canvas, 370, row1, w.staticsPlaced ? "*S*" : "", green, lf_parkingClip(370, 430));
    lf_textOut(canvas, 430, row1, fmt::format("qf: {}", texts.qualityText), green, lf_parkingClip(430, 571));
    // Red means that a stand name is set but reservedStandFound is not.
    if (!texts.reservedStandName.empty())
        lf_textOut(canvas, 571, row1, fmt::format("reserved stand: {}", texts.reservedStandName),
                   w.reservedStandFound ? green : colour::red, lf_parkingClip(571, 748));
    lf_textOut(canvas, 748, row1, fmt::format("# updates: {:4}", w.standUpdatesShown.load()), green,
               lf_parkingClip(748, kParkingBand.right));

    lf_textOut(canvas, 5, row2, fmt::format("# stands: {:3}", w.standCount.load()), green, lf_parkingClip(0, 111));
    lf_textOut(canvas, 111, row2, fmt::format("parked live: {:3}", w.parkedLiveCount.load()), green,
               lf_parkingClip(111, 249));
    const float averageLive = w.averageParkedLive;
    // An average of zero is left out instead of being shown as a figure, and the static average
    // below is treated the same way.
    if (averageLive > 0)
        lf_textOut(canvas, 249, row2, fmt::format("average fit: {}", gf_floatText(averageLive)), green,
                   lf_parkingClip(249, 430));
    // Decides two fields: the static figures need a value above zero, and the last field replaces
    // exactly zero with words. With 40 and 80 percent it reads "max park:  40 (=80 %)".
    const int maxPark = w.maxPark;
    if (maxPark > 0) {
        lf_textOut(canvas, 430, row2, fmt::format("parked static: {:3}", w.parkedStaticCount.load()), green,
                   lf_parkingClip(430, 571));
        const float averageStatic = w.averageFitStatic;
        // The static average is also left out while WEEK is set, although the parked static count
        // beside it still appears.
        if (!WEEK.value && averageStatic > 0)
            lf_textOut(canvas, 571, row2, fmt::format("average fit: {}", gf_floatText(averageStatic)), green,
                       lf_parkingClip(571, 708));
    }
    if (maxPark == 0)
        lf_textOut(canvas, 708, row2, "no max park live", green, lf_parkingClip(708, kParkingBand.right));
    else
        lf_textOut(canvas, 708, row2, fmt::format("max park: {:3} (={} %)", maxPark, w.maxParkPercent.load()), green,
                   lf_parkingClip(708, kParkingBand.right));
}
