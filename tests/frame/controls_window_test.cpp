// The option controls on the real display: a mouse click on a check box and a
// value typed into an edit box (with Enter) reach the options and
// "parameters.xml" through the window's own callbacks. A screenshot of the
// window with its options band is kept as a test artefact.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "frame/entry.h"
#include "platform/window_shell.h"
#include "support/child_process.h"
#include "support/log_capture.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"
#include "status/main_window.h"
#include "ui/option_controls.h"
#include "status/status_texts.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const char* const kTitle = "Vantrell_P3D controls window test";

std::string lf_stored(const fs::path& folder, const std::string& key)
{
    pugi::xml_document doc;
    if (!doc.load_file((folder / "parameters.xml").c_str())) return "(no file)";
    const auto node = doc.select_node(lf_parameterXPath(key).c_str()).node();
    return node ? node.attribute("value").value() : "(none)";
}

// xdotool's move to a point of the window, followed by the rest of the command.
std::string lf_at(const std::string& window, int x, int y, const std::string& then)
{
    return "xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " " + then;
}

TEST(ControlsWindow, ClickAndTypingChangeTheStoredOptions)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: scripts/test.sh starts a virtual one";
    if (runCommand("command -v xwd && command -v convert && command -v xdotool").first != 0)
        GTEST_SKIP() << "xwd, convert or xdotool is not installed";
    ::unsetenv("VNTR_WINDOW");  // the real shell, not the headless one

    LogCapture log;
    TempDir data;
    gf_setDataFolder(data.path());
    gf_loadParameters();  // every option at its default
    gf_resetStatusWindow();
    ASSERT_EQ(lf_stored(data.path(), COLLISION_USER_GND.name), "true");

    // The program's own window procedure, without its start-up.
    shell::WindowHandlers handlers = lf_windowProcedure();
    handlers.onAppMessage = nullptr;
    handlers.onClose = [] { shell::gf_shell().quit(1); };
    shell::registerWindowClass(kTitle, handlers);
    shell::WindowShell& ui = shell::gf_shell();
    ui.setControlColours({153, 204, 255}, {0, 0, 0});
    ASSERT_TRUE(initInstance(kTitle)) << "the window could not be created";
    MAX_LIVE.enable(true);  // as the start-up does
    setTbInt(MAX_LIVE);

    const auto checkBox = gf_controlRect(COLLISION_USER_GND.controlId);
    const auto maxLiveBox = gf_controlRect(MAX_LIVE.controlId);
    ASSERT_TRUE(checkBox && maxLiveBox);

    std::vector<std::string> failures;
    std::thread user([&] {
        auto fail = [&](std::string text) { failures.push_back(std::move(text)); };
        const std::string window = findXWindow(kTitle, 20s);
        if (window.empty()) {
            fail("the window did not appear");
            ui.quit(1);
            return;
        }
        const int cx = (checkBox->left + checkBox->right) / 2;
        const int cy = (checkBox->top + checkBox->bottom) / 2;
        if (runXCommand(lf_at(window, cx, cy, "click 1")).first != 0) fail("the click could not be sent");
        if (!waitFor([&] { return lf_stored(data.path(), COLLISION_USER_GND.name) == "false"; }, 20s))
            fail("the click on the check box did not save COLLISION_USER_GND");

        const int ex = maxLiveBox->left + 4;
        const int ey = (maxLiveBox->top + maxLiveBox->bottom) / 2;
        runXCommand(lf_at(window, ex, ey, "click 1"));
        runXCommand("xdotool key --clearmodifiers ctrl+a BackSpace");
        runXCommand("xdotool type --delay 20 25");
        runXCommand("xdotool key Return");
        if (!waitFor([&] { return lf_stored(data.path(), MAX_LIVE.name) == "25"; }, 20s))
            fail("typing 25 and Enter into the MAX_LIVE box did not save it (stored " +
                 lf_stored(data.path(), MAX_LIVE.name) + ")");
        // Disabled while it has the focus (as a renewal greys out the parking
        // boxes): the focus goes to no other box, where a stray Enter would act.
        if (ui.focusedControl() != MAX_LIVE.controlId) fail("the typed-into MAX_LIVE box does not have the focus");
        MAX_LIVE.enable(false);
        if (const auto focused = ui.focusedControl())
            fail("disabling the focused MAX_LIVE box gave the focus to control " + std::to_string(*focused));
        MAX_LIVE.enable(true);

        const fs::path artefacts = gf_binaryDir() / "artefacts";
        fs::create_directories(artefacts);
        runXCommand("xwd -silent -id " + window + " | convert xwd:- png:" + (artefacts / "options_window.png").string());
        ui.quit(0);
    });
    const int code = ui.runMessageLoop();
    user.join();
    for (const std::string& f : failures) ADD_FAILURE() << f;
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(COLLISION_USER_GND.value);
    EXPECT_EQ(MAX_LIVE.value, 25);
    EXPECT_EQ(gf_statusText(&MainWindow::messageText), "The new MAX_LIVE is 25");
    EXPECT_TRUE(fs::exists(gf_binaryDir() / "artefacts" / "options_window.png"));
    gf_setOptionBoxWriters(nullptr, nullptr);
    gf_setDataFolder({});
}

}  // namespace
