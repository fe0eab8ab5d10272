// Creating the status window at its stored position, and keeping a sound
// position when the window was closed minimised.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "foundation/parameter_file.h"
#include "platform/window_shell.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "status/main_window.h"
#include "status/messages.h"
#include "ui/paint.h"
#include "status/window_layout.h"

namespace fs = std::filesystem;

namespace {

const char* const kClass = "Vantrell_P3D";

// An empty string leaves its entry out. LOG is written in every case, so the file is never without
// parameters.
std::string lf_parametersXml(const std::string& x, const std::string& y)
{
    std::string text = "<?xml version=\"1.0\"?>\n<parameters>\n";
    if (!x.empty()) text += "\t<parameter name=\"MAIN_WINDOW_X\" value=\"" + x + "\" />\n";
    if (!y.empty()) text += "\t<parameter name=\"MAIN_WINDOW_Y\" value=\"" + y + "\" />\n";
    text += "\t<parameter name=\"LOG\" value=\"true\" />\n</parameters>\n";
    return text;
}

// Gives no value both for a file that cannot be parsed and for a missing entry. An entry whose
// text is not a number reads as 0, the pugixml default.
std::optional<int> lf_storedValue(const fs::path& file, const std::string& key)
{
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str())) return std::nullopt;
    const pugi::xml_node node = doc.select_node(lf_parameterXPath(key).c_str()).node();
    if (!node) return std::nullopt;
    return node.attribute("value").as_int();
}

class WindowPosition : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data folder must point to the temporary one before anything reads or saves an
        // option, or the test would touch other files.
        gf_setDataFolder(data.path());
        testShell = &shell::gf_useHeadlessShell();
        shell::WindowHandlers handlers;
        handlers.onPaint = [](shell::Canvas& canvas) { gf_paintWindow(canvas); };
        shell::registerWindowClass(kClass, handlers);
        // The options are global and keep the values of the previous test, so they go back to
        // their defaults first.
        for (Parameter<int>* option : {&g_mainWindow.windowX, &g_mainWindow.windowY})
            option->value = option->defaultValue;
        gf_resetStatusWindow();
    }
    void TearDown() override
    {
        g_mainWindow.hwnd = false;
        gf_setDataFolder({});
    }
    fs::path file() const { return data.path() / "parameters.xml"; }
    // Binary mode keeps the line ends as given, so fileText() can be compared byte for byte. The
    // unnamed stream is closed at the end of the statement, so the file is complete when the
    // window reads it.
    void writeFile(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }
    std::string fileText() const
    {
        std::ifstream in(file(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    LogCapture log;  // the option saves write log lines
    TempDir data;
    shell::HeadlessShell* testShell = nullptr;
};

struct PositionCase {
    const char* name;
    std::optional<std::string> file;  // nothing: no parameters.xml
    int x, y;                         // where the window opens
    std::optional<int> storedX, storedY;  // what the file holds afterwards
};

class StoredPosition : public WindowPosition, public ::testing::WithParamInterface<PositionCase> {};

std::ostream& operator<<(std::ostream& os, const PositionCase& c) { return os << c.name; }

TEST_P(StoredPosition, OpensWhereTheRulesSay)
{
    const PositionCase& c = GetParam();
    if (c.file) writeFile(*c.file);
    ASSERT_TRUE(initInstance(kClass));
    EXPECT_TRUE(g_mainWindow.hwnd);
    EXPECT_EQ(testShell->windowRect(), (shell::Rect{c.x, c.y, c.x + 880, c.y + 476}));
    // Opening the window without a file must not create one, and then there are no stored values
    // left to compare.
    if (!c.file) {
        EXPECT_FALSE(fs::exists(file())) << "the window created parameters.xml";
        return;
    }
    EXPECT_EQ(lf_storedValue(file(), "MAIN_WINDOW_X"), c.storedX);
    EXPECT_EQ(lf_storedValue(file(), "MAIN_WINDOW_Y"), c.storedY);
}

// The limits are -30000 and 30000, and a value on one of them is replaced by its default, 400 for
// x and 20 for y, and saved. 99999 is first clamped to 30000, lands on the limit and so becomes
// 400, while the 7 beside it is kept. Negative values within the limits are valid, and entries
// missing from the file are not added.
const PositionCase kPositionCases[] = {
    {"NoFileGivesTheDefaults", std::nullopt, 400, 20, std::nullopt, std::nullopt},
    {"StoredPositionIsUsed", lf_parametersXml("123", "-45"), 123, -45, 123, -45},
    {"LimitsAreReplacedByTheDefaultsAndSaved", lf_parametersXml("-30000", "30000"), 400, 20, 400, 20},
    {"BeyondTheLimitsClampsToALimitAndGetsTheDefault", lf_parametersXml("99999", "7"), 400, 7, 400, 7},
    {"MissingEntriesGiveTheDefaults", lf_parametersXml("", ""), 400, 20, std::nullopt, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, StoredPosition, ::testing::ValuesIn(kPositionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowPosition, CorruptFileGivesTheDefaultsAndIsLeftAlone)
{
    // The text breaks off inside the tag. Its value is a limit, which in a readable file would be
    // replaced and saved, so the unchanged text at the end shows that nothing was written.
    const std::string corrupt = "<parameters><parameter name=\"MAIN_WINDOW_X\" value=\"-30000\"";
    writeFile(corrupt);
    g_mainWindow.windowX.value = 400;
    ASSERT_TRUE(initInstance(kClass));
    EXPECT_EQ(testShell->windowRect().left, 400);
    EXPECT_EQ(testShell->windowRect().top, 20);
    EXPECT_EQ(fileText(), corrupt);
}

TEST_F(WindowPosition, UnknownWindowClassCreatesNoWindow)
{
    // The fixture registers kClass only, so creating a window of this class has to fail.
    EXPECT_FALSE(initInstance("NoSuchClass"));
    EXPECT_FALSE(testShell->hasWindow());
}

TEST_F(WindowPosition, MinimisedWindowKeepsThePositionItHadBefore)
{
    writeFile(lf_parametersXml("250", "30"));
    ASSERT_TRUE(initInstance(kClass));
    // The final exit stores the clamped window rectangle of a minimised window.
    const int previousX = g_mainWindow.windowX.value;
    const int previousY = g_mainWindow.windowY.value;
    // Both values are saved as they would be on exit: x sits on the limit and y has moved from 30
    // to 31. The revert must bring back 250 for x, in memory and in the file, but leave y alone,
    // because 31 is not a limit.
    g_mainWindow.windowX.value = -30000;
    g_mainWindow.windowX.save();
    g_mainWindow.windowY.value = 31;
    g_mainWindow.windowY.save();
    gf_revertClampedWindowPosition(previousX, previousY);
    EXPECT_EQ(g_mainWindow.windowX.value, 250);
    EXPECT_EQ(g_mainWindow.windowY.value, 31) << "a position off the limits is kept";
    EXPECT_EQ(lf_storedValue(file(), "MAIN_WINDOW_X"), 250);
    EXPECT_EQ(lf_storedValue(file(), "MAIN_WINDOW_Y"), 31);
}

TEST_F(WindowPosition, MessageFromAnotherThreadIsPaintedByTheGuiThread)
{
    auto& headless = static_cast<shell::HeadlessShell&>(*testShell);
    ASSERT_TRUE(initInstance(kClass));
    const std::uint64_t before = headless.invalidateCount();
    std::thread writer([] { gf_showMessage("from the main loop", false); });
    // Joining first makes sure that the message is stored and the repaint requested before the
    // count is read.
    writer.join();
    EXPECT_GT(headless.invalidateCount(), before) << "no repaint was asked for";
    // paintNow() goes through the onPaint handler registered in SetUp, so the text is drawn on
    // this thread, not on the one that set it.
    const shell::RecordingCanvas canvas = headless.paintNow();
    const shell::PaintCall* text = canvas.findText("from the main loop");
    // A fatal check, because the pointer is dereferenced in the next lines.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->rect.left, 3);
    EXPECT_EQ(text->rect.top, 455);
}

}  // namespace
