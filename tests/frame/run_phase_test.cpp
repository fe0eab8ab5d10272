// The run phase in virtual time against recorded services: the polls while the
// simulator and the user position come up, a failed ground/air request, the
// readers' start, the wait for the first traffic with "No traffic in this
// region?", and an exception that ends the program.
#include "foundation/exceptions.h"
#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "frame/exit.h"
#include "frame/main_loop.h"
#include "frame/run_phase.h"
#include "frame/start_up.h"
#include "frame_recorder.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>

using namespace std::chrono_literals;

namespace {

class RunPhaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        gf_setDataFolder(data.path());
        gf_useRecordingServices(rec, clock);
        g_exiting = false;
        g_exitEnded = false;
        g_finalExit = false;
        g_exitReason = EXIT_NOT_YET_SET;
        g_realTrafficOnThisPc = true;
        AEROWINX.value = false;
        gf_resetMainLoopState();
        // The main loop's first tick ends it: these tests are about what comes before.
        gf_frameServices().trafficTick = [this] {
            rec.add("trafficTick");
            g_exiting = true;
        };
        start = clock.now();
    }
    void TearDown() override {
        EXPECT_TRUE(waitFor([] { return g_exitThreadsRunning.load() == 0; }, 10s));
        // The readers are detached threads that record their start.
        EXPECT_TRUE(waitFor([this] { return readersStarted() || !rec.has("setAcceptTraffic(false)"); }, 10s));
        g_exiting = false;
        gf_resetFrameServices();
        gf_setDataFolder({});
    }
    bool readersStarted() const {
        return rec.has("runWeatherReader(49004)") && (rec.has("runTrafficReader(49005)") || g_exitReason != 0);
    }
    int noTrafficLines() const {
        const auto lines = log.lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), "No traffic in this region?"));
    }
    std::chrono::milliseconds elapsed() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start);
    }

    TempDir data;
    LogCapture log;
    CallRecorder rec;
    VirtualClock clock;
    std::chrono::steady_clock::time_point start;
};

// The simulator comes up after 3 s, the user's ground state after another 2 s:
// the waits poll at their pace and the run goes on to the main loop.
TEST_F(RunPhaseTest, PollsUntilTheSimulatorAndTheUserAreThere) {
    auto& s = gf_frameServices();
    s.simRunning = [this] { return elapsed() >= 3s; };
    s.userOnGroundKnown = [this] { return elapsed() >= 5s; };
    run();
    EXPECT_TRUE(rec.has("trafficTick")) << "the main loop ran";
    // 3 s of polls every 100 ms, then 2 s of position requests every 500 ms.
    EXPECT_EQ(rec.count("requestUserPosition"), 4);
    EXPECT_TRUE(rec.before("requestUserOnGroundEverySecond", "requestUserPosition"));
    EXPECT_TRUE(rec.before("requestUserPosition", "requestUserTitleAndModel"));
    EXPECT_TRUE(rec.before("requestUserTitleAndModel", "startRealTrafficServer(10747)"));
    EXPECT_TRUE(rec.before("connectRealTraffic", "setAcceptTraffic(false)"));
    EXPECT_TRUE(rec.before("sendUserPosition", "setReferencePosition"));
    EXPECT_TRUE(waitFor([this] { return readersStarted(); }, 10s));
    EXPECT_FALSE(log.contains("No traffic in this region?"));
    EXPECT_FALSE(log.contains("SimConnect request ac gnd/air fails"));
}

// A ground/air request that cannot be made is logged and counted; the run goes on.
TEST_F(RunPhaseTest, FailedGroundAirRequestIsLoggedAndCounted) {
    gf_frameServices().requestUserOnGroundEverySecond = [this] {
        rec.add("requestUserOnGroundEverySecond");
        return false;
    };
    run();
    EXPECT_TRUE(log.contains("===> SimConnect request ac gnd/air fails"));
    EXPECT_EQ(rec.count("countSimConnectError"), 1);
    EXPECT_TRUE(rec.has("trafficTick"));
}

// No traffic time stamp within 15 s: the run says so once and still starts the
// main loop; a stamp after 4 s ends the wait there.
TEST_F(RunPhaseTest, WaitsFifteenSecondsForTheFirstTraffic) {
    struct Case {
        std::chrono::milliseconds trafficAfter;
        std::chrono::milliseconds waited;
        bool noTrafficLine;
    };
    for (const Case& c : {Case{1h, 15s, true}, Case{4s, 4s, false}}) {
        SCOPED_TRACE(c.noTrafficLine);
        std::chrono::steady_clock::time_point readersDone{};
        auto& s = gf_frameServices();
        s.setReferencePosition = [&](LatLon) { readersDone = clock.now(); };
        s.lastTrafficTimestamp = [&] { return clock.now() - readersDone >= c.trafficAfter ? 1'700'000'000.0 : 0.0; };
        s.handleParkAirport = [&](bool) {
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - readersDone);
            EXPECT_EQ(waited, c.waited);
        };
        const int before = noTrafficLines();
        run();
        EXPECT_EQ(noTrafficLines() - before, c.noTrafficLine ? 1 : 0);
        EXPECT_TRUE(rec.has("trafficTick"));
        ASSERT_TRUE(waitFor([this] { return readersStarted(); }, 10s));
        rec.clear();
        g_exiting = false;
        gf_resetMainLoopState();
    }
}

// A system error inside the run (the server cannot start) is shown, and the
// program ends with the system-error reason; the main loop never starts.
TEST_F(RunPhaseTest, ExceptionEndsTheProgramWithASystemError) {
    auto& s = gf_frameServices();
    s.startRealTrafficServer = [](const std::string&) {
        throw vtl::SysErrorException(5, "Bind failed at port 10747 with error 10048 Address already in use");
    };
    s.realTrafficConnected = [] { return true; };
    run();
    EXPECT_TRUE(rec.has(
        "showMessage(sys error 5: Bind failed at port 10747 with error 10048 Address already in use,true)"));
    EXPECT_TRUE(rec.has("closeRealTraffic"));
    EXPECT_FALSE(rec.has("trafficTick"));
    EXPECT_FALSE(rec.has("setAcceptTraffic(false)")) << "no reader was started";
    EXPECT_EQ(g_exitReason.load(), EXIT_SYSTEM_ERROR);
    EXPECT_TRUE(waitFor([this] { return rec.has("postExit"); }, 10s));
}

// An exit during the simulator wait ends the run at once, without the server.
TEST_F(RunPhaseTest, ExitDuringTheSimulatorWaitEndsTheRun) {
    gf_frameServices().simRunning = [this] {
        if (elapsed() >= 2s) g_exiting = true;
        return false;
    };
    run();
    EXPECT_FALSE(rec.has("requestUserOnGroundEverySecond"));
    EXPECT_FALSE(rec.has("startRealTrafficServer(10747)"));
    EXPECT_FALSE(rec.has("trafficTick"));
}

}  // namespace
