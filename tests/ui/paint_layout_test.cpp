// The fixed layout of the status window's paint: bands, separators, grid,
// clipping of long texts, and texts that cannot be drawn.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "paint_helpers.h"
#include "support/log_capture.h"

using namespace painttest;

namespace {

// Paints the status window onto a recording canvas and checks what stays the same whatever the
// state: the order of the first fills and lines, the grid, and the clip rectangles of the texts. A
// test sets fields of the global g_mainWindow, calls lf_paint, and then looks through the recorded
// calls by index, colour or top-left corner. The state is made fresh before and after each test
// because g_mainWindow is shared by the whole process.
class StatusWindowPaint : public ::testing::Test {
protected:
    void SetUp() override { lf_freshState(); }
    void TearDown() override { lf_freshState(); }
};

TEST_F(StatusWindowPaint, BandsSeparatorsAndTitleInOrder)
{
    const RecordingCanvas canvas = lf_paint();
    // The five bands are filled first, top to bottom; together they are the
    // whole client area, so nothing of the window is left unpainted.
    ASSERT_GE(canvas.calls.size(), 9u);
    // Entry i is compared with recorded call i, so the order here is the order of painting. The
    // assertion above asks for 9 calls, five bands and four separators, which keeps the indexes
    // used below, 0 to 8, inside the vector.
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
        // The separators follow directly after the fills, as calls 5 to 8. They are expected in
        // drawing order, which is why 449 stands before 392.
        const PaintCall& line = canvas.calls[bands.size() + i];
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
    // Here the test asks just that some text starts at this spot; its wording is left open.
    ASSERT_NE(lf_textAt(canvas, 632, 7), nullptr);
}

TEST_F(StatusWindowPaint, GridOfTheOptionsBandAndSquareDivider)
{
    const RecordingCanvas canvas = lf_paint();
    // Picking by colour leaves out the white separators, which are lines as well.
    std::vector<shell::Rect> black;
    for (const PaintCall& c : canvas.calls)
        if (c.kind == PaintCall::Kind::Line && c.colour == kBlack) black.push_back(c.rect);
    // The horizontal lines are 28 apart, from 140 to 308. Those from 168 to 280 stop at 642, where
    // the vertical line stands. The last entry is outside the options band: it runs from 29 to
    // 112, just between the separators at 28 and 113.
    const std::vector<shell::Rect> expected = {
        {0, 140, 880, 140}, {0, 168, 642, 168}, {0, 196, 642, 196}, {0, 224, 642, 224}, {0, 252, 642, 252},
        {0, 280, 642, 280}, {0, 308, 880, 308}, {642, 140, 642, 308}, {425, 29, 425, 112}};
    // Comparing whole vectors also fixes the number of black lines and their order, so an added
    // grid line fails here.
    EXPECT_EQ(black, expected);
}

TEST_F(StatusWindowPaint, LongTextsAreClippedToTheirColumn)
{
    MainWindow& w = g_mainWindow;
    // Without a connected simulator no title is drawn at all, and without an active parking
    // airport no info text is, so both are switched on before the long texts can be looked for.
    w.simConnected = true;
    const std::string title(300, 'W');
    gf_setStatusText(&MainWindow::userAircraftTitle, title, kStatusBand);
    lf_activeParkAirport(w);
    gf_setStatusText(&MainWindow::parkAirportInfo, std::string(300, 'x'), kParkingBand);
    gf_setStatusText(&MainWindow::messageText, std::string(1000, 'm'), kMessageBand);
    const RecordingCanvas canvas = lf_paint();

    const PaintCall* drawnTitle = lf_textAt(canvas, 5, 63);
    ASSERT_NE(drawnTitle, nullptr);
    // The text reaches the canvas at its full 300 characters; the clip rectangle alone keeps it in
    // its column.
    EXPECT_EQ(drawnTitle->text, title);
    ASSERT_TRUE(drawnTitle->clip.has_value());
    EXPECT_LE(drawnTitle->clip->right, kSimSquare.left) << "the title would run over the simulator square";

    const PaintCall* info = lf_textAt(canvas, 85, 399);
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->clip.has_value());
    // At 430 the quality text of the same row begins, so the info text has to end there at the
    // latest.
    EXPECT_LE(info->clip->right, 430);

    const PaintCall* message = lf_textAt(canvas, 3, 455);
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(message->clip.has_value());
    EXPECT_LE(message->clip->right, 880);
    // A long message is held in its band by height as well as by width, so it can't spill into the
    // band above.
    EXPECT_GE(message->clip->top, kMessageBand.top);
    EXPECT_LE(message->clip->bottom, kMessageBand.bottom);
}

TEST_F(StatusWindowPaint, EveryTextStaysInsideItsBand)
{
    // Sets the connections, reader states, QNH and a positive maxPark so that texts which depend
    // on them are drawn too and come under the check below.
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
        // An assertion, as the clip is dereferenced on the next line.
        ASSERT_TRUE(c.clip.has_value()) << "unclipped \"" << c.text << "\"";
        const shell::Rect& clip = *c.clip;
        EXPECT_TRUE(clip.left >= 0 && clip.right <= 880 && clip.top >= 0 && clip.bottom <= 476) << c.text;
        // A text whose corner lay outside its own clip would be cut at its start.
        EXPECT_TRUE(clip.contains(c.rect.left, c.rect.top)) << "\"" << c.text << "\" starts outside its clip";
    }
}

TEST_F(StatusWindowPaint, MalformedUtf8IsNotDrawnAndLoggedOnce)
{
    LogCapture log;
    MainWindow& w = g_mainWindow;
    w.simConnected = true;
    // The bytes FF and FE occur nowhere in valid UTF-8.
    const std::string broken = "Boeing \xff\xfe 737";
    gf_setStatusText(&MainWindow::userAircraftTitle, broken, kStatusBand);
    gf_setStatusText(&MainWindow::simText, "P3D Z\xc3\xbcrich", kStatusBand);  // valid UTF-8
    // The state is painted twice and the result of the first paint dropped. The second paint
    // refuses the same text again, and the log must still hold a single line about it.
    lf_paint();
    const RecordingCanvas canvas = lf_paint();
    EXPECT_EQ(lf_textAt(canvas, 5, 63), nullptr);
    // A valid two-byte character is drawn unchanged, so the refusal is not aimed at bytes above
    // 127 as such.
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
