// The exit thread: the final exit of the close button, restarts with their
// reset and countdown, a final exit asked for during a restart, an exception
// inside the exit, the waits for the start-up thread and the scan workers, and
// the central exception handler.
#include "foundation/exceptions.h"
#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "frame/exit.h"
#include "frame/main_loop.h"
#include "frame/program_state.h"
#include "frame_recorder.h"
#include "simlink/sim_queues.h"
#include "records/aircraft_records.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <atomic>
#include <filesystem>
#include <thread>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Runs the real exit code against services that record their calls instead of acting, on a virtual
// clock, so that countdowns and pauses cost no real time. A test replaces single services to look
// at a moment of the exit or to step in there; a replacement has to call rec.add itself if its
// step is to be found in the record.
class ExitTest : public ::testing::Test {
protected:
    // The start values are chosen so that a change shows: the two texts are not empty, which makes
    // their clearing by a final exit visible, and both scan options are on, which makes their
    // reset by a restart visible.
    void SetUp() override {
        gf_resetProgramState();
        gf_setDataFolder(data.path());
        gf_useRecordingServices(rec, clock);
        DESTINATION.setValue("EGLL");
        BLOCK_CALLSIGN.setValue("BAW123");
        SCAN_LIVERIES.value = true;
        SCAN_AIRPORTS.value = true;
    }
    // The exit runs on a thread of its own and calls services that refer to rec and clock. Both
    // waits therefore come before the services are reset and before the fixture's members are
    // destroyed.
    void TearDown() override {
        EXPECT_TRUE(waitFor([] { return !g_exiting.load(); }, 10s));
        EXPECT_TRUE(waitFor([] { return g_exitThreadsRunning.load() == 0; }, 10s));
        gf_resetFrameServices();
        gf_setDataFolder({});
    }
    // An exit ends by posting either the end of the program or a new start-up. The exit thread may
    // still be finishing at that moment, so tests that go on to use g_exiting or
    // g_exitThreadsRunning wait for those separately.
    bool ended() const { return rec.has("postExit") || rec.has("postStart"); }
    bool waitEnded() { return waitFor([this] { return ended(); }, 10s); }
    // The value stored in parameters.xml for a key, or "(none)".
    std::string stored(const std::string& key) const {
        // Loads the file again at each call and so shows what was really saved, not the option in
        // memory. A missing file, a missing key and an empty value give three different answers.
        pugi::xml_document doc;
        if (!doc.load_file((data.path() / "parameters.xml").c_str())) return "(no file)";
        const auto node = doc.select_node(lf_parameterXPath(key).c_str()).node();
        return node ? node.attribute("value").value() : "(none)";
    }
    // Real time instead of the virtual clock (tests that wait for another thread).
    void useRealTime() {
        // Has to follow gf_useRecordingServices, which installs the virtual clock, and has to come
        // before a test's own sleepFor, which it would overwrite.
        auto& s = gf_frameServices();
        s.sleepFor = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
        s.steadyNow = [] { return std::chrono::steady_clock::now(); };
    }

    TempDir data;
    LogCapture log;
    CallRecorder rec;
    VirtualClock clock;
};

TEST_F(ExitTest, CloseButtonEndsTheProgram) {
    gf_frameServices().parkAirportActive = [] { return true; };
    ASSERT_EQ(gf_requestExit(EXIT_USER_CLOSED_SIM, 0), 0);
    // Zero means that this call started an exit; any other answer means that it started none. The
    // same question is asked again after the exit has ended, when the refusal must hold although
    // no exit thread is left.
    EXPECT_NE(gf_requestExit(EXIT_USER_CLOSED_SIM, 0), 0) << "a second click is ignored";
    ASSERT_TRUE(waitEnded());
    EXPECT_TRUE(waitFor([] { return g_exitThreadsRunning.load() == 0; }, 10s));
    EXPECT_NE(gf_requestExit(EXIT_USER_CLOSED_SIM, 0), 0) << "a click after the exit ended is refused";
    EXPECT_EQ(g_exitThreadsRunning.load(), 0);
    EXPECT_EQ(rec.count("stopReaders"), 2) << "one exit ran (it stops the readers twice)";
    EXPECT_TRUE(rec.has("postExit"));
    EXPECT_FALSE(rec.has("postStart"));
    EXPECT_FALSE(rec.has("resetTraffic"));
    const std::vector<std::string> order{"stopReaders",        "removeProgramAircraft", "removeAllParkedStatic",
                                         "handOverRemovals",   "closeRealTraffic",      "stopSimClient",
                                         "emptyMatchingCache", "removeFlightPlanFolder", "logMatchingSummary",
                                         "logNoMatchList",     "joinSimClient",         "closeParkAirport",
                                         "emptyGhostCallsigns", "postExit"};
    // Compares neighbours, which fixes the whole chain: 14 names give 13 pairs, and a failure
    // prints the later step of the pair that is out of order.
    for (std::size_t i = 1; i < order.size(); ++i) EXPECT_TRUE(rec.before(order[i - 1], order[i])) << order[i];
    EXPECT_TRUE(rec.before("stopSimClient", "joinSimClient")) << "the link's thread ends before the program";
    EXPECT_TRUE(rec.before("joinSimClient", "postExit"));
    EXPECT_TRUE(log.contains("Exiting: USER CLOSED SIM"));
    EXPECT_TRUE(log.contains("User closed Vantrell_P3D"));
    EXPECT_TRUE(g_finalExit.load());
    // A final exit empties the destination and the blocked callsign in the stored parameters as
    // well; a restart keeps the destination, as the next test checks.
    EXPECT_EQ(stored("DESTINATION"), "");
    EXPECT_EQ(stored("BLOCK_CALLSIGN"), "");
    EXPECT_FALSE(g_restarting.load());
}

// One kind of restart: the countdown in seconds, whether the two scan options stay on, and the
// name that the log gives for the reason.
struct RestartCase {
    int reason;
    int delay;
    bool scansKept;
    const char* text;
};

TEST_F(ExitTest, RestartResetsCountsDownAndStartsAgain) {
    const RestartCase cases[] = {{EXIT_RESTART, 3, false, "RESTART"}, {EXIT_RESTART_IPP, 2, true, "RESTART_IPP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        rec.clear();
        SCAN_LIVERIES.value = true;
        SCAN_AIRPORTS.value = true;
        bool exitingAtPost = false;
        gf_frameServices().postStart = [&] {
            // Read at the very moment of posting and stored before rec.add. waitEnded returns
            // after the recorded call, so the test thread then finds the value already set.
            exitingAtPost = g_exiting;
            rec.add("postStart");
        };
        ASSERT_EQ(gf_requestExit(c.reason, c.delay), 0);
        ASSERT_TRUE(waitEnded());
        EXPECT_FALSE(rec.has("postExit"));
        EXPECT_FALSE(exitingAtPost) << "cleared just before the new start-up is posted";
        EXPECT_TRUE(g_startUpActive.load()) << "the new start-up counts as running";
        // No real start-up runs here, so the test plays its end. Left set, the flag would make the
        // next case's exit wait for a start-up thread that does not exist.
        g_startUpActive = false;
        EXPECT_EQ(g_exitReason.load(), 0);
        EXPECT_TRUE(g_restarting.load());
        EXPECT_TRUE(rec.before("joinSimClient", "resetSimLinkState"));
        EXPECT_TRUE(rec.before("resetReaderState", "resetTraffic"));
        EXPECT_TRUE(rec.before("resetTraffic", "resetStatusWindow"));
        EXPECT_TRUE(log.contains(fmt::format("Exiting: {}", c.text)));
        EXPECT_EQ(SCAN_LIVERIES.value, c.scansKept);
        if (!c.scansKept) {
            EXPECT_EQ(stored("SCAN_LIVERIES"), "false");
        }
        EXPECT_EQ(DESTINATION.getValue(), "EGLL") << "a restart keeps the destination";
        // The countdown, the last second without the plural.
        const auto shown = rec.withPrefix("showMessage(Restarting");
        // One message for each second: a delay of 3 shows "3 seconds", "2 seconds" and "1 second",
        // which makes three. The opening message about preparing for a restart does not have this
        // prefix and is not counted.
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(c.delay));
        EXPECT_EQ(shown.front(), fmt::format("showMessage(Restarting after {} seconds,false)", c.delay));
        EXPECT_EQ(shown.back(), "showMessage(Restarting after 1 second,false)");
        EXPECT_EQ(rec.has("showMessage(Prepare for a restart ...,true)"), c.reason == EXIT_RESTART);
    }
    // "Restarting after N seconds" is followed by five empty lines.
    const auto lines = log.lines();
    const auto it = std::find(lines.begin(), lines.end(), "Restarting after 3 seconds");
    ASSERT_NE(it, lines.end());
    // Six lines are the message itself and the five empty ones after it; the check keeps the loop
    // below from reading past the end of the log.
    ASSERT_GE(lines.end() - it, 6);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(*(it + i), "");
}

TEST_F(ExitTest, SystemErrorWaitsFiveSecondsBeforeStoppingTheLink) {
    auto& s = gf_frameServices();
    std::chrono::steady_clock::time_point closedAt, stoppedAt;
    // Both times come from the virtual clock, so the five seconds are measured without being
    // waited for. The second service still records its call, while this one just notes the time.
    s.closeRealTraffic = [&] { closedAt = clock.now(); };
    s.stopSimClient = [&] {
        stoppedAt = clock.now();
        rec.add("stopSimClient");
    };
    ASSERT_EQ(gf_requestExit(EXIT_SYSTEM_ERROR, 0), 0);
    ASSERT_TRUE(waitEnded());
    EXPECT_GE(stoppedAt - closedAt, 5s);
    EXPECT_TRUE(rec.has("postExit"));
    EXPECT_FALSE(g_finalExit.load()) << "only the user's close sets it";
}

// A final exit asked for while a restart is under way ends the program after the
// restart's cleanup; a second restart request is refused.
TEST_F(ExitTest, FinalExitDuringRestartCountdownEndsTheProgram) {
    int secondRestart = -1, close = -1;
    // The requests are made from inside the display call, which puts them at exact points of the
    // countdown. With a delay of 5 the messages for 5, 4 and 3 seconds appear; the restart asked
    // for at 4 is refused, the close asked for at 3 is kept, and no message for 2 seconds follows.
    gf_frameServices().showMessage = [&](const std::string& text, bool) {
        // Recorded without the second argument, so the texts looked for in this test end right
        // after the message, unlike those in the restart test.
        rec.add("showMessage(" + text + ")");
        if (text == "Restarting after 4 seconds") secondRestart = gf_requestExit(EXIT_RESTART, 30);
        if (text == "Restarting after 3 seconds") close = gf_requestExit(EXIT_USER_CLOSED_SIM, 0);
    };
    ASSERT_EQ(gf_requestExit(EXIT_RESTART, 5), 0);
    ASSERT_TRUE(waitEnded());
    EXPECT_NE(secondRestart, 0);
    EXPECT_NE(close, 0) << "no second exit thread";
    EXPECT_TRUE(rec.has("postExit"));
    EXPECT_FALSE(rec.has("postStart"));
    EXPECT_FALSE(rec.has("showMessage(Restarting after 2 seconds)")) << "the countdown ended early";
    EXPECT_TRUE(log.contains("Exiting: USER CLOSED SIM"));
    EXPECT_TRUE(log.contains("User closed Vantrell_P3D"));
    EXPECT_EQ(stored("DESTINATION"), "");
    // The restart's reset still ran, once, although the program then ended instead of starting
    // again.
    EXPECT_EQ(rec.count("resetTraffic"), 1);
}

TEST_F(ExitTest, CloseDuringRestartCleanupIsNotLost) {
    int close = -1;
    // The close arrives during the clean-up, before the countdown has begun. Not one "Restarting"
    // message may follow, in spite of the delay of 30 seconds.
    gf_frameServices().removeProgramAircraft = [&] {
        rec.add("removeProgramAircraft");
        close = gf_requestExit(EXIT_USER_CLOSED_SIM, 0);
    };
    ASSERT_EQ(gf_requestExit(EXIT_RESTART, 30), 0);
    ASSERT_TRUE(waitEnded());
    EXPECT_NE(close, 0);
    EXPECT_TRUE(rec.has("postExit"));
    EXPECT_TRUE(rec.withPrefix("showMessage(Restarting").empty());
}

// A close request from another thread while a restart is ending is never lost:
// it either turns the restart into the final exit or starts one of its own.
TEST_F(ExitTest, CloseWhileTheRestartEndsIsNotLost) {
    // Two threads race here and the outcome depends on their timing, so the test is repeated to
    // meet different interleavings.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        rec.clear();
        // The round before ended with a final exit, after which further requests are refused. Both
        // flags are cleared so that this round can start a restart again.
        g_exitEnded = false;
        g_finalExit = false;
        std::atomic<bool> ending{false};
        // Starts at -2 to mark a request that has not been answered yet; the failure message
        // prints this value.
        std::atomic<int> close{-2};
        // Used as a signal from the exit: when the restart asks for the main window, the closing
        // thread is let go and its request falls into the last steps of the restart.
        gf_frameServices().mainWindowExists = [&] {
            ending = true;
            return true;
        };
        std::thread closer([&] {
            while (!ending) std::this_thread::yield();
            close = gf_requestExit(EXIT_USER_CLOSED_SIM, 0);
        });
        ASSERT_EQ(gf_requestExit(EXIT_RESTART, 0), 0);
        // Joined before anything is asserted about the end, because the thread refers to variables
        // of this round and a std::thread must not be destroyed while it is joinable.
        closer.join();
        // Waits for postExit itself and not with waitEnded, which would already be content with
        // postStart. If the close comes too late to turn the restart, the restart may post its
        // start-up first and the separate exit follows.
        ASSERT_TRUE(waitFor([&] { return rec.has("postExit"); }, 10s))
            << "close answered " << close.load() << ", the program did not end";
        EXPECT_TRUE(waitFor([] { return g_exitThreadsRunning.load() == 0; }, 10s));
        EXPECT_TRUE(g_finalExit.load());
        // A restart that got as far as posting its start-up leaves this flag set, and the next
        // round would wait for it.
        g_startUpActive = false;
    }
}

TEST_F(ExitTest, ExceptionInsideTheExitStillEndsTheProgram) {
    auto& s = gf_frameServices();
    // The two failures take different ways through the handler: a standard exception is shown with
    // the name of the place and its text, while a thrown int has no text and is shown as an
    // unknown exception.
    s.removeProgramAircraft = [] { throw std::runtime_error("boom"); };
    s.closeRealTraffic = [] { throw 7; };
    ASSERT_EQ(gf_requestExit(EXIT_USER_CLOSED_SIM, 0), 0);
    ASSERT_TRUE(waitEnded());
    EXPECT_TRUE(rec.has("showError(FinalExit: boom)"));
    EXPECT_TRUE(rec.has("showError(Unknown exception)"));
    EXPECT_TRUE(rec.has("handOverRemovals")) << "the steps after a failed one run";
    EXPECT_TRUE(rec.has("postExit"));
    ASSERT_TRUE(waitFor([] { return !g_exiting.load(); }, 5s));
    ASSERT_TRUE(waitFor([] { return g_exitThreadsRunning.load() == 0; }, 5s));
    // The window is closing: a further click starts nothing.
    rec.clear();
    // The record was emptied just before, so an empty list after this call shows that the refused
    // click ran no step of the exit at all.
    EXPECT_NE(gf_requestExit(EXIT_USER_CLOSED_SIM, 0), 0);
    EXPECT_TRUE(rec.calls().empty());
}

TEST_F(ExitTest, AircraftAreTouchedOnlyAfterTheStartUpThreadEnded) {
    useRealTime();
    auto& t = gf_exitTimings();
    t.readersStopped = t.removalsHandedOver = 0ms;
    // The exit's waits, counted: with the pauses above at 0, a wait before the
    // aircraft are touched is the one for the start-up thread.
    std::atomic<int> waits{0};
    // Set after useRealTime, which would otherwise replace it. Pauses of 0 ms are left out of the
    // count, since the two set to zero above would be taken for waits for the start-up thread.
    gf_frameServices().sleepFor = [&](std::chrono::milliseconds d) {
        if (d > 0ms) ++waits;
        std::this_thread::sleep_for(d);
    };
    // Stands for a start-up thread that is still running; the flag is all the exit has to go by
    // here, and clearing it plays the thread's end.
    g_startUpActive = true;
    ASSERT_EQ(gf_requestExit(EXIT_RESTART, 0), 0);
    ASSERT_TRUE(waitFor([&] { return rec.has("stopReaders"); }, 5s));
    // The exit thread has found the start-up thread running twice and waits on.
    ASSERT_TRUE(waitFor([&] { return waits.load() >= 2; }, 5s));
    EXPECT_FALSE(rec.has("removeProgramAircraft")) << "the main loop may still run";
    g_startUpActive = false;
    ASSERT_TRUE(waitEnded());
    EXPECT_TRUE(rec.has("postStart"));
    // When the start-up thread ends by itself, Real Traffic need not be closed early to free it.
    // The condition also holds when closeRealTraffic was not called at all.
    EXPECT_FALSE(rec.has("closeRealTraffic") && rec.indexOf("closeRealTraffic") < rec.indexOf("removeProgramAircraft"));
    // The restart has just posted a new start-up and set the flag again; it is cleared because no
    // such start-up runs.
    g_startUpActive = false;
}

TEST_F(ExitTest, StartUpThreadBlockedOnRealTrafficIsFreedByClosingIt) {
    useRealTime();
    auto& t = gf_exitTimings();
    t.readersStopped = t.removalsHandedOver = 0ms;
    // Kept short so that the exit soon gives up its first wait and closes Real Traffic, which is
    // the step that frees the thread in this test.
    t.startUpEnd = 100ms;
    g_startUpActive = true;
    gf_frameServices().closeRealTraffic = [&] {
        rec.add("closeRealTraffic");
        g_startUpActive = false;  // the blocked accept returns and the thread ends
    };
    ASSERT_EQ(gf_requestExit(EXIT_USER_CLOSED_SIM, 0), 0);
    ASSERT_TRUE(waitEnded());
    // The reverse of the usual order, in which the aircraft leave first: here they may not be
    // touched until the thread has ended, and closing the connection is what ends it.
    EXPECT_TRUE(rec.before("closeRealTraffic", "removeProgramAircraft"));
    EXPECT_TRUE(log.contains("Waiting for the start-up thread to end ..."));
}

// The main loop did not end in time: the exit leaves the aircraft tables to
// it (the simulator link removes the objects when it stops) and goes on.
TEST_F(ExitTest, ExitWhoseWaitForTheMainLoopTimesOutLeavesTheAircraftTablesAlone) {
    useRealTime();
    auto& t = gf_exitTimings();
    t.readersStopped = t.removalsHandedOver = 0ms;
    // Both limits run out, the one before Real Traffic is closed and the one after it, because
    // nothing in this test clears the flag until the program has ended.
    t.startUpEnd = t.startUpEndAfterClose = 50ms;
    g_startUpActive = true;  // and it stays so
    ASSERT_EQ(gf_requestExit(EXIT_USER_CLOSED_SIM, 0), 0);
    ASSERT_TRUE(waitEnded());
    EXPECT_TRUE(log.contains("the start-up thread did not end, the exit goes on"));
    for (const char* step : {"removeProgramAircraft", "removeAllParkedStatic", "handOverRemovals"})
        EXPECT_FALSE(rec.has(step)) << step;
    EXPECT_TRUE(rec.has("stopSimClient"));
    EXPECT_TRUE(rec.has("postExit"));
    g_startUpActive = false;
}

// A restart must not reset the tables under a main loop that still runs, nor
// start a second one: it waits on for the loop, which here ends late; a
// close asked while it waits ends the program without the reset.
TEST_F(ExitTest, RestartWhoseWaitForTheMainLoopTimesOutWaitsOnForIt) {
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed while waiting" : "the loop ends late");
        gf_resetProgramState();
        // Installs the recording services again for this round and with them the virtual clock, so
        // useRealTime has to follow each time.
        gf_useRecordingServices(rec, clock);
        useRealTime();
        auto& t = gf_exitTimings();
        t.readersStopped = t.removalsHandedOver = 0ms;
        t.startUpEnd = t.startUpEndAfterClose = 20ms;
        rec.clear();
        g_startUpActive = true;
        ASSERT_EQ(gf_requestExit(EXIT_RESTART, 0), 0);
        ASSERT_TRUE(waitFor([&] { return log.contains("the start-up thread did not end, the restart waits for it"); },
                            10s));
        EXPECT_FALSE(rec.has("resetTraffic"));
        EXPECT_FALSE(rec.has("removeProgramAircraft"));
        if (closed)
            EXPECT_EQ(gf_requestExit(EXIT_USER_CLOSED_SIM, 0), 1) << "kept for the restart under way";
        else
            g_startUpActive = false;
        ASSERT_TRUE(waitEnded());
        // The four results hang on one question. If the loop ends late, the restart does its full
        // work: aircraft removed, tables reset, new start-up posted. If the user closed meanwhile,
        // the loop is still running, so the tables stay untouched and just the end of the program
        // is posted.
        EXPECT_EQ(rec.has("resetTraffic"), !closed);
        EXPECT_EQ(rec.has("removeProgramAircraft"), !closed);
        EXPECT_EQ(rec.has("postStart"), !closed);
        EXPECT_EQ(rec.has("postExit"), closed);
        ASSERT_TRUE(waitFor([] { return !g_exiting.load() && g_exitThreadsRunning.load() == 0; }, 10s));
        g_startUpActive = false;
    }
    EXPECT_TRUE(log.contains("the start-up thread did not end, the exit goes on"));
}

TEST_F(ExitTest, FinalExitWaitsForTheScanWorkers) {
    useRealTime();
    auto& t = gf_exitTimings();
    t.readersStopped = t.removalsHandedOver = 0ms;
    std::atomic<int> workers{2};
    std::atomic<int> looks{0};
    // Answers with the test's own number of workers and counts the questions. A second question
    // proves that the exit saw running workers once and went on waiting, without the test relying
    // on a fixed pause.
    gf_frameServices().runningWorkers = [&] {
        ++looks;
        return workers.load();
    };
    ASSERT_EQ(gf_requestExit(EXIT_USER_CLOSED_SIM, 0), 0);
    ASSERT_TRUE(waitFor([&] { return rec.has("emptyGhostCallsigns"); }, 5s));
    // The exit thread has looked at the running workers twice and waits on.
    ASSERT_TRUE(waitFor([&] { return looks.load() >= 2; }, 5s));
    EXPECT_FALSE(rec.has("postExit"));
    workers = 0;
    ASSERT_TRUE(waitEnded());
}

// The program's own aircraft sweep: every object of the program is handed to the
// simulator link for removal, pending creations are removed once created.
TEST_F(ExitTest, AircraftOfTheProgramLeaveTheSimulator) {
    // Resetting brings back the program's own services, which are copied before the recording ones
    // are installed again. Three of them are then put back, so the real aircraft sweep runs while
    // the rest of the exit stays recorded.
    gf_resetFrameServices();
    FrameServices program = gf_frameServices();
    gf_useRecordingServices(rec, clock);
    auto& s = gf_frameServices();
    s.removeProgramAircraft = program.removeProgramAircraft;
    s.removeAllParkedStatic = program.removeAllParkedStatic;
    s.handOverRemovals = program.handOverRemovals;
    {
        // The inner block frees the mutex before the exit starts; held any longer, it would block
        // the exit's thread when that hands over its removals to this queue.
        std::lock_guard lock(g_simConnectMutex);
        g_simRemoveQueue.clear();
    }
    g_liveAircraft.clear();
    g_parkedAircraft.clear();
    g_removalQueue.clear();
    auto live = [](std::uint32_t objectId, std::uint32_t status) {
        LiveAircraft a;
        a.objectId = objectId;
        a.simStatus = status;
        return a;
    };
    g_liveAircraft.push_back(live(101, inSim));
    // An aircraft whose creation was requested but which has no object id yet, hence the 0. There
    // is nothing to remove at this point, so it must be marked removeWhenCreated and must not put
    // a 0 into the queue.
    g_liveAircraft.push_back(live(0, createRequested));
    g_liveAircraft.push_back(live(102, inSim));
    ParkedAircraft parked;
    parked.objectId = 201;
    parked.simStatus = inSim;
    g_parkedAircraft.push_back(parked);

    ASSERT_EQ(gf_requestExit(EXIT_USER_CLOSED_SIM, 0), 0);
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(g_liveAircraft[0].simStatus, static_cast<std::uint32_t>(removing));
    EXPECT_TRUE(g_liveAircraft[1].removeWhenCreated);
    EXPECT_EQ(g_parkedAircraft[0].simStatus, static_cast<std::uint32_t>(removing));
    EXPECT_TRUE(g_removalQueue.empty());
    std::lock_guard lock(g_simConnectMutex);
    // The live aircraft come first in table order, then the parked one: 101 and 102, then 201. The
    // entry with id 0 is absent.
    EXPECT_EQ(g_simRemoveQueue, (std::vector<std::uint32_t>{101, 102, 201}));
    g_simRemoveQueue.clear();
    g_liveAircraft.clear();
    g_parkedAircraft.clear();
}

// One kind of exception: raise throws it, shown is the text expected in the error message, and
// exits tells whether the program has to end. An empty shown stands for a text that is compared by
// its beginning alone, because the wording of a filesystem_error differs between libraries.
struct HandlerCase {
    const char* name;
    std::function<void()> raise;
    std::string shown;
    bool exits;
};

TEST_F(ExitTest, ReportExceptionByKind) {
    // Three kinds are shown and the program goes on: the user error, the format error and the
    // thrown int. The others start an exit, and their text begins with the place, so sys error 3
    // with the text t becomes "mainLoop: sys error 3: t".
    const HandlerCase cases[] = {
        {"user error", [] { throw vtl::UserErrorException(41, "x"); }, "41: x", false},
        {"format error", [] { throw fmt::format_error("bad"); }, "std::format error: bad", false},
        {"bad_alloc", [] { throw std::bad_alloc(); }, "mainLoop: std::bad_alloc", true},
        {"out_of_range", [] { throw std::out_of_range("r"); }, "mainLoop: r", true},
        {"sys error", [] { throw vtl::SysErrorException(3, "t"); }, "mainLoop: sys error 3: t", true},
        {"filesystem", [] { throw fs::filesystem_error("exists", std::make_error_code(std::errc::io_error)); },
         "", true},
        {"logic_error", [] { throw std::logic_error("l"); }, "mainLoop: l", true},
        {"int", [] { throw 42; }, "Unknown exception", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec.clear();
        try {
            c.raise();
        } catch (...) {
            // Called inside the catch block because it is given nothing but the name of the place;
            // the exception is the one being handled at that moment.
            gf_reportException("mainLoop");
        }
        const auto errors = rec.withPrefix("showError(");
        ASSERT_EQ(errors.size(), 1u);
        if (!c.shown.empty()) EXPECT_EQ(errors[0], "showError(" + c.shown + ")");
        else EXPECT_EQ(errors[0].rfind("showError(mainLoop: filesystem error: exists", 0), 0u) << errors[0];
        if (c.exits) {
            // The exit has to be over before the next case: one still under way would refuse that
            // case's request and could add its calls to the cleared record.
            EXPECT_TRUE(waitEnded());
            EXPECT_TRUE(waitFor([] { return !g_exiting.load(); }, 5s));
            ASSERT_TRUE(waitFor([] { return g_exitThreadsRunning.load() == 0; }, 5s));
            g_exitEnded = false;  // the next case is a new run of the program
        } else {
            EXPECT_FALSE(g_exiting.load());
        }
    }
    gf_reportException("outside a catch block");  // does nothing
}

} // namespace
