// The status window's paint as data: a recording canvas takes every fill,
// line and text, and each case checks the texts, positions and colours that
// follow from one combination of the window state.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/options.h"
#include "platform/window_shell.h"
#include "support/log_capture.h"
#include "ui/main_window.h"
#include "ui/paint.h"
#include "ui/status_texts.h"
#include "ui/window_layout.h"

using shell::PaintCall;
using shell::RecordingCanvas;
using shell::Rgb;

namespace {

constexpr Rgb kGreen{50, 205, 50};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlack{0, 0, 0};

// The window state of a fresh start.
void lf_freshState()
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

RecordingCanvas lf_paint()
{
    RecordingCanvas canvas;
    gf_paintWindow(canvas);
    return canvas;
}

// The last text drawn with its top-left corner at (x, y).
const PaintCall* lf_textAt(const RecordingCanvas& c, int x, int y)
{
    const PaintCall* found = nullptr;
    for (const PaintCall& call : c.calls)
        if (call.kind == PaintCall::Kind::Text && call.rect.left == x && call.rect.top == y) found = &call;
    return found;
}

// The colour of the last fill of exactly this rectangle.
std::optional<Rgb> lf_fillOf(const RecordingCanvas& c, const shell::Rect& r)
{
    std::optional<Rgb> colour;
    for (const PaintCall& call : c.calls)
        if (call.kind == PaintCall::Kind::FillRect && call.rect == r) colour = call.colour;
    return colour;
}

void lf_activeParkAirport(MainWindow& w)
{
    gf_setStatusText(&MainWindow::parkAirportName, "EDDF (FRA)", kParkingBand);
    w.parkAirportActive = true;
}

struct TextExpect {
    int x, y;
    std::string text;
    Rgb colour;
};

struct PaintCase {
    const char* name;
    std::function<void(MainWindow&)> setup;
    std::vector<TextExpect> texts;                  // drawn, with these texts and colours
    std::vector<std::pair<int, int>> nothingAt;     // no text starts here
    std::vector<std::pair<shell::Rect, Rgb>> fills;  // last fill of the rectangle
};

std::ostream& operator<<(std::ostream& os, const PaintCase& c) { return os << c.name; }

class StatusPaint : public ::testing::TestWithParam<PaintCase> {
protected:
    void SetUp() override { lf_freshState(); }
    void TearDown() override { lf_freshState(); }
};

TEST_P(StatusPaint, DrawsTheStateAtItsPlaces)
{
    const PaintCase& c = GetParam();
    c.setup(g_mainWindow);
    const RecordingCanvas canvas = lf_paint();
    for (const TextExpect& e : c.texts) {
        const PaintCall* call = lf_textAt(canvas, e.x, e.y);
        ASSERT_NE(call, nullptr) << "no text at " << e.x << "," << e.y << " (expected \"" << e.text << "\")";
        EXPECT_EQ(call->text, e.text) << "at " << e.x << "," << e.y;
        EXPECT_EQ(call->colour, e.colour) << "colour of \"" << e.text << "\"";
    }
    for (auto [x, y] : c.nothingAt) {
        const PaintCall* call = lf_textAt(canvas, x, y);
        EXPECT_EQ(call, nullptr) << "unexpected text at " << x << "," << y << ": \"" << call->text << "\"";
    }
    for (const auto& [rect, colour] : c.fills) EXPECT_EQ(lf_fillOf(canvas, rect), colour);
}

const PaintCase kPaintCases[] = {
    {"LiveriesAtStart", [](MainWindow& w) { w.liveryCount = -1; }, {{5, 91, "# liveries: ...", kRed}}, {}, {}},
    {"NoLiveriesFound", [](MainWindow& w) { w.liveryCount = 0; }, {{5, 91, "# liveries: ...", kRed}}, {}, {}},
    {"LiveriesCounted", [](MainWindow& w) { w.liveryCount = 5; }, {{5, 91, "# liveries: 5", kGreen}}, {}, {}},
    {"AirportFileCounts",
     [](MainWindow& w) {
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
         w.qnh = 998;
     },
     {{642, 63, "qnh:  998", kGreen}},
     {},
     {}},
    {"QnhReaderStopped",
     [](MainWindow& w) {
         w.rtNotUsed = false;
         w.rtConnected = true;
         w.weatherReaderState = 3;
         w.qnh = 1013;
     },
     {},
     {{642, 63}, {458, 63}},
     {}},
    {"RealTrafficNotUsedIsBlackEvenWhenConnected",
     [](MainWindow& w) {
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
         w.reservedStandFound = true;
     },
     {{571, 399, "reserved stand: A1", kGreen}, {370, 399, "", kGreen}},
     {{249, 427}},
     {}},
    {"NegativeMaxPark",
     [](MainWindow& w) {
         lf_activeParkAirport(w);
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
         WEEK.value = true;
     },
     {{430, 427, "parked static:   0", kGreen}},
     {{571, 427}},
     {}},
    {"MessageShown",
     [](MainWindow& w) {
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
         w.messageText = "hidden";
     },
     {{3, 455, "SimConnect failed", kYellow}},
     {},
     {{kMessageBand, kRed}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, StatusPaint, ::testing::ValuesIn(kPaintCases),
                         [](const auto& info) { return std::string(info.param.name); });

class StatusWindowPaint : public ::testing::Test {
protected:
    void SetUp() override { lf_freshState(); }
    void TearDown() override { lf_freshState(); }
};

TEST_F(StatusWindowPaint, BandsSeparatorsAndTitleInOrder)
{
    const RecordingCanvas canvas = lf_paint();
    // The five bands are filled first, top to bottom.
    ASSERT_GE(canvas.calls.size(), 9u);
    const std::vector<std::pair<shell::Rect, Rgb>> bands = {{kTitleBand, kBlack},
                                                            {kStatusBand, kBlack},
                                                            {kOptionsBand, {153, 204, 255}},
                                                            {kParkingBand, kBlack},
                                                            {kMessageBand, kGreen}};
    for (std::size_t i = 0; i < bands.size(); ++i) {
        EXPECT_EQ(canvas.calls[i].kind, PaintCall::Kind::FillRect);
        EXPECT_EQ(canvas.calls[i].rect, bands[i].first) << "band " << i;
        EXPECT_EQ(canvas.calls[i].colour, bands[i].second) << "band " << i;
    }
    // Then the white separators at 28, 113, 449 and 392.
    const int separators[] = {28, 113, 449, 392};
    for (std::size_t i = 0; i < 4; ++i) {
        const PaintCall& line = canvas.calls[5 + i];
        EXPECT_EQ(line.kind, PaintCall::Kind::Line);
        EXPECT_EQ(line.rect, (shell::Rect{0, separators[i], 880, separators[i]}));
        EXPECT_EQ(line.colour, (Rgb{255, 255, 255}));
    }
    const PaintCall* version = lf_textAt(canvas, 3, 7);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text, "Version 10.9.4");
    EXPECT_EQ(version->colour, kGreen);
    const PaintCall* name = lf_textAt(canvas, 390, 7);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text, "Vantrell_P3D");
    ASSERT_NE(lf_textAt(canvas, 632, 7), nullptr);
}

TEST_F(StatusWindowPaint, GridOfTheOptionsBandAndSquareDivider)
{
    const RecordingCanvas canvas = lf_paint();
    std::vector<shell::Rect> black;
    for (const PaintCall& c : canvas.calls)
        if (c.kind == PaintCall::Kind::Line && c.colour == kBlack) black.push_back(c.rect);
    const std::vector<shell::Rect> expected = {
        {0, 140, 880, 140}, {0, 168, 642, 168}, {0, 196, 642, 196}, {0, 224, 642, 224}, {0, 252, 642, 252},
        {0, 280, 642, 280}, {0, 308, 880, 308}, {642, 140, 642, 308}, {425, 29, 425, 112}};
    EXPECT_EQ(black, expected);
}

TEST_F(StatusWindowPaint, LongTextsAreClippedToTheirColumn)
{
    MainWindow& w = g_mainWindow;
    w.simConnected = true;
    const std::string title(300, 'W');
    gf_setStatusText(&MainWindow::userAircraftTitle, title, kStatusBand);
    lf_activeParkAirport(w);
    gf_setStatusText(&MainWindow::parkAirportInfo, std::string(300, 'x'), kParkingBand);
    gf_setStatusText(&MainWindow::messageText, std::string(1000, 'm'), kMessageBand);
    const RecordingCanvas canvas = lf_paint();

    const PaintCall* drawnTitle = lf_textAt(canvas, 5, 63);
    ASSERT_NE(drawnTitle, nullptr);
    EXPECT_EQ(drawnTitle->text, title);
    ASSERT_TRUE(drawnTitle->clip.has_value());
    EXPECT_LE(drawnTitle->clip->right, kSimSquare.left) << "the title would run over the simulator square";

    const PaintCall* info = lf_textAt(canvas, 85, 399);
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->clip.has_value());
    EXPECT_LE(info->clip->right, 430);

    const PaintCall* message = lf_textAt(canvas, 3, 455);
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(message->clip.has_value());
    EXPECT_LE(message->clip->right, 880);
    EXPECT_GE(message->clip->top, kMessageBand.top);
    EXPECT_LE(message->clip->bottom, kMessageBand.bottom);
}

TEST_F(StatusWindowPaint, EveryTextStaysInsideItsBand)
{
    MainWindow& w = g_mainWindow;
    w.simConnected = true;
    w.rtNotUsed = false;
    w.rtConnected = true;
    w.trafficReaderState = 1;
    w.weatherReaderState = 1;
    w.qnh = 1013;
    lf_activeParkAirport(w);
    w.maxPark = 5;
    const RecordingCanvas canvas = lf_paint();
    for (const PaintCall& c : canvas.calls) {
        if (c.kind != PaintCall::Kind::Text) continue;
        ASSERT_TRUE(c.clip.has_value()) << "unclipped \"" << c.text << "\"";
        const shell::Rect& clip = *c.clip;
        EXPECT_TRUE(clip.left >= 0 && clip.right <= 880 && clip.top >= 0 && clip.bottom <= 476) << c.text;
        EXPECT_TRUE(clip.contains(c.rect.left, c.rect.top)) << "\"" << c.text << "\" starts outside its clip";
    }
}

TEST_F(StatusWindowPaint, MalformedUtf8IsNotDrawnAndLoggedOnce)
{
    LogCapture log;
    MainWindow& w = g_mainWindow;
    w.simConnected = true;
    const std::string broken = "Boeing \xff\xfe 737";
    gf_setStatusText(&MainWindow::userAircraftTitle, broken, kStatusBand);
    gf_setStatusText(&MainWindow::simText, "P3D Z\xc3\xbcrich", kStatusBand);  // valid UTF-8
    lf_paint();
    const RecordingCanvas canvas = lf_paint();
    EXPECT_EQ(lf_textAt(canvas, 5, 63), nullptr);
    const PaintCall* sim = lf_textAt(canvas, 5, 35);
    ASSERT_NE(sim, nullptr);
    EXPECT_EQ(sim->text, "P3D Z\xc3\xbcrich");
    int logged = 0;
    for (const std::string& line : log.lines())
        if (line.find("conversion exception") != std::string::npos) ++logged;
    EXPECT_EQ(logged, 1);
    // Painting goes on after the refused text.
    EXPECT_NE(lf_textAt(canvas, 5, 91), nullptr);
}

}  // namespace
