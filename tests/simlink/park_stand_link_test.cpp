// The link's stand calls against the simulator stand-in: the user aircraft's
// stand reaches the window while the main loop loads and leaves the park
// airport over and over, and a flight loaded in the simulator writes the
// user's stand into the park airport list before the restart.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "airports/airport_file.h"
#include "airports/park_airports.h"
#include "airports/stand_choice.h"
#include "airports/world_airports.h"
#include "link_fixture.h"
#include "link_helpers.h"
#include "support/wait_for.h"
#include "records/traffic_filter.h"
#include "status/main_window.h"
#include "status/status_texts.h"

namespace fs = std::filesystem;

namespace {

constexpr double kLat = 50.0450;
constexpr double kLon = 8.5600;

// Binary mode keeps "\r\n" as it is in the file. Text mode on Windows would turn it into "\n", and
// the tests could not tell a rewritten list from the untouched one.
std::string lf_fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class ParkStandLink : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        g_airports = {{"EDDF", "FRA", 50.0333, 8.5706, 364}};
        // The folders must exist before the next line, since an ofstream does not create them and
        // would fail silently.
        fs::create_directories("airports/my_thirdparty");
        std::ofstream("airports/my_park_airports.txt") << "EDDF\n";
        ASSERT_TRUE(lf_readMyParkAirports());
        g_parkAirport = g_airports.front();
        gf_setParkAirportFilter({"EDDF", "FRA", 50.0333, 8.5706, 364});
        lf_loadStands();
        ASSERT_TRUE(connect());
        // 40 m / 1852 m per nautical mile / 60 minutes per degree is about 0.00036 degrees of
        // latitude, so the user stands at about 50.04536, exactly where lf_loadStands puts A2.
        ASSERT_TRUE(lf_userOnGroundAt(kLat + 40.0 / 1852.0 / 60.0, kLon));  // on A2
    }
    void TearDown() override
    {
        // The link thread is stopped first, so that the globals below are not cleared while it
        // still runs.
        LinkTest::TearDown();
        gf_clearStands();
        gf_setParkAirportFilter({});
        g_parkAirport = {};
        g_airports.clear();
        {
            const std::lock_guard lock(g_parkAirportsMutex);
            g_parkAirports.clear();
        }
        // Left true, these flags would let the wait in the next test's lf_userOnGroundAt succeed
        // on the old answer.
        g_userOnGround = false;
        g_userOnGroundKnown = false;
    }
    // The main loop's part: the park airport's stands, A1 and A2 40 m apart.
    static void lf_loadStands()
    {
        g_stands.clear();
        g_stands.emplace_back("A1", std::vector<StandOption>{}, StandPlace{kLat, kLon, 0.0}, 20.0, false, false, false);
        g_stands.emplace_back("A2", std::vector<StandOption>{}, StandPlace{kLat + 40.0 / 1852.0 / 60.0, kLon, 0.0},
                              20.0, false, false, false);
        // Published after both stands are in, so that the snapshot is not taken from a half-filled
        // list.
        gf_publishStandSnapshot();
    }
    bool lf_userOnGroundAt(double lat, double lon)
    {
        sim->updateUser([&](vsim::ObjectState& u) {
            u.lat = lat;
            u.lon = lon;
            u.onGround = true;
            u.groundSpeedKt = 0.0;
        });
        {
            std::lock_guard lock(g_simConnectMutex);
            if (SimConnect_RequestDataOnSimObject(g_hSimConnect, kReqUserOnGround, kDefUserOnGround,
                                                  SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_SECOND) != S_OK)
                return false;
        }
        gf_requestUserPosition();
        // An exact comparison works because the latitude travels as a FLOAT64 in degrees and is
        // not recalculated on the way.
        if (!waitFor([&] { return gf_lastUserAircraftSim().lat == lat; })) return false;
        sim->tickSecond();
        return waitFor([] { return g_userOnGroundKnown.load() && g_userOnGround.load(); });
    }
};

TEST_F(ParkStandLink, TheUsersStandWhileTheMainLoopLoadsAndLeaves)
{
    std::atomic<bool> stop{false};
    std::thread mainLoop([&] {
        while (!stop) {
            lf_loadStands();
            gf_clearStands();
        }
        // The loop ends on gf_clearStands, so the stands are loaded once more; without them the
        // last request could find no stand.
        lf_loadStands();
    });
    // The link answers the position requests meanwhile.
    for (int i = 0; i < 200; ++i) {
        gf_requestUserPosition();
        sim->sendFrame();
    }
    stop = true;
    // Joined before the last request, so that its answer meets the loaded stands and A2 is the one
    // possible result.
    mainLoop.join();
    gf_requestUserPosition();
    ASSERT_TRUE(waitFor([] { return gf_statusText(&MainWindow::userStandName) == "A2"; }));
}

TEST_F(ParkStandLink, AFlightLoadedWritesTheUsersStandIntoTheList)
{
    sim->loadFlight("Other.fxml");
    // The line gains ",A2" and a "\r\n" ending. The file is polled because it is written some time
    // after the flight load was sent.
    ASSERT_TRUE(waitFor([] { return lf_fileText("airports/my_park_airports.txt") == "EDDF,A2\r\n"; }));
    const std::lock_guard lock(g_parkAirportsMutex);
    EXPECT_EQ(g_parkAirports.front().reservedStand, "A2");
}

TEST_F(ParkStandLink, NoStandIsWrittenWhileTheUserTaxis)
{
    // The user still stands on A2, so the speed is the one thing that differs from the test above.
    sim->updateUser([](vsim::ObjectState& u) { u.groundSpeedKt = 5.0; });
    gf_requestUserPosition();
    // The link must know the new speed before the flight loads; with the old 0.0 it would write
    // the stand.
    ASSERT_TRUE(waitFor([] { return gf_lastUserAircraftSim().groundSpeed == 5.0; }));
    sim->loadFlight("Other.fxml");
    ASSERT_TRUE(waitFor([&] { return log->contains("New file loaded") || log->contains("Flight loaded"); }));
    // One more answer of the link: the flight-loaded message is handled whole.
    sim->updateUser([](vsim::ObjectState& u) { u.lon += 1e-6; });
    gf_requestUserPosition();
    // The small step in longitude sets this answer apart from the earlier ones, which had exactly
    // kLon.
    ASSERT_TRUE(waitFor([] { return gf_lastUserAircraftSim().lon > kLon; }));
    // The bare "\n" is what SetUp wrote; even a rewrite without a stand would show up here as
    // "\r\n".
    EXPECT_EQ(lf_fileText("airports/my_park_airports.txt"), "EDDF\n");
}

} // namespace
