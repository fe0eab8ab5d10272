// New live aircraft and their first placement: the airport level test, the
// category options, the placement gate in its order, and what a placed
// aircraft carries into its creation (title, position, pitch, heading).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "aircraft/dbase.h"
#include "aircraft/dbase_queries.h"
#include "airports/airport_file.h"
#include "airports/park_airports.h"
#include "airports/stand_choice.h"
#include "airports/stand_learning.h"
#include "foundation/week_time.h"
#include "traffic_fixture.h"

namespace {

// Fixture for the tests away from stands. The tests share state through globals such as the live
// list, the tick counter and the park airport filter, so each one sets what its case depends on
// before it calls the placement.
class Placement : public TrafficTest {
protected:
    // The park airport filter is a global that some tests set. It is emptied here, so that a
    // following test does not start with EDDF as its park airport.
    void TearDown() override {
        gf_setParkAirportFilter({});
        TrafficTest::TearDown();
    }

    // An airborne aircraft with a second point 30 s later, both due now.
    static LiveAircraft& twoPointAircraft(const std::string& callsign = "DLH4AB", const std::string& type = "A320") {
        // The second point is a copy of the first, so it shares speed, altitude and airborne
        // state. A test that changes only one of them afterwards makes the pair inconsistent on
        // purpose.
        LiveAircraft& a = addLive(makeRecord(20001, 1000.0, 250, 5000, callsign, type));
        Waypoint second = a.path.front();
        // 0.02 degrees of latitude is 1.2 nautical miles. The longitude stays the same, so the leg
        // runs due north and its heading is 0.
        second.lat += 0.02;
        second.dueTick = 3000;
        a.path.push_back(second);
        return a;
    }
};

TEST_F(Placement, AirportLevelTestIsFalseOnlyForLowPointsNearTheParkElevation) {
    struct Case { double altitude; bool park; bool clear; };
    // The park airport lies at 300. 380 is 80 above it and 180 is 120 below it, so both are not
    // clear, while 450, at 150 above, already is. An altitude of 0 counts as clear even with a
    // park airport, and without one even 100 and -880 are clear.
    const Case cases[] = {{380, true, false}, {180, true, false}, {450, true, true},  {0, true, true},
                          {12000, true, true}, {9999, true, true}, {-880, false, true}, {100, false, true}};
    for (const Case& c : cases) {
        gf_setParkAirportFilter(c.park ? ParkAirportFilter{"EDDF", "FRA", 50.03, 8.57, 300} : ParkAirportFilter{});
        TrafficRecord r = makeRecord(20001, 1.0, 150, c.altitude);
        // Set once more directly, so the tested value is exactly the one in the table, whatever
        // makeRecord does with its altitude argument.
        r.waypoint.altitude = c.altitude;
        EXPECT_EQ(r.clearOfAirportLevel(), c.clear) << c.altitude << (c.park ? " with" : " without") << " park";
    }
}

TEST_F(Placement, CategoryOptionsDecideWhichTypesBecomeAircraft) {
    // With both options off, the C172 and the EC35 must leave no entry. The three records differ
    // in type alone, so the type decides which one stays.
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
    // The turn rate is kept in radians: 0.07 degrees is about 0.00122.
    EXPECT_NEAR(a.turnRate, 0.07 * kDegToRad, 1e-12);
    EXPECT_EQ(a.currentTurnRate, a.turnRate);
    EXPECT_EQ(a.standSpeed, 4.0);
    EXPECT_EQ(a.cs, "DLH4AB");
    // A new aircraft starts unplaced. Its first state in the air, on the ground or on a stand
    // comes later, from lf_tryPlaceLive.
    EXPECT_EQ(a.state, unplaced);

    TrafficRecord unknown = makeRecord(20002, 1.0, 250, 5000, "DLH4AC", "x9");
    lf_newLiveFromRecord(unknown);  // no valid type, registration unknown
    EXPECT_EQ(g_liveAircraft.size(), 1u);
}

// The gate's steps in their order: each case is stopped by its own step.
TEST_F(Placement, GateWaitsDropsErasesOrPlacesInItsOrder) {
    // Waiting leaves the path whole and dropping the front shortens it by one point; both keep the
    // aircraft for a later try. Erasing only sets eraseNow, so the aircraft can still be inspected
    // after the call.
    enum Outcome { waits, dropsFront, erased, placed };
    struct Case {
        const char* what;
        // Runs after the aircraft is in the live list and just before the placement, so it can
        // change the aircraft itself as well as globals and options.
        std::function<void(LiveAircraft&)> setUp;
        Outcome outcome;
    };
    // Every row starts from the same aircraft, and the last row shows that it is placed when
    // nothing is changed. Each refusal above therefore comes from the change in its own row. When
    // adding a row, change only what its step looks at, or an earlier step may stop the aircraft
    // first.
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
             // Only the last point is put on the ground, which leaves an airborne front and a
             // ground point behind it.
             a.path.back().airborne = false;
             a.path.back().altitude = 0;
         },
         dropsFront},
        {"ground point on the airborne user's line",
         [](LiveAircraft& a) {
             // Both points go to the ground, otherwise the step for mixed points would drop the
             // front and this row would not reach its own step.
             for (Waypoint& w : a.path) {
                 w.airborne = false;
                 w.altitude = 0;
             }
             // The user is 0.01 degrees, or 0.6 nautical miles, south of the point and heads
             // north, so the point lies straight ahead.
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
        // The rows change globals and options, such as MAX_LIVE at 0 or the blocked callsign.
        // These must be back at passing values for each row, or the last one could not be placed.
        clearAll();
        // Set after the reset. At tick 2900 a front point due at 5000 is still in the future,
        // which is what the first row relies on.
        g_tickCounter = 2900;
        LiveAircraft& a = twoPointAircraft();
        c.setUp(a);
        // Counted after the set-up, because a row may itself remove a point.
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
    // The key is airline, type and registration, separated by spaces. The gate table covers the
    // other half: an aircraft whose key is already in g_unmatched is erased.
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
    // The chosen title is also stored under the aircraft's hexid.
    EXPECT_EQ(g_titleCache.at(20001), "Demo A320 ZZZ");
    EXPECT_EQ(a.airl, "PVT");
    EXPECT_EQ(a.state, airborne);
    // The vertical speed of -1000 counts as -500, so the pitch is -3.0 + 500 / 600 * 2.2, about
    // -1.17 degrees, stored in radians.
    EXPECT_NEAR(a.position.pitch, (-3.0 + 500.0 / 600.0 * 2.2) * kDegToRad, 1e-12);
    EXPECT_EQ(a.position.bank, 0.1);
    EXPECT_NEAR(a.position.heading, 0.0, 1e-9);  // the second point lies due north
    EXPECT_EQ(a.position.lat, a.path.front().lat);
    // Besides being requested for creation, the new aircraft is queued here by its hexid.
    EXPECT_EQ(g_newLiveToCompare, (std::deque<std::uint32_t>{20001}));
}

// No park airport is set in this test, so the aircraft gets the state taxi although it is about to
// stop.
TEST_F(Placement, GroundAircraftAwayFromAParkAirportTaxisWithTheTrackOfAStop) {
    g_tickCounter = 2900;
    LiveAircraft& a = twoPointAircraft();
    for (Waypoint& w : a.path) {
        w.airborne = false;
        w.altitude = 0;
    }
    a.path[1].stop = true;
    // Set after the second point was copied, so it belongs to the front point alone. The second
    // point lies due north, so an expected heading of 270 shows that the track was used and not
    // the direction of the leg, which would give 0.
    a.path.front().track = 270;
    g_userOnGround = true;
    lf_tryPlaceLive(a);
    ASSERT_EQ(a.simStatus, createRequested);
    EXPECT_EQ(a.state, taxi);
    // Only the second point was marked as a stop. After the placement the front is one too, with
    // its speed at 0.
    EXPECT_TRUE(a.path.front().stop);
    EXPECT_EQ(a.path.front().groundSpeed, 0.0);
    // On the ground the pitch is a fixed 0.6 degrees for this aircraft, not a value worked out
    // from the vertical speed.
    EXPECT_NEAR(a.position.pitch, 0.6 * kDegToRad, 1e-12);
    EXPECT_NEAR(a.position.heading, 270 * kDegToRad, 1e-12);
}

// ---- first placement onto a stand ---------------------------------------------

class PlacementOnStand : public Placement {
protected:
    static constexpr double kStandLat = 50.0;
    static constexpr double kStandLon = 8.5;
    static constexpr double kStandHeadingDeg = 120.0;

    void SetUp() override {
        Placement::SetUp();
        // The park airport is put at the stand's own position with elevation 0, so an aircraft
        // near the stand is also at the park airport.
        gf_setParkAirportFilter({"EDDF", "FRA", kStandLat, kStandLon, 0.0});
        g_stands.emplace_back("A12", std::vector<StandOption>{},
                              StandPlace{kStandLat, kStandLon, kStandHeadingDeg * kDegToRad}, 40.0, false, false, false);
        // This number is what an aircraft's standId refers to, so the tests expect standId 1 for
        // the stand at index 0 of g_stands.
        g_stands.back().number = 1;
        // Published only after the number is set, so that the published state includes it.
        gf_publishStandSnapshot();
        g_tickCounter = 2900;
    }
    void TearDown() override {
        // The reservation is a global as well, and must not carry over into the next test.
        g_activeReservedStand.clear();
        Placement::TearDown();
    }

    // An aircraft standing still 10 m north of the stand (two stops, due now).
    static LiveAircraft& standingNearTheStand(std::uint32_t hexid = 20001, const std::string& callsign = "DLH4AB") {
        TrafficRecord r = makeRecord(hexid, 1000.0, 0.0, 0.0, callsign);
        // Metres become degrees of latitude: 10 / 1852 nautical miles, divided by 60 per degree,
        // is about 0.00009 degrees.
        r.waypoint.lat = kStandLat + 10.0 / 1852.0 / 60.0;
        r.waypoint.lon = kStandLon;
        // Deliberately far from the stand's 120 degrees, so a test can tell which of the two
        // headings the aircraft took.
        r.waypoint.track = 10.0;
        LiveAircraft& a = addLive(std::move(r));
        Waypoint second = a.path.front();
        second.stop = true;
        second.dueTick = 3100;
        a.path.push_back(second);
        return a;
    }
    // A live aircraft in the simulator on the stand, which it has released
    // (it is leaving, or its reports left it).
    static LiveAircraft& occupant(const std::string& callsign, bool reporting) {
        LiveAircraft& x = addLive(makeRecord(30001, 1000.0, 0.0, 0.0, callsign));
        x.simStatus = inSim;
        x.objectId = 300;
        x.state = parked;
        // The aircraft still names the stand, while the stand's own occupied flag stays false. A
        // conflict can thus be seen only by looking at the live aircraft.
        x.standId = 1;
        x.arrivedAtStand = reporting;
        return x;
    }
};

TEST_F(PlacementOnStand, AircraftTakesTheStandItsPlaceAndItsHeadingAndLearnsTheUse) {
    LiveAircraft& a = standingNearTheStand();
    const WeekTime now = gf_weekTime();
    lf_tryPlaceLive(a);
    ASSERT_EQ(a.simStatus, createRequested);
    EXPECT_EQ(a.state, parked);
    EXPECT_EQ(a.standId, 1u);
    EXPECT_TRUE(g_stands[0].occupied);
    EXPECT_EQ(a.standLat, kStandLat);
    EXPECT_EQ(a.standLon, kStandLon);
    EXPECT_NEAR(a.standHeading, kStandHeadingDeg * kDegToRad, 1e-12);
    // The path is its first point only, moved onto the stand as a stop.
    ASSERT_EQ(a.path.size(), 1u);
    EXPECT_TRUE(a.path.front().stop);
    EXPECT_EQ(a.path.front().groundSpeed, 0.0);
    EXPECT_EQ(a.path.front().lat, kStandLat);
    // The waypoint's track is in degrees, while standHeading and position.heading are in radians,
    // so the same 120 degrees appears as about 2.094 there.
    EXPECT_NEAR(a.path.front().track, kStandHeadingDeg, 1e-9);
    EXPECT_EQ(a.position.lat, kStandLat);
    EXPECT_EQ(a.position.lon, kStandLon);
    EXPECT_NEAR(a.position.heading, kStandHeadingDeg * kDegToRad, 1e-12) << "the stand's heading, not the track";
    // The use is learned, and its half hour is the aircraft's learning slot.
    ASSERT_EQ(g_stands[0].options.size(), 1u);
    EXPECT_EQ(g_stands[0].options[0].reg, "D-AIBL");
    ASSERT_EQ(g_softLearnSlots.size(), 1u);
    EXPECT_EQ(g_softLearnSlots[0].hexid, 20001u);
    EXPECT_EQ(g_softLearnSlots[0].slot, now.slot);
    EXPECT_EQ(g_newLiveIds, (std::vector<std::uint32_t>{20001}));
}

TEST_F(PlacementOnStand, ReservedStandOrTheUsersStandErasesTheAircraft) {
    for (const bool reserved : {true, false}) {
        SCOPED_TRACE(reserved ? "the reserved stand" : "the stand nearest the user");
        // Both passes use the same hexid, so the aircraft of the first pass has to go before the
        // second one is added.
        g_liveAircraft.clear();
        g_activeReservedStand = reserved ? "A12" : "";
        // The user stands on it (and the rule of the 150 m around the user is off).
        g_userOnGround = !reserved;
        COLLISION_USER_GND.value = reserved;
        // In the reserved pass the user is a full degree of latitude away, so only the reservation
        // can refuse the stand.
        g_userAircraft.lat = reserved ? 49.0 : kStandLat;
        g_userAircraft.lon = reserved ? 8.0 : kStandLon;
        LiveAircraft& a = standingNearTheStand();
        lf_tryPlaceLive(a);
        EXPECT_TRUE(a.eraseNow);
        EXPECT_EQ(a.simStatus, notCreated);
        // A refused aircraft leaves no trace on the stand: it stays free and no use is learned.
        EXPECT_FALSE(g_stands[0].occupied);
        EXPECT_TRUE(g_stands[0].options.empty());
        EXPECT_TRUE(g_newLiveIds.empty());
    }
}

TEST_F(PlacementOnStand, StandConflictsWithTheLiveAircraftOnItDecideWhoStands) {
    struct Case {
        const char* newCs;
        const char* occupantCs;
        bool reporting;  // the occupant's reports still arrive at the stand
        bool placed;
        bool occupantRemoved;
    };
    // Rows one, two and four have an occupant that no longer reports from the stand. Row two is
    // still refused, because there the newcomer is the ghost, marked by the trailing underscore.
    const Case cases[] = {
        {"DLH4AB", "DLH4AB_", false, true, true},    // a ghost makes way for its aircraft
        {"DLH4AB_", "DLH4AB", false, false, false},  // never a ghost instead of its aircraft
        {"DLH4AB", "BAW12", true, false, false},      // the occupant is still reported there
        {"DLH4AB", "BAW12", false, true, true},       // the occupant has left the feed's stand
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.newCs) + " onto " + c.occupantCs;
        g_liveAircraft.clear();
        g_removalQueue.clear();
        // A placement in an earlier row occupies the stand and learns a use. Both are undone, so
        // each row meets a free stand with no history.
        g_stands[0].occupied = false;
        g_stands[0].options.clear();
        // Added before the newcomer, so the occupant is at index 0 of g_liveAircraft, where the
        // checks below look for it.
        occupant(c.occupantCs, c.reporting);
        LiveAircraft& a = standingNearTheStand(20001, c.newCs);
        lf_tryPlaceLive(a);
        EXPECT_EQ(a.simStatus == createRequested, c.placed) << what;
        EXPECT_EQ(a.standId == 1u, c.placed) << what;
        // There is no waiting in a stand conflict: the newcomer is either placed or erased at
        // once.
        EXPECT_EQ(a.eraseNow, !c.placed) << what;
        EXPECT_EQ(g_liveAircraft[0].simStatus == removing, c.occupantRemoved) << what;
        // An occupant that makes way is queued for removal exactly once, and one that stays is not
        // queued.
        EXPECT_EQ(g_removalQueue.size(), c.occupantRemoved ? 1u : 0u) << what;
    }
}

}  // namespace
