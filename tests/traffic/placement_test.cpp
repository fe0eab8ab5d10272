// New live aircraft and their first placement: the airport level test, the
// category options, the placement gate in its order, and what a placed
// aircraft carries into its creation (title, position, pitch, heading).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "aircraft/dbase.h"
#include "aircraft/dbase_queries.h"
#include "traffic_fixture.h"

namespace {

class Placement : public TrafficTest {
protected:
    void TearDown() override {
        gf_setParkAirportFilter({});
        TrafficTest::TearDown();
    }

    // An airborne aircraft with a second point 30 s later, both due now.
    static LiveAircraft& twoPointAircraft(const std::string& callsign = "DLH4AB", const std::string& type = "A320") {
        LiveAircraft& a = addLive(makeRecord(20001, 1000.0, 250, 5000, callsign, type));
        Waypoint second = a.path.front();
        second.lat += 0.02;
        second.dueTick = 3000;
        a.path.push_back(second);
        return a;
    }
};

TEST_F(Placement, AirportLevelTestIsFalseOnlyForLowPointsNearTheParkElevation) {
    struct Case { double altitude; bool park; bool clear; };
    const Case cases[] = {{380, true, false}, {180, true, false}, {450, true, true},  {0, true, true},
                          {12000, true, true}, {9999, true, true}, {-880, false, true}, {100, false, true}};
    for (const Case& c : cases) {
        gf_setParkAirportFilter(c.park ? ParkAirportFilter{"EDDF", "FRA", 50.03, 8.57, 300} : ParkAirportFilter{});
        TrafficRecord r = makeRecord(20001, 1.0, 150, c.altitude);
        r.waypoint.altitude = c.altitude;
        EXPECT_EQ(r.clearOfAirportLevel(), c.clear) << c.altitude << (c.park ? " with" : " without") << " park";
    }
}

TEST_F(Placement, CategoryOptionsDecideWhichTypesBecomeAircraft) {
    LIGHT_AIRCRAFT.value = false;
    HELICOPTERS.value = false;
    for (const char* type : {"C172", "EC35", "A320"}) {
        TrafficRecord r = makeRecord(20001, 1.0, 250, 5000, "DLH4AB", type);
        lf_newLiveFromRecord(r);
    }
    ASSERT_EQ(g_liveAircraft.size(), 1u);
    const LiveAircraft& a = g_liveAircraft.front();
    EXPECT_EQ(a.type, "A320");
    EXPECT_EQ(a.category, 2u);
    EXPECT_NEAR(a.turnRate, 0.07 * kDegToRad, 1e-12);
    EXPECT_EQ(a.currentTurnRate, a.turnRate);
    EXPECT_EQ(a.standSpeed, 4.0);
    EXPECT_EQ(a.cs, "DLH4AB");
    EXPECT_EQ(a.state, unplaced);

    TrafficRecord unknown = makeRecord(20002, 1.0, 250, 5000, "DLH4AC", "x9");
    lf_newLiveFromRecord(unknown);  // no valid type, registration unknown
    EXPECT_EQ(g_liveAircraft.size(), 1u);
}

// The gate's steps in their order: each case is stopped by its own step.
TEST_F(Placement, GateWaitsDropsErasesOrPlacesInItsOrder) {
    enum Outcome { waits, dropsFront, erased, placed };
    struct Case {
        const char* what;
        std::function<void(LiveAircraft&)> setUp;
        Outcome outcome;
    };
    const Case cases[] = {
        {"front not due yet", [](LiveAircraft& a) { a.path.front().dueTick = 5000; }, waits},
        {"a path of one point", [](LiveAircraft& a) { a.path.pop_back(); }, erased},
        {"a ghost already replaced",
         [](LiveAircraft& a) {
             a.callsign = "DLH4AB_";
             g_ghostCallsigns.push_back("DLH4AB_");
         },
         erased},
        {"ground and airborne points",
         [](LiveAircraft& a) {
             a.path.back().airborne = false;
             a.path.back().altitude = 0;
         },
         dropsFront},
        {"ground point on the airborne user's line",
         [](LiveAircraft& a) {
             for (Waypoint& w : a.path) {
                 w.airborne = false;
                 w.altitude = 0;
             }
             g_userAircraft.lat = a.path.front().lat - 0.01;
             g_userAircraft.lon = a.path.front().lon;
             g_userAircraft.heading = 0.0;
             g_userAircraft.altitudeAboveGround = 500;
         },
         dropsFront},
        {"eleven creations waiting",
         [](LiveAircraft&) { g_liveCreationQueue.resize(11); },
         dropsFront},
        {"MAX_LIVE reached, nothing farther", [](LiveAircraft&) { MAX_LIVE.value = 0; }, erased},
        {"blocked callsign", [](LiveAircraft&) { BLOCK_CALLSIGN.setValue("DLH4AB"); }, erased},
        {"callsign too long", [](LiveAircraft& a) { a.callsign = "DLH4ABCDE"; }, erased},
        {"no livery matched before",
         [](LiveAircraft& a) { g_unmatched.insert("DLH A320 " + a.reg); },
         erased},
        {"no livery installed", [](LiveAircraft& a) { a.type = "B712"; }, erased},
        {"all clear", [](LiveAircraft&) {}, placed},
    };
    for (const Case& c : cases) {
        clearAll();
        g_tickCounter = 2900;
        LiveAircraft& a = twoPointAircraft();
        c.setUp(a);
        const std::size_t points = a.path.size();
        lf_tryPlaceLive(a);
        switch (c.outcome) {
            case waits:
                EXPECT_EQ(a.path.size(), points) << c.what;
                EXPECT_FALSE(a.eraseNow) << c.what;
                EXPECT_EQ(a.simStatus, notCreated) << c.what;
                break;
            case dropsFront:
                EXPECT_EQ(a.path.size(), points - 1) << c.what;
                EXPECT_FALSE(a.eraseNow) << c.what;
                EXPECT_EQ(a.simStatus, notCreated) << c.what;
                break;
            case erased:
                EXPECT_TRUE(a.eraseNow) << c.what;
                EXPECT_TRUE(g_newLiveIds.empty()) << c.what;
                break;
            case placed:
                EXPECT_EQ(a.simStatus, createRequested) << c.what;
                EXPECT_EQ(g_newLiveIds, (std::vector<std::uint32_t>{20001})) << c.what;
                break;
        }
    }
}

TEST_F(Placement, AircraftWithoutALiveryIsRememberedAndNeverMatchedAgain) {
    g_tickCounter = 2900;
    LiveAircraft& a = twoPointAircraft("DLH4AB", "B712");
    lf_tryPlaceLive(a);
    EXPECT_TRUE(a.eraseNow);
    EXPECT_TRUE(g_unmatched.contains("DLH B712 D-AIBL"));
}

TEST_F(Placement, PlacedAirborneAircraftTakesTitlePitchAndHeadingOfItsPath) {
    g_tickCounter = 2900;
    LiveAircraft& a = twoPointAircraft("N123AB");
    a.path.front().verticalSpeed = -1000;  // halved: -500 ft/min
    a.path.front().roll = 0.1;
    lf_tryPlaceLive(a);
    ASSERT_EQ(a.simStatus, createRequested);
    EXPECT_EQ(a.title, "Demo A320 ZZZ");  // a private aircraft takes the generic livery of its type
    EXPECT_EQ(g_titleCache.at(20001), "Demo A320 ZZZ");
    EXPECT_EQ(a.airl, "PVT");
    EXPECT_EQ(a.state, airborne);
    EXPECT_NEAR(a.position.pitch, (-3.0 + 500.0 / 600.0 * 2.2) * kDegToRad, 1e-12);
    EXPECT_EQ(a.position.bank, 0.1);
    EXPECT_NEAR(a.position.heading, 0.0, 1e-9);  // the second point lies due north
    EXPECT_EQ(a.position.lat, a.path.front().lat);
    EXPECT_EQ(g_newLiveToCompare, (std::deque<std::uint32_t>{20001}));
}

TEST_F(Placement, GroundAircraftAwayFromAParkAirportTaxisWithTheTrackOfAStop) {
    g_tickCounter = 2900;
    LiveAircraft& a = twoPointAircraft();
    for (Waypoint& w : a.path) {
        w.airborne = false;
        w.altitude = 0;
    }
    a.path[1].stop = true;
    a.path.front().track = 270;
    g_userOnGround = true;
    lf_tryPlaceLive(a);
    ASSERT_EQ(a.simStatus, createRequested);
    EXPECT_EQ(a.state, taxi);
    EXPECT_TRUE(a.path.front().stop);
    EXPECT_EQ(a.path.front().groundSpeed, 0.0);
    EXPECT_NEAR(a.position.pitch, 0.6 * kDegToRad, 1e-12);
    EXPECT_NEAR(a.position.heading, 270 * kDegToRad, 1e-12);
}

}  // namespace
