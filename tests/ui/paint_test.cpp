// The status window's paint as data: a recording canvas takes every fill,
// line and text, and each case checks the texts, positions and colours that
// follow from one combination of the window state.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "paint_helpers.h"

using namespace painttest;

namespace {

// Checks the variable part of the status window as a table: each row puts the window into one
// state and names the texts, empty places and fills that must follow. One parameterised test
// serves the whole table. It starts from the fresh state, runs the row's setup on g_mainWindow,
// paints once onto a recording canvas and compares the calls. A row therefore lists just what
// differs from a fresh start, and a new state needs a new row and no new test code. The last test
// stands apart, as it looks at the process before anything was reset.
struct TextExpect {
    int x, y;
    std::string text;
    Rgb colour;
};

// A text that is drawn empty is still a recorded call. It belongs in texts with "" as its wording;
// nothingAt would fail on it.
struct PaintCase {
    const char* name;
    std::function<void(MainWindow&)> setup;
    std::vector<TextExpect> texts;                  // drawn, with these texts and colours
    std::vector<std::pair<int, int>> nothingAt;     // no text starts here
    std::vector<std::pair<shell::Rect, Rgb>> fills;  // last fill of the rectangle
};

// GoogleTest prints the parameter of a failing case through this operator. Without it the report
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const PaintCase& c) { return os << c.name; }

class StatusPaint : public ::testing::TestWithParam<PaintCase> {
protected:
    void SetUp() override { lf_freshState(); }
    // Some rows change WEEK, a global option outside MainWindow. lf_freshState clears it as well,
    // so it does not leak into other tests.
    void TearDown() override { lf_freshState(); }
};

TEST_P(StatusPaint, DrawsTheStateAtItsPlaces)
{
    const PaintCase& c = GetParam();
    // Runs after SetUp and before the paint, on the global window that gf_paintWindow reads.
    c.setup(g_mainWindow);
    const RecordingCanvas canvas = lf_paint();
    for (const TextExpect& e : c.texts) {
        const PaintCall* call = lf_textAt(canvas, e.x, e.y);
        // An assertion, since the lines below dereference call.
        ASSERT_NE(call, nullptr) << "no text at " << e.x << "," << e.y << " (expected \"" << e.text << "\")";
        EXPECT_EQ(call->text, e.text) << "at " << e.x << "," << e.y;
        EXPECT_EQ(call->colour, e.colour) << "colour of \"" << e.text << "\"";
    }
    for (auto [x, y] : c.nothingAt) {
        const PaintCall* call = lf_textAt(canvas, x, y);
        // The message reads call->text although call should be null. That works because GoogleTest
        // evaluates the streamed part only when the check fails, and then call is not null.
        EXPECT_EQ(call, nullptr) << "unexpected text at " << x << "," << y << ": \"" << call->text << "\"";
    }
    // A rectangle that was never filled gives nullopt, which equals no colour and so fails too.
    // The last fill decides, as it covers the earlier ones.
    for (const auto& [rect, colour] : c.fills) EXPECT_EQ(lf_fillOf(canvas, rect), colour);
}

// The colours follow a pattern: green for a state that is complete, yellow for one that is waiting
// or partial, red for one that is missing. A livery count of -1 and one of 0 look the same, "..."
// in red; 5 is shown as a number in green.
const PaintCase kPaintCases[] = {
    {"LiveriesAtStart", [](MainWindow& w) { w.liveryCount = -1; }, {{5, 91, "# liveries: ...", kRed}}, {}, {}},
    {"NoLiveriesFound", [](MainWindow& w) { w.liveryCount = 0; }, {{5, 91, "# liveries: ...", kRed}}, {}, {}},
    {"LiveriesCounted", [](MainWindow& w) { w.liveryCount = 5; }, {{5, 91, "# liveries: 5", kGreen}}, {}, {}},
    {"AirportFileCounts",
     [](MainWindow& w) {
         // The count of 12 is shown but stays yellow as long as orbxAirportsDone is false, while
         // the third-party count beside it is already green.
         w.simaddonCount = 12;
         w.orbxAirportsDone = false;
         w.thirdpartyCount = 3;
     },
     {{141, 91, "# simaddon: 12", kYellow}, {278, 91, "# thirdp: 3", kGreen}},
     {},
     {}},
    {"NoAirportFiles", [](MainWindow&) {}, {{141, 91, "# simaddon: ...", kYellow}, {278, 91, "# thirdp: ...", kYellow}},
     {}, {}},
    {"SimulatorNotConnected", [](MainWindow&) {}, {{398, 63, "Sim", kBlack}}, {{5, 35}, {5, 63}},
     {{kSimSquare, kRed}}},
    {"SimulatorConnectedNoFlight",
     [](MainWindow& w) {
         // Connected but without a flight gives yellow. The title is drawn as an empty text here,
         // whereas without a connection there is no call at that place at all.
         w.simConnected = true;
         gf_setStatusText(&MainWindow::simText, "Lockheed Martin Prepar3D v4 (4.5.12.30293)", kStatusBand);
     },
     {{5, 35, "Lockheed Martin Prepar3D v4 (4.5.12.30293)", kYellow}, {5, 63, "", kYellow}},
     {},
     {{kSimSquare, kYellow}}},
    {"SimulatorFlightRunning",
     [](MainWindow& w) {
         w.simConnected = true;
         w.flightRunning = true;
         gf_setStatusText(&MainWindow::simText, "P3D (4.5.12.30293)", kStatusBand);
         // The stand is not a text of its own: it is appended to the simulator text as ", user
         // stand A12".
         gf_setStatusText(&MainWindow::userStandName, "A12", kStatusBand);
         gf_setStatusText(&MainWindow::userAircraftTitle, "Airbus A320 Lufthansa", kStatusBand);
     },
     {{5, 35, "P3D (4.5.12.30293), user stand A12", kGreen}, {5, 63, "Airbus A320 Lufthansa", kGreen}},
     {},
     {{kSimSquare, kGreen}}},
    {"WingSpanUnknown",
     [](MainWindow& w) {
         w.simConnected = true;
         w.flightRunning = true;
         // Turns just the title yellow; the simulator square remains green because the flight is
         // running.
         w.wingSpanKnown = false;
         gf_setStatusText(&MainWindow::userAircraftTitle, "Unknown Jet", kStatusBand);
     },
     {{5, 63, "Unknown Jet", kYellow}},
     {},
     {{kSimSquare, kGreen}}},
    {"QnhZeroWhileReceiving",
     [](MainWindow& w) {
         w.rtNotUsed = false;
         w.rtConnected = true;
         w.weatherReaderState = 1;
         // Zero means that there is no value yet. The field is drawn empty instead of as "qnh: 0",
         // while the weather reader itself already shows green.
         w.qnh = 0;
     },
     {{642, 63, "", kGreen}, {458, 63, "Weather", kGreen}},
     {},
     {}},
    {"QnhReceiving",
     [](MainWindow& w) {
         w.rtNotUsed = false;
         w.rtConnected = true;
         w.weatherReaderState = 1;
         // The number is padded to four places, so 998 gets one blank more than 1013 and the field
         // keeps its width.
         w.qnh = 998;
     },
     {{642, 63, "qnh:  998", kGreen}},
     {},
     {}},
    {"QnhReaderStopped",
     [](MainWindow& w) {
         w.rtNotUsed = false;
         w.rtConnected = true;
         // In state 3 both weather texts vanish, even though a QNH of 1013 is still stored.
         w.weatherReaderState = 3;
         w.qnh = 1013;
     },
     {},
     {{642, 63}, {458, 63}},
     {}},
    {"RealTrafficNotUsedIsBlackEvenWhenConnected",
     [](MainWindow& w) {
         // Not used outranks connected: the square is black although a connection and a running
         // reader are set.
         w.rtNotUsed = true;
         w.rtConnected = true;
         w.trafficReaderState = 1;
     },
     {{430, 63, "RT", kBlack}},
     {},
     {{kRtSquare, kBlack}}},
    {"RealTrafficNotConnected", [](MainWindow& w) { w.rtNotUsed = false; }, {}, {{458, 35}, {642, 91}},
     {{kRtSquare, kRed}}},
    {"RealTrafficFlowing",
     [](MainWindow& w) {
         w.rtNotUsed = false;
         w.rtConnected = true;
         w.trafficReaderState = 1;
         w.liveCount = 7;
     },
     {{458, 91, "Traffic", kGreen}, {642, 91, "live:   7", kGreen}},
     {},
     {{kRtSquare, kGreen}}},
    {"RealTrafficStalled",
     [](MainWindow& w) {
         w.rtNotUsed = false;
         w.rtConnected = true;
         w.trafficReaderState = 2;
         // State 2 colours the two reader labels and the square yellow. The last QNH received
         // stays green.
         w.weatherReaderState = 2;
         w.qnh = 1013;
     },
     {{458, 91, "Traffic", kYellow}, {458, 63, "Weather", kYellow}, {642, 63, "qnh: 1013", kGreen}},
     {},
     {{kRtSquare, kYellow}}},
    {"NoParkAirport", [](MainWindow& w) { w.parkAirportActive = true; }, {}, {{5, 399}, {708, 427}}, {}},
    {"ParkAirportChosenNotActive",
     [](MainWindow&) { gf_setStatusText(&MainWindow::parkAirportName, "EDDF (FRA)", kParkingBand); },
     {{5, 399, "EDDF (FRA)", kYellow}},
     {{85, 399}, {5, 427}, {708, 427}},
     {}},
    {"ParkAirportActive",
     [](MainWindow& w) {
         // Shows how the info line is put together: name, source, " (h)" for a handmade file and
         // ", wk=3" from rtTrafficWeek. maxPark is not set here, so the row expects "no max park
         // live" and no count of parked statics at 430.
         lf_activeParkAirport(w);
         gf_setStatusText(&MainWindow::parkAirportInfo, "Frankfurt", kParkingBand);
         gf_setStatusText(&MainWindow::airportFileSource, "stock", kParkingBand);
         gf_setStatusText(&MainWindow::qualityText, "45/60", kParkingBand);
         gf_setStatusText(&MainWindow::reservedStandName, "V155", kParkingBand);
         w.handmadeFile = true;
         w.rtTrafficWeek = 3;
         w.staticsPlaced = true;
         w.standUpdatesShown = 17;
         w.standCount = 212;
         w.parkedLiveCount = 9;
         w.averageParkedLive = 1.5f;
     },
     {{5, 399, "EDDF (FRA)", kGreen},
      {85, 399, " Frankfurt, stock (h), wk=3", kGreen},
      {370, 399, "*S*", kGreen},
      {430, 399, "qf: 45/60", kGreen},
      {571, 399, "reserved stand: V155", kRed},
      {748, 399, "# updates:   17", kGreen},
      {5, 427, "# stands: 212", kGreen},
      {111, 427, "parked live:   9", kGreen},
      {249, 427, "average fit: 1.5", kGreen},
      {708, 427, "no max park live", kGreen}},
     {{430, 427}},
     {}},
    {"ReservedStandFound",
     [](MainWindow& w) {
         lf_activeParkAirport(w);
         gf_setStatusText(&MainWindow::reservedStandName, "A1", kParkingBand);
         // Found turns the reserved stand from red to green. Statics are not placed in this row,
         // so the "*S*" field is drawn empty, and without an average for live traffic that text is
         // left out.
         w.reservedStandFound = true;
     },
     {{571, 399, "reserved stand: A1", kGreen}, {370, 399, "", kGreen}},
     {{249, 427}},
     {}},
    {"NegativeMaxPark",
     [](MainWindow& w) {
         lf_activeParkAirport(w);
         // A negative limit is printed with its sign, padded to three places. It brings no static
         // texts: the average of 2.0 is set and still not drawn.
         w.maxPark = -3;
         w.maxParkPercent = 40;
         w.averageFitStatic = 2.0f;
     },
     {{708, 427, "max park:  -3 (=40 %)", kGreen}},
     {{430, 427}, {571, 427}, {571, 399}},
     {}},
    {"PositiveMaxPark",
     [](MainWindow& w) {
         lf_activeParkAirport(w);
         // Above zero the count of parked statics and their average fit appear beside the limit.
         w.maxPark = 12;
         w.maxParkPercent = 50;
         w.parkedStaticCount = 4;
         w.averageFitStatic = 2.5f;
     },
     {{430, 427, "parked static:   4", kGreen},
      {571, 427, "average fit: 2.5", kGreen},
      {708, 427, "max park:  12 (=50 %)", kGreen}},
     {},
     {}},
    {"WeekHidesTheStaticAverage",
     [](MainWindow& w) {
         lf_activeParkAirport(w);
         w.maxPark = 12;
         w.averageFitStatic = 2.5f;
         // With WEEK on the average is dropped although it is 2.5; the count of parked statics
         // stays, here with 0.
         WEEK.value = true;
     },
     {{430, 427, "parked static:   0", kGreen}},
     {{571, 427}},
     {}},
    {"MessageShown",
     [](MainWindow& w) {
         // The text is written directly, under the mutex that belongs to it. The guard ends with
         // the lambda, so the lock is no longer held when lf_paint runs.
         std::lock_guard lock(w.messageMutex);
         w.messageText = "New destination: EDDM";
     },
     {{3, 455, "New destination: EDDM", kYellow}},
     {},
     {{kMessageBand, kGreen}}},
    {"ErrorShown",
     [](MainWindow& w) {
         std::lock_guard lock(w.messageMutex);
         w.errorText = "SimConnect failed";
         // Both texts are set on purpose: the error wins, the message is not drawn, and the band
         // turns from green to red.
         w.messageText = "hidden";
     },
     {{3, 455, "SimConnect failed", kYellow}},
     {},
     {{kMessageBand, kRed}}},
};

// The name becomes part of the test's name, where GoogleTest accepts letters, digits and
// underscores and wants no duplicates. Rows must be named accordingly.
INSTANTIATE_TEST_SUITE_P(Cases, StatusPaint, ::testing::ValuesIn(kPaintCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Before any weather arrived the QNH field is empty, at the first start (the
// state of a fresh process) as after a restart.
TEST(StatusPaintStart, QnhIsEmptyUntilWeatherArrives)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the check runs in a freshly started process
    // The child process ends with the stored QNH as its exit code, so code 0 means that the field
    // started as zero; 1013 would come out as 245, the low eight bits. This is a plain TEST
    // without a fixture, so no reset has run in the child before this point.
    EXPECT_EXIT(std::exit(g_mainWindow.qnh.load()), ::testing::ExitedWithCode(0), "") << "qnh at the first start";
    lf_freshState();
    EXPECT_EQ(g_mainWindow.qnh.load(), 0) << "qnh after a restart";
}

}  // namespace
