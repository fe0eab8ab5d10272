// The main loop in virtual time: the cadence of the per-second tasks by the
// seconds counter, the paused branch, the requests it serves, and the end of
// the loop on an exit request in every state.
#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "frame/exit.h"
#include "frame/main_loop.h"
#include "frame/program_state.h"
#include "frame_recorder.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace std::chrono_literals;

namespace {

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        gf_resetProgramState();
        gf_setDataFolder(data.path());
        gf_useRecordingServices(rec, clock);
        auto& s = gf_frameServices();
        s.takeNewSecond = [this] { return std::exchange(secondPending, false); };
        AUTO_RANGE.value = true;
        INITIAL_LOAD_ONLY.value = false;
        COLLISION_USER_GND.value = true;
        COLLISION_USER_AIR.value = true;
        COLLISION_LIVE_PARKED_GND.value = true;
        BLOCK_CALLSIGN.setValue("");
    }
    void TearDown() override {
        // An exit thread started by a test ends before the table goes.
        waitFor([] { return !g_exiting.load(); }, 5s);
        EXPECT_TRUE(waitFor([] { return g_exitThreadsRunning.load() == 0; }, 10s));
        gf_resetFrameServices();
        gf_setDataFolder({});
    }
    // One simulator second: a tick that finds the second's data.
    bool second() {
        secondPending = true;
        return lf_tick();
    }

    TempDir data;
    CallRecorder rec;
    VirtualClock clock;
    bool secondPending = false;
};

struct CadenceRow {
    int n;
    bool fifteen, thirty, sixty, twentyMinutes, daily, parkAirport, readerRefresh, duplicates;
};

TEST(SecondPlan, TableBySecondsCounter) {
    const CadenceRow rows[] = {
        // n      15     30     60     20m    day    16     59     61
        {15, true, false, false, false, false, false, false, false},
        {16, false, false, false, false, false, true, false, false},
        {30, true, true, false, false, false, false, false, false},
        {59, false, false, false, false, false, false, true, false},
        {60, true, true, true, false, false, false, false, false},
        {61, false, false, false, false, false, false, false, true},
        {240, true, true, true, false, false, false, false, false},  // 16 s step not at a 15 s mark
        {885, true, false, false, false, false, false, false, false},  // 59 s step skipped
        {915, true, false, false, false, false, false, false, false},  // 61 s step skipped
        {1200, true, true, true, true, false, false, false, false},
        {1215, true, false, false, false, false, false, false, false},
        {1230, true, true, false, false, false, false, false, false},
        {86400, true, true, true, true, true, false, false, false},
        {976, false, false, false, false, false, true, false, true},  // 16 and 61 in one second
        {3599, false, false, false, false, false, false, true, true},  // 59 and 61 in one second
    };
    for (const auto& r : rows) {
        const SecondPlan p = gf_secondPlan(r.n, false);
        SCOPED_TRACE(r.n);
        EXPECT_EQ(p.fifteen, r.fifteen);
        EXPECT_EQ(p.thirty, r.thirty);
        EXPECT_EQ(p.sixty, r.sixty);
        EXPECT_EQ(p.twentyMinutes, r.twentyMinutes);
        EXPECT_EQ(p.daily, r.daily);
        EXPECT_EQ(p.parkAirport, r.parkAirport);
        EXPECT_EQ(p.readerRefresh, r.readerRefresh);
        EXPECT_EQ(p.parkedDuplicates, r.duplicates);
    }
    EXPECT_FALSE(gf_secondPlan(16, true).parkAirport) << "held back between the two renewal halves";
}

// A whole simulated day, one second after another, with static parking active:
// which tasks run at the marks that matter.
TEST_F(MainLoopTest, CadenceOverOneDayInVirtualTime) {
    const std::set<int> marks{15, 16, 30, 59, 60, 61, 240, 885, 915, 1200, 1215, 1216, 1230, 86400};
    std::map<int, std::vector<std::string>> seen;
    for (int n = 1; n <= 86400; ++n) {
        rec.clear();
        ASSERT_TRUE(second());
        if (marks.count(n)) seen[n] = rec.calls();
        if (n < 86400) {
            ASSERT_EQ(g_secondCounter.load(), n);
        }
    }
    EXPECT_EQ(g_secondCounter.load(), 0) << "the daily task sets the counter back";

    auto has = [&](int n, const std::string& call) {
        const auto& c = seen[n];
        return std::find(c.begin(), c.end(), call) != c.end();
    };
    struct Expect {
        int n;
        std::vector<std::string> present, absent;
    };
    const Expect table[] = {
        {15, {"setReferencePosition"}, {"autoRange", "handleParkAirport(false)"}},
        {16, {"handleParkAirport(false)"}, {"setReferencePosition"}},
        {30, {"setReferencePosition", "autoRange"}, {"showNextRenewalMinutes(19)"}},
        {59, {"refreshReaderIndicators"}, {"setReferencePosition"}},
        {60, {"autoRange", "showNextRenewalMinutes(19)"}, {"logNoMatchList"}},
        {61, {"removeParkedDuplicates"}, {"setReferencePosition"}},
        {240, {"setReferencePosition", "autoRange", "showNextRenewalMinutes(16)"}, {"handleParkAirport(false)"}},
        {885, {"setReferencePosition"}, {"refreshReaderIndicators"}},
        {915, {"setReferencePosition"}, {"removeParkedDuplicates"}},
        {1200, {"logNoMatchList", "showNextRenewalMinutes(20)"}, {"disableParkingControls", "parkingAdjustments"}},
        {1215, {"disableParkingControls", "startHeardCallsignCollection"}, {"parkingAdjustments"}},
        {1216, {}, {"handleParkAirport(false)"}},
        {1230, {"clearErrorText", "clearMessage", "parkingAdjustments", "autoRange"}, {"disableParkingControls"}},
        {86400, {"logNoMatchList", "logMatchingSummary", "emptyMatchingCache"}, {}},
    };
    for (const auto& e : table) {
        SCOPED_TRACE(e.n);
        for (const auto& c : e.present) EXPECT_TRUE(has(e.n, c)) << c;
        for (const auto& c : e.absent) EXPECT_FALSE(has(e.n, c)) << c;
        // Every second runs the traffic step and the per-second step.
        EXPECT_TRUE(has(e.n, "trafficTick"));
        EXPECT_TRUE(has(e.n, "advanceMessageClock"));
    }
    EXPECT_TRUE(g_staticRenewalRequest.load()) << "requested again by the 20-minute task at 86400";
    EXPECT_FALSE(gf_renewalPhase());
}

TEST_F(MainLoopTest, TicksWithoutASecondRunOnlyTheTrafficStep) {
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(lf_tick());
    EXPECT_EQ(rec.count("trafficTick"), 5);
    EXPECT_FALSE(rec.has("advanceMessageClock"));
    EXPECT_EQ(g_secondCounter.load(), 0);
}

TEST_F(MainLoopTest, PausedFlightLogsOnceDrainsEventsAndSendsPositionEvery100Ticks) {
    LogCapture log;
    bool running = false;
    gf_frameServices().simRunning = [&] { return running; };
    for (int i = 0; i < 250; ++i) ASSERT_TRUE(lf_tick());
    EXPECT_TRUE(gf_flightPaused());
    EXPECT_EQ(rec.count("drainSimEvents"), 250);
    EXPECT_EQ(rec.count("setAcceptTraffic(false)"), 1);
    EXPECT_EQ(rec.count("emptyPositionBuffers"), 1);
    EXPECT_EQ(rec.count("sendUserPosition"), 2);
    EXPECT_EQ(rec.count("updateStatusCounts"), 2);
    EXPECT_FALSE(rec.has("trafficTick"));

    running = true;
    ASSERT_TRUE(second());
    EXPECT_FALSE(gf_flightPaused());
    EXPECT_EQ(rec.count("setAcceptTraffic(true)"), 1);

    int notRunning = 0, resumed = 0;
    for (const auto& line : log.lines()) {
        if (line == "12:00:00 Flight not running") ++notRunning;
        if (line == "12:00:00 Flight resumed") ++resumed;
    }
    EXPECT_EQ(notRunning, 1);
    EXPECT_EQ(resumed, 1);
}

// The loop ends at the first tick after an exit request, whatever the state of
// the flight: never two loops after a restart.
TEST_F(MainLoopTest, EndsOnExitRequestInEveryState) {
    for (bool running : {true, false}) {
        for (bool withSecond : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "running " << running << " second " << withSecond);
            gf_frameServices().simRunning = [running] { return running; };
            g_exiting = false;
            ASSERT_TRUE(lf_tick());
            g_exiting = true;
            secondPending = withSecond;
            EXPECT_FALSE(lf_tick());
        }
    }
    g_exiting = false;
    g_finalExit = true;
    EXPECT_FALSE(lf_tick());
    g_finalExit = false;
}

TEST_F(MainLoopTest, ServesTheRequestsOfTheWindow) {
    g_flushStaticRequest = true;
    BLOCK_CALLSIGN.setValue("BAW123");
    g_blockRequest = true;
    g_flushMatchingCache = true;
    g_reReadRequest = true;
    ASSERT_TRUE(second());
    EXPECT_TRUE(rec.has("removeAllParkedStatic"));
    EXPECT_FALSE(g_flushStaticRequest.load());
    EXPECT_TRUE(INITIAL_LOAD_ONLY.value) << "set for this run so that no renewal brings statics back";
    EXPECT_GT(rec.indexOf("repaintOptionsArea"), rec.indexOf("removeAllParkedStatic"))
        << "the ILO label and the renewal countdown are repainted at once";
    EXPECT_TRUE(rec.has("removeBlockedCallsign(BAW123)"));
    EXPECT_FALSE(g_blockRequest.load());

    // Re-read and the unmatched flush wait for their marks (15 s and 30 s).
    EXPECT_FALSE(rec.has("rereadParkAirports"));
    for (int n = 2; n <= 30; ++n) ASSERT_TRUE(second());
    EXPECT_EQ(rec.count("rereadParkAirports"), 1);
    EXPECT_TRUE(rec.has("showMessage(park airports and stands are okay,true)"));
    EXPECT_FALSE(g_reReadRequest.load());
    EXPECT_EQ(rec.count("flushUnmatched"), 1);
    EXPECT_FALSE(g_flushMatchingCache.load());
}

// The option controls' requests are served at the next second, on the loop's thread.
TEST_F(MainLoopTest, ServesTheRequestsOfTheOptionControls) {
    g_applyMaxLiveRequest = true;
    g_navLightsRequest = true;
    NAV_LIGHTS_WHILE_PARKED.value = false;
    g_autoRangeRequest = true;
    ASSERT_TRUE(second());
    EXPECT_EQ(rec.count("applyMaxLive"), 1);
    EXPECT_EQ(rec.count("setParkedNavLights(false)"), 1);
    EXPECT_EQ(rec.count("autoRange"), 1);
    EXPECT_FALSE(g_applyMaxLiveRequest || g_navLightsRequest || g_autoRangeRequest);
    ASSERT_TRUE(second());
    EXPECT_EQ(rec.count("applyMaxLive"), 1) << "once per request";

    // AUTO_RANGE switched off again before the loop came to it: nothing.
    g_autoRangeRequest = true;
    AUTO_RANGE.value = false;
    ASSERT_TRUE(second());
    EXPECT_EQ(rec.count("autoRange"), 1);
    EXPECT_FALSE(g_autoRangeRequest.load());

    // Two destinations typed before the loop's next second: the last one goes first.
    gf_requestDestinationFirst("EDDF", LatLon{50.03, 8.57});
    gf_requestDestinationFirst("EGLL", LatLon{51.47, -0.45});
    ASSERT_TRUE(second());
    EXPECT_EQ(rec.count("putParkAirportFirst(EGLL)"), 1);
    EXPECT_EQ(rec.count("putParkAirportFirst(EDDF)"), 0);
    ASSERT_TRUE(second());
    EXPECT_EQ(rec.count("putParkAirportFirst(EGLL)"), 1) << "once per request";
}

TEST_F(MainLoopTest, CollisionChecksFollowTheUserAndTheOptions) {
    bool onGround = true;
    gf_frameServices().userOnGround = [&] { return onGround; };
    ASSERT_TRUE(second());
    EXPECT_EQ(rec.count("avoidCollisionUserGnd"), 1);
    EXPECT_EQ(rec.count("avoidCollisionUserAir"), 0);
    onGround = false;
    ASSERT_TRUE(second());
    EXPECT_EQ(rec.count("avoidCollisionUserAir"), 1);
    COLLISION_USER_AIR.value = false;
    COLLISION_LIVE_PARKED_GND.value = false;
    ASSERT_TRUE(second());
    EXPECT_EQ(rec.count("avoidCollisionUserAir"), 1);
    EXPECT_EQ(rec.count("avoidLiveParkedCollisions"), 2);
}

TEST_F(MainLoopTest, ReaderErrorAtA30SecondMarkEndsTheProgram) {
    gf_exitTimings() = ExitTimings{};
    std::atomic<bool> release{false};
    auto& s = gf_frameServices();
    s.readerError = [] { return true; };
    // The exit thread is held at its first step so that the loop's end can be seen.
    s.stopReaders = [&] { waitFor([&] { return release.load(); }, 5s); };
    for (int n = 1; n < 30; ++n) ASSERT_TRUE(second());
    EXPECT_FALSE(rec.has("showError(1001: RT error)"));
    ASSERT_TRUE(second());
    EXPECT_TRUE(rec.has("showError(1001: RT error)"));
    EXPECT_EQ(g_exitReason.load(), EXIT_SYSTEM_ERROR);
    EXPECT_FALSE(lf_tick()) << "the loop is over";
    release = true;
    ASSERT_TRUE(waitFor([&] { return rec.has("postExit"); }, 5s)) << "reason 5 ends the program";
}

// The loop's own clock: one tick per 10 ms.
TEST_F(MainLoopTest, TicksEvery10MillisecondsOfTheClock) {
    int ticks = 0;
    std::vector<std::chrono::steady_clock::time_point> stamps;
    auto& s = gf_frameServices();
    s.trafficTick = [&] {
        stamps.push_back(clock.now());
        if (++ticks == 300) g_exiting = true;
    };
    mainLoop();
    ASSERT_EQ(ticks, 300);
    for (std::size_t i = 1; i < stamps.size(); ++i) ASSERT_EQ(stamps[i] - stamps[i - 1], 10ms) << i;
    EXPECT_FALSE(g_mainLoopRunning.load());
    EXPECT_TRUE(rec.has("handleParkAirport(true)"));
    EXPECT_LT(rec.indexOf("handleParkAirport(true)"), rec.indexOf("setAcceptTraffic(true)"));
    EXPECT_FALSE(g_startingUp.load()) << "the run has started";
    g_exiting = false;
}

// A busy machine: now and then a tick ends late, some of them just after the
// simulator's second has come. The ticks that follow run without a sleep
// until the loop is back on its 10 ms grid, so that the count of ticks (the
// clock of every path) keeps the steady clock: 100 ticks a second.
TEST_F(MainLoopTest, LateTicksAreCaughtUpAndTheTickCountKeepsTheSteadyClock) {
    const auto start = clock.now();
    const auto secondOf = [&] { return (clock.now() - start) / 1s; };
    auto& s = gf_frameServices();
    // The simulator's second comes with the clock, whenever the loop looks.
    long long secondsTaken = 0;
    s.takeNewSecond = [&] {
        if (secondOf() <= secondsTaken) return false;
        secondsTaken = secondOf();
        return true;
    };
    // Late ticks: 35 ms over 10 ms, once across a second's mark, once within
    // a second, and 2 s at once (a machine that stalls).
    const std::map<int, std::chrono::milliseconds> late{{100, 35ms}, {250, 35ms}, {400, 2s}};
    std::vector<std::chrono::steady_clock::time_point> stamps;
    s.trafficTick = [&] {
        stamps.push_back(clock.now());
        if (const auto it = late.find(static_cast<int>(stamps.size())); it != late.end()) clock.advance(it->second);
        if (stamps.size() == 1000) g_exiting = true;
    };
    mainLoop();
    g_exiting = false;
    ASSERT_EQ(stamps.size(), 1000u);
    const auto grid = [&](std::size_t k) { return stamps[0] + k * 10ms; };  // the k-th tick, counting from 0
    // After the 35 ms ticks: two ticks at once, then back on the grid.
    for (const std::size_t k : {100u, 101u, 102u}) EXPECT_EQ(stamps[k], grid(99) + 35ms) << k;
    for (const std::size_t k : {103u, 200u, 249u}) EXPECT_EQ(stamps[k], grid(k)) << k;
    // After the 2 s stall the 200 ticks it held up run at once.
    EXPECT_EQ(stamps[400], grid(399) + 2s);
    EXPECT_EQ(stamps[599], grid(399) + 2s);
    for (std::size_t k = 600; k < stamps.size(); ++k) ASSERT_EQ(stamps[k], grid(k)) << k;
    EXPECT_EQ(clock.now() - stamps[0], 10s) << "1000 ticks in 10 s of the clock";
}

TEST_F(MainLoopTest, AnExceptionEndsTheLoopThroughTheHandler) {
    gf_exitTimings() = ExitTimings{};
    gf_frameServices().trafficTick = [] { throw std::runtime_error("boom"); };
    mainLoop();
    EXPECT_TRUE(rec.has("showError(mainLoop: boom)"));
    ASSERT_TRUE(waitFor([&] { return rec.has("postExit"); }, 5s));
}

} // namespace
