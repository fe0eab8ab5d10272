// AI flight plan files: the exact bytes, the plan type by category, codes
// that are no airport codes, the folder's life and a folder removed while
// the program runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"
#include "traffic/flight_plans.h"
#include "traffic_fixture.h"
#include "status/main_window.h"

namespace {

// Points VNTR_APPDATA at a temporary directory, so that the plan files land there and can be read
// back byte for byte. The tests build their aircraft with one helper and hand it to
// gf_writeFlightPlan with a path, or let it write its own plan through loadFlightPlan. A plan
// needs its folder first, so gf_createFlightPlanFolder comes before the writes; the last test
// leaves it out to see the failure text in g_mainWindow.
class FlightPlans : public TrafficTest {
protected:
    void SetUp() override {
        TrafficTest::SetUp();
        ::setenv("VNTR_APPDATA", dir.path().c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("VNTR_APPDATA");
        TrafficTest::TearDown();
    }
    static LiveAircraft aircraft(std::string dep, std::string dest, std::uint32_t category) {
        LiveAircraft a;
        a.route = {std::move(dep), std::move(dest)};
        a.category = category;
        // Names the plan file: loadFlightPlan takes no path, so its result is looked for under
        // 123.
        a.objectId = 123;
        a.callsign = "DLH4AB";
        return a;
    }
    static std::string bytes(const std::filesystem::path& file) {
        // Binary mode keeps each \r\n as written; a file that can't be opened reads as an empty
        // string.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // gtest builds a new fixture for each test, so this exists before SetUp reads its path.
    TempDir dir;
};

TEST_F(FlightPlans, PlanHasItsEightLinesWithTheRouteAndTheTypeOfFlight) {
    ASSERT_TRUE(gf_createFlightPlanFolder());
    EXPECT_EQ(gf_flightPlanPath(123), dir.path() / "Vantrell_P3D" / "orig_dest" / "123.pln");
    ASSERT_TRUE(gf_writeFlightPlan(gf_flightPlanPath(123), aircraft("FRA", "JFK", 2)));
    EXPECT_EQ(bytes(gf_flightPlanPath(123)),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<SimBase.Document Type=\"AceXML\" version=\"4,3\">\r\n"
              "<FlightPlan.FlightPlan>\r\n"
              "<FPType>IFR</FPType>\r\n"
              "<DepartureID>FRA</DepartureID>\r\n"
              "<DestinationID>JFK</DestinationID>\r\n"
              "</FlightPlan.FlightPlan>\r\n"
              "</SimBase.Document>\r\n");
    // The path still holds the IFR plan of category 2, so the first pass also shows that a second
    // write takes effect.
    for (std::uint32_t category : {0u, 4u, 5u}) {
        ASSERT_TRUE(gf_writeFlightPlan(gf_flightPlanPath(123), aircraft("EDFE", "FRA", category)));
        EXPECT_NE(bytes(gf_flightPlanPath(123)).find("<FPType>VFR</FPType>\r\n"), std::string::npos) << category;
    }
    EXPECT_TRUE(gf_removeFlightPlanFolder());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Vantrell_P3D" / "orig_dest"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Vantrell_P3D"));
}

TEST_F(FlightPlans, FeedTextThatIsNoAirportCodeGetsNoPlan) {
    ASSERT_TRUE(gf_createFlightPlanFolder());
    // "FR&" and "FR A" have the lengths of FRA and EDFE, so length alone would let them through;
    // "F" and "FRANK" are plain letters and fail by length.
    for (const char* code : {"<A>", "FR&", "F", "FRANK", "FR A", "\"FR\""}) {
        EXPECT_FALSE(gf_writeFlightPlan(gf_flightPlanPath(7), aircraft(code, "JFK", 2))) << code;
        // The bad code is now the destination, where the direct write had it as the departure.
        LiveAircraft a = aircraft("FRA", code, 2);
        a.loadFlightPlan();
        EXPECT_FALSE(a.flightPlanLoaded) << code;
    }
    EXPECT_FALSE(std::filesystem::exists(gf_flightPlanPath(7)));
    EXPECT_FALSE(std::filesystem::exists(gf_flightPlanPath(123)));
}

TEST_F(FlightPlans, MissingFolderShowsTheFailureAndOnlyADestinationNothing) {
    LiveAircraft onlyDestination = aircraft("", "JFK", 2);
    onlyDestination.loadFlightPlan();
    {
        // The inner block releases the mutex before the next loadFlightPlan has to report its
        // failure.
        std::lock_guard lock(g_mainWindow.messageMutex);
        EXPECT_EQ(g_mainWindow.messageText.find("flight plan"), std::string::npos);
    }
    LiveAircraft a = aircraft("FRA", "JFK", 2);  // the folder was never made
    a.loadFlightPlan();
    EXPECT_FALSE(a.flightPlanLoaded);
    std::lock_guard lock(g_mainWindow.messageMutex);
    EXPECT_EQ(g_mainWindow.messageText, a.shortDescription() + " creating a flight plan failed !");
}

}  // namespace
