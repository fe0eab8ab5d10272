// The message and error line: what is shown, stamped, logged and timed out.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "status/main_window.h"
#include "status/messages.h"
#include "ui/paint.h"
#include "status/status_texts.h"

namespace {

struct LineState {
    std::string message;
    std::string error;
    // The clock value at which the message was shown. 0 means no message, so a text shown at clock
    // 0 gets stamp 1.
    int stamp;
};

LineState lf_line()
{
    // All three fields are copied under one lock, so they belong to the same moment even if
    // another thread writes.
    std::lock_guard lock(g_mainWindow.messageMutex);
    return {g_mainWindow.messageText, g_mainWindow.errorText, g_mainWindow.messageStamp};
}

void lf_tick(int times)
{
    for (int i = 0; i < times; ++i) gf_messageClockTick();
}

struct MessageCase {
    const char* name;
    std::function<void()> steps;
    LineState expected;
    std::vector<std::string> logged;     // lines that must be in the log
    std::vector<std::string> notLogged;  // texts that must not be
};

std::ostream& operator<<(std::ostream& os, const MessageCase& c) { return os << c.name; }

class MessageLine : public ::testing::TestWithParam<MessageCase> {
protected:
    // The line and its clock are global. Resetting on both sides starts each case at clock 0 and
    // leaves nothing for other tests.
    void SetUp() override { gf_resetStatusWindow(); }
    void TearDown() override { gf_resetStatusWindow(); }
};

TEST_P(MessageLine, Rules)
{
    const MessageCase& c = GetParam();
    // The capture must exist before the steps run, or their log lines would be missed.
    LogCapture log;
    c.steps();
    const LineState line = lf_line();
    EXPECT_EQ(line.message, c.expected.message);
    EXPECT_EQ(line.error, c.expected.error);
    EXPECT_EQ(line.stamp, c.expected.stamp);
    for (const std::string& text : c.logged) EXPECT_TRUE(log.contains(text)) << "not logged: " << text;
    for (const std::string& text : c.notLogged) EXPECT_FALSE(log.contains(text)) << "logged: " << text;
}

const MessageCase kMessageCases[] = {
    {"ShownAndLogged", [] { gf_showMessage("Waiting for Prepar3Dv4 ...", true); },
     {"Waiting for Prepar3Dv4 ...", "", 1}, {"Waiting for Prepar3Dv4 ..."}, {}},
    {"ShownNotLogged", [] { gf_showMessage("quiet text", false); }, {"quiet text", "", 1}, {}, {"quiet text"}},
    {"EmptyMessageHasStampZero",
     [] {
         lf_tick(5);
         gf_showMessage("", true);
     },
     {"", "", 0}, {}, {}},
    {"StampIsTheClock",
     [] {
         lf_tick(10);
         gf_showMessage("at ten", false);
     },
     {"at ten", "", 10}, {}, {}},
    {"StampOneStaysUntilClock25",
     [] {
         // A message is cleared once it is 25 ticks old. Here the age is 25 - 1 = 24 and it stays;
         // one more tick in the next case makes it 25 and clears both text and stamp.
         gf_showMessage("short lived", false);
         lf_tick(25);
     },
     {"short lived", "", 1}, {}, {}},
    {"StampOneClearedAtClock26",
     [] {
         gf_showMessage("short lived", false);
         lf_tick(26);
     },
     {"", "", 0}, {}, {}},
    {"MessageDuringErrorDroppedAndNotLogged",
     [] {
         // The order matters: while an error stands, a later message is neither shown nor logged,
         // even when logging was asked for.
         gf_showError("SimConnect failed");
         gf_showMessage("dropped text", true);
     },
     {"", "SimConnect failed", 0}, {"Error SimConnect failed"}, {"dropped text"}},
    {"ErrorClearsTheMessage",
     [] {
         gf_showMessage("before", false);
         gf_showError("broken");
     },
     {"", "broken", 0}, {"Error broken"}, {}},
    {"ClearMessageKeepsTheError",
     [] {
         // Message and error are cleared separately, so removing the message leaves the error
         // standing.
         gf_showError("stays");
         gf_clearMessage();
     },
     {"", "stays", 0}, {}, {}},
    {"ErrorNeverTimesOut",
     [] {
         gf_showError("stays");
         lf_tick(100);
     },
     {"", "stays", 0}, {}, {}},
    {"ClearErrorLetsMessagesThrough",
     [] {
         gf_showError("gone");
         gf_clearError();
         gf_showMessage("after the error", false);
     },
     {"after the error", "", 1}, {}, {}},
    {"NewMessageRestartsTheTimeOut",
     [] {
         // At clock 40 the first message would be long gone, since stamp 1 expires at 26. The
         // second was stamped 20 and is only 20 ticks old, so it is still shown.
         gf_showMessage("first", false);
         lf_tick(20);
         gf_showMessage("second", false);
         lf_tick(20);
     },
     {"second", "", 20}, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, MessageLine, ::testing::ValuesIn(kMessageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Writers on other threads while the GUI thread paints: every text is read
// under the message mutex (run under ThreadSanitizer).
TEST(MessageLineThreads, WritersOnOtherThreadsWhilePainting)
{
    gf_resetStatusWindow();
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t) {
        writers.emplace_back([t, &stop] {
            for (int i = 0; !stop; ++i) {
                // Lengths run from 0 to 199, so the string keeps changing between short and heap
                // storage. A read without the lock would then meet memory being replaced.
                gf_showMessage(std::string(static_cast<std::size_t>(i % 200), static_cast<char>('a' + t)), false);
                gf_setStatusText(&MainWindow::userAircraftTitle, std::to_string(i), {0, 28, 880, 112});
                g_mainWindow.liveCount = i;
                if (i % 50 == 0) gf_messageClockTick();
            }
        });
    }
    // The test thread plays the GUI thread. There is no expectation on the painted text, because
    // what each paint finds depends on timing.
    for (int i = 0; i < 300; ++i) {
        shell::RecordingCanvas canvas;
        gf_paintWindow(canvas);
    }
    // The writers loop until they see this flag, so it must be set before the joins, which would
    // otherwise wait forever. The joins must also come before the function returns, because the
    // threads hold a reference to it.
    stop = true;
    for (auto& w : writers) w.join();
    gf_resetStatusWindow();
}

}  // namespace
