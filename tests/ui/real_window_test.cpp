// The status window on the real display: the painted bands and squares are
// checked in a screenshot, and a message set on another thread shows up once
// the GUI thread has repainted. The screenshot is kept as a test artefact.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/parameter_file.h"
#include "platform/window_shell.h"
#include "support/child_process.h"
#include "support/log_capture.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"
#include "status/main_window.h"
#include "status/messages.h"
#include "ui/paint.h"
#include "status/window_layout.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Opens the real status window on an X display and checks it from outside, through screenshots.
// The test's own thread creates the window and then runs the message loop, while a checker thread
// finds the window by this title, compares pixels, shows a message and at last ends the loop.
// Screenshots come from command-line tools as PPM data and are parsed here into an Image. The
// checker collects its failures in a vector, which is reported after the join.
const char* const kTitle = "Vantrell_P3D window test";

struct Image {
    int width = 0, height = 0;
    std::string rgb;  // 3 bytes a pixel, rows top to bottom
    // Does no range check: x and y must lie inside width and height.
    shell::Rgb at(int x, int y) const
    {
        // Widened to size_t before multiplying, so that large images do not overflow int. In an
        // image 880 wide, pixel (411, 40) starts at byte (40 * 880 + 411) * 3 = 106833.
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        // char may be signed, in which case a full 255 would read as -1; the cast brings back 0 to
        // 255.
        return {static_cast<std::uint8_t>(rgb[i]), static_cast<std::uint8_t>(rgb[i + 1]),
                static_cast<std::uint8_t>(rgb[i + 2])};
    }
};

// A binary PPM (P6, maxval 255), comment lines allowed in the header.
std::optional<Image> lf_parsePpm(const std::string& data)
{
    std::size_t pos = 0;
    // Returns the next word of the header and moves pos, which the calls share, to just behind it.
    // At the end of the data it returns an empty string, which the checks below reject.
    auto token = [&]() -> std::string {
        // Loops because blanks may be followed by a comment, and a comment by more blanks or
        // another comment.
        for (;;) {
            while (pos < data.size() && std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
            if (pos >= data.size() || data[pos] != '#') break;
            while (pos < data.size() && data[pos] != '\n') ++pos;  // a comment line
        }
        const std::size_t start = pos;
        while (pos < data.size() && !std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
        return data.substr(start, pos - start);
    };
    if (token() != "P6") return std::nullopt;
    Image image;
    image.width = std::atoi(token().c_str());
    image.height = std::atoi(token().c_str());
    // atoi gives 0 for an empty or non-numeric word, so a broken size ends here too. The maximum
    // must be 255 because the code counts on one byte per colour value.
    if (token() != "255" || image.width <= 0 || image.height <= 0) return std::nullopt;
    // Exactly one is skipped. The first pixel bytes may themselves have the value of a blank or
    // line end, so skipping on as token() does could eat into the image.
    ++pos;  // the one blank after the header
    const std::size_t size = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3;
    // Too little data is refused, which is what lets at() index any pixel inside the size. Bytes
    // after the image are ignored.
    if (data.size() < pos + size) return std::nullopt;
    image.rgb = data.substr(pos, size);
    return image;
}

std::optional<Image> lf_screenshot(const std::string& window)
{
    auto [rc, out] = runXCommand("xwd -silent -id " + window + " | convert xwd:- ppm:-");
    // A failed command and unreadable output both give nullopt, which the polling below takes as
    // "not yet" and tries again.
    if (rc != 0) return std::nullopt;
    return lf_parsePpm(out);
}

bool lf_near(shell::Rgb a, shell::Rgb b)
{
    // Each channel may be off by up to 8: 50 matches 58 but not 59.
    auto close = [](int x, int y) { return std::abs(x - y) <= 8; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

// Pixels of the colour in the rectangle.
int lf_countColour(const Image& image, const shell::Rect& r, shell::Rgb colour)
{
    int count = 0;
    // right and bottom are exclusive, and the loops also stop at the edge of the image, so a
    // rectangle may reach beyond it there. Its left and top must not be negative.
    for (int y = r.top; y < r.bottom && y < image.height; ++y)
        for (int x = r.left; x < r.right && x < image.width; ++x)
            if (lf_near(image.at(x, y), colour)) ++count;
    return count;
}

std::string lf_describe(shell::Rgb c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

struct PixelCheck {
    const char* what;
    int x, y;
    shell::Rgb colour;
};

TEST(RealWindow, PaintsItsBandsAndShowsAMessageFromAnotherThread)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: scripts/test.sh starts a virtual one";
    if (runCommand("command -v xwd && command -v convert && command -v xdotool").first != 0)
        GTEST_SKIP() << "xwd, convert or xdotool is not installed";
    ::unsetenv("VNTR_WINDOW");  // the real shell, not the headless one

    LogCapture log;
    TempDir data;
    gf_setDataFolder(data.path());  // no parameters.xml: the default position
    gf_resetStatusWindow();
    MainWindow& w = g_mainWindow;
    // Fixes the state behind the colours expected below: the simulator is left unconnected for a
    // red square, and RealTraffic is connected with its reader in state 1 for a green one.
    w.liveryCount = 5;
    w.rtNotUsed = false;
    w.rtConnected = true;
    w.trafficReaderState = 1;

    shell::WindowHandlers handlers;
    handlers.onPaint = [](shell::Canvas& canvas) { gf_paintWindow(canvas); };
    shell::registerWindowClass(kTitle, handlers);
    // If this assertion leaves the test, the checker thread does not exist yet. Returning while a
    // std::thread is still joinable would end the whole process.
    ASSERT_TRUE(initInstance(kTitle)) << "the window could not be created";
    shell::WindowShell& ui = shell::gf_shell();

    // Filled by the checker thread and read here after the join, so it needs no lock.
    std::vector<std::string> failures;
    std::string window;
    std::thread checker([&] {
        auto fail = [&](std::string text) { failures.push_back(std::move(text)); };
        window = findXWindow(kTitle, 20s);
        if (window.empty()) {
            fail("the window did not appear");
            // The message loop below returns when quit is called, so the early exit has to call it
            // as well. The code 1 also fails the check on the loop's result.
            ui.quit(1);
            return;
        }
        const std::vector<PixelCheck> checks = {
            {"title band", 870, 3, colour::black},          {"status band", 200, 50, colour::black},
            {"options band", 300, 200, colour::lightBlue},  {"parking band", 870, 440, colour::black},
            {"message line", 870, 470, colour::green},      {"last row of the window", 870, 475, colour::green},
            {"simulator square", 411, 40, colour::red},
            {"RealTraffic square", 439, 40, colour::green}, {"separator", 300, 392, colour::white},
        };
        std::optional<Image> image;
        // The window can exist before its first paint is visible, so screenshots are repeated
        // until one of them matches at all the points, for up to 20 seconds.
        const bool painted = waitFor(
            [&] {
                image = lf_screenshot(window);
                if (!image) return false;
                for (const PixelCheck& c : checks)
                    if (!lf_near(image->at(c.x, c.y), c.colour)) return false;
                return true;
            },
            20s);
        if (!painted) {
            // image still holds the last attempt, which tells a failing screenshot tool from a
            // wrongly painted window.
            if (!image) {
                fail("no screenshot could be taken");
            } else {
                for (const PixelCheck& c : checks)
                    if (!lf_near(image->at(c.x, c.y), c.colour))
                        fail(std::string(c.what) + " at " + std::to_string(c.x) + "," + std::to_string(c.y) + " is " +
                             lf_describe(image->at(c.x, c.y)) + ", expected " + lf_describe(c.colour));
            }
        }
        // The bands fill the client area: the message line is its last row.
        if (image && (image->width != 880 || image->height != 476))
            fail("the client area is " + std::to_string(image->width) + "x" + std::to_string(image->height) +
                 ", expected 880x476");
        const shell::Rect messageText{3, 452, 600, 474};
        // This makes the later count meaningful: yellow pixels found after gf_showMessage can't
        // have been there before.
        if (image && lf_countColour(*image, messageText, colour::yellow) != 0)
            fail("yellow text on the message line before any message");

        // A thread that is not the GUI thread shows a message; the GUI thread paints it.
        gf_showMessage("MESSAGE FROM THE MAIN LOOP WWWWWWWWWWWWWWWWWW", false);
        const bool shown = waitFor(
            [&] {
                image = lf_screenshot(window);
                // Asks for more than 50 yellow pixels, so a few stray ones do not pass for a
                // message.
                return image && lf_countColour(*image, messageText, colour::yellow) > 50;
            },
            20s);
        if (!shown) fail("the message did not appear on the message line");

        const fs::path artefacts = gf_binaryDir() / "artefacts";
        fs::create_directories(artefacts);
        runXCommand("xwd -silent -id " + window + " | convert xwd:- png:" + (artefacts / "status_window.png").string());
        // Comes last, because the window has to be painted and alive for the screenshot above.
        ui.quit(0);
    });
    // Blocks this thread, which thereby serves as the GUI thread, until the checker calls quit,
    // and hands back the code given there.
    const int code = ui.runMessageLoop();
    // Must come before failures is read; the checker may still be finishing when the loop returns.
    checker.join();
    // The setting goes back to empty while the temporary folder it names still exists.
    gf_setDataFolder({});
    for (const std::string& f : failures) ADD_FAILURE() << f;
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fs::exists(gf_binaryDir() / "artefacts" / "status_window.png"));
}

}  // namespace
