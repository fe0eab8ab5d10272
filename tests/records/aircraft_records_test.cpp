// Aircraft records: texts, callsign tests, construction and route updates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>
#include <string>

#include "records/aircraft_records.h"
#include "aircraft/dbase_queries.h"
#include "records/traffic_filter.h"

namespace {

// Builds aircraft records in memory and compares their texts, callsign checks, defaults, route
// updates and removal with fixed expectations, without a simulator link. The helper below fills
// the identities that serve as text input and as the newer report in the route tests. Some tests
// also work through global tables, the park airport filter and the removal queue. A test that
// fills one of these empties it at its end; a new test must do the same or it can change the
// result of a later one.
AircraftIdentity identity(std::string callsign, std::string reg, std::string dep, std::string dest,
                          std::string airl = "ABC", std::string type = "A320") {
    AircraftIdentity id;
    id.airl = std::move(airl);
    id.type = std::move(type);
    id.callsign = std::move(callsign);
    id.reg = std::move(reg);
    id.route = {std::move(dep), std::move(dest)};
    return id;
}

TEST(AircraftTexts, DescriptionPadsEveryPart) {
    const std::string blanks8(8, ' ');
    // Callsign and registration are padded to 8 characters and followed by one space, so "ABC123"
    // gets 2 + 1 blanks. A route without either airport becomes 8 blanks with no arrow.
    EXPECT_EQ(identity("ABC123", "", "", "").description(), "ABC123   " + blanks8 + " " + blanks8 + " ABC A320");
    // One missing airport keeps its three columns and the arrow: 3 blanks + "->" + "XYZ" is again
    // 8 characters.
    EXPECT_EQ(identity("ABC123", "", "", "XYZ").route.text(), "   ->XYZ");
    EXPECT_EQ(identity("DLH4AB", "D-AIBL", "FRA", "JFK", "DLH", "B38M").description(),
              "DLH4AB   D-AIBL   FRA->JFK DLH B38M");
    EXPECT_EQ(identity("DLH4AB", "D-AIBL", "", "", "DL", "B7").airlineTypeText(), "DL  B7  ");
    // The short form pads the callsign but not the registration, which is followed by a single
    // space.
    EXPECT_EQ(identity("DLH4AB", "D-AIBL", "", "").shortDescription(), "DLH4AB   D-AIBL ABC A320");
    EXPECT_EQ(identity("DLH4AB", "D-AIBL", "", "").unmatchedKey(), "ABC A320 D-AIBL");
}

TEST(AircraftTexts, CallsignTests) {
    struct Case { const char* callsign; bool valid; };
    // A valid callsign here has up to 8 characters: nine are refused, and so are none at all and
    // eight "@" signs.
    for (const Case& c : {Case{"", false}, Case{"@@@@@@@@", false}, Case{"ABCDEFGHI", false},
                          Case{"ABCDEFGH", true}, Case{"N123AB", true}}) {
        AircraftIdentity id;
        id.callsign = c.callsign;
        EXPECT_EQ(id.hasValidCallsign(), c.valid) << c.callsign;
    }
    struct AirlineCase { const char* callsign; bool found; const char* airl; };
    // The airline is taken from three capital letters directly followed by a digit. "DL4AB" has
    // too few letters, "Dlh4" has small ones, "ABC" ends before a digit and "ABCD1" has a fourth
    // letter. In these cases airl must keep its old value.
    for (const AirlineCase& c : {AirlineCase{"DLH4AB", true, "DLH"}, AirlineCase{"DL4AB", false, "old"},
                                 AirlineCase{"Dlh4", false, "old"}, AirlineCase{"ABC", false, "old"},
                                 AirlineCase{"ABCD1", false, "old"}}) {
        AircraftIdentity id;
        id.airl = "old";
        id.callsign = c.callsign;
        EXPECT_EQ(id.airlineFromCallsign(), c.found) << c.callsign;
        EXPECT_EQ(id.airl, c.airl) << c.callsign;
    }
}

TEST(AircraftConstruction, DataTakesCategoryConstantsFromType) {
    // The category and span are looked up while AircraftData is constructed, so both tables must
    // be filled before that.
    g_heavyModels = {"B748"};
    g_halfWingspans = {{"B748", 0.0184}};
    TrafficRecord record;
    record.type = "B748";
    record.callsign = "DLH400";
    record.hexid = 12345;
    AircraftData data(std::move(record));
    EXPECT_EQ(data.category, 3u);
    EXPECT_DOUBLE_EQ(data.halfSpan, 0.0184);
    EXPECT_EQ(data.callsign, "DLH400");
    EXPECT_EQ(data.flareTicks, 450);
    EXPECT_EQ(data.touchdownTicks, 450);
    EXPECT_EQ(data.rotationTicks, 250);
    EXPECT_EQ(data.climbTransitionTicks, 400);
    // -5 degrees +-2.5 % and -12.5 degrees +-5 %, the sign drawn at random.
    const double deg = 3.14159265358979323846 / 180;
    // 2.5 % of 5 is 0.125, which gives -5.125 or -4.875 degrees, stored in radians. Either must
    // pass, as the sign differs from run to run.
    EXPECT_TRUE(std::abs(data.rotationPitch - (-5.125 * deg)) < 1e-12 || std::abs(data.rotationPitch - (-4.875 * deg)) < 1e-12)
        << data.rotationPitch;
    // 5 % of 12.5 is 0.625, hence -13.125 or -11.875 degrees.
    EXPECT_TRUE(std::abs(data.climbPitch - (-13.125 * deg)) < 1e-12 || std::abs(data.climbPitch - (-11.875 * deg)) < 1e-12)
        << data.climbPitch;
    EXPECT_EQ(data.hexid, 0u) << "the id is set by the creator";
    g_heavyModels.clear();
    g_halfWingspans.clear();
}

TEST(AircraftConstruction, UnknownTypeIsLightWithAverageSpan) {
    g_categoryHalfSpans = {0.006, 0.008, 0.018, 0.03, 0.006, 0.007};
    TrafficRecord record;
    record.type = "QQQQ";
    AircraftData data(std::move(record));
    // Category 4 has the same span of 0.006 in the table above, so the span alone would not prove
    // that category 0 was chosen.
    EXPECT_EQ(data.category, 0u);
    EXPECT_DOUBLE_EQ(data.halfSpan, 0.006);
    g_categoryHalfSpans = {};
}

TEST(AircraftConstruction, LiveAndParkedDefaults) {
    Waypoint first;
    first.lat = 50.0;
    LiveAircraft live(first, AircraftData{}, 1718000000.0);
    EXPECT_EQ(live.path.size(), 1u);
    EXPECT_EQ(live.path.front().lat, 50.0);
    EXPECT_EQ(live.lastReportTime, 1718000000.0);
    EXPECT_EQ(live.state, unplaced);
    EXPECT_EQ(live.previousState, unplaced);
    EXPECT_EQ(live.simStatus, notCreated);
    EXPECT_EQ(live.throttleIndex, 5);
    EXPECT_EQ(live.flapsIndex, 4);
    EXPECT_EQ(live.earlyMargin, 1000);
    EXPECT_EQ(live.lateMargin, 1000);
    EXPECT_EQ(live.transitionCountdown, 1);
    EXPECT_EQ(live.agl, 2500);
    // NaN is unequal even to itself, so an equality check could not test these two defaults.
    EXPECT_TRUE(std::isnan(live.curve.controlEast));
    EXPECT_TRUE(std::isnan(live.curve.controlNorth));
    EXPECT_FALSE(live.initialHeading);
    EXPECT_FALSE(live.airportElevation);

    ParkedAircraft parked(AircraftData{}, 7, 50.05, 8.57, 1.5, true);
    EXPECT_EQ(parked.standId, 7u);
    EXPECT_EQ(parked.standLat, 50.05);
    EXPECT_EQ(parked.standHeading, 1.5);
    EXPECT_TRUE(parked.cargoStand);
    EXPECT_EQ(parked.simStatus, notCreated);

    LiveAircraft copy = live;
    copy.path.push_back(first);
    EXPECT_EQ(live.path.size(), 1u) << "a copy owns its own path";
}

// Setting the state an aircraft already has must not count as a change. Otherwise the second taxi
// would overwrite unplaced as the previous state.
TEST(AircraftConstruction, StateChangeKeepsThePreviousState) {
    LiveAircraft live(Waypoint{}, AircraftData{}, 0);
    live.setState(taxi);
    live.setState(taxi);
    EXPECT_EQ(live.state, taxi);
    EXPECT_EQ(live.previousState, unplaced);
    live.setState(takeOff);
    EXPECT_EQ(live.previousState, taxi);
}

struct RouteCase {
    const char* name;
    const char* dep;
    const char* dest;
    const char* newerDep;
    const char* newerDest;
    // The expected return value of updateRoute: true when the route was kept, false when it was
    // altered.
    bool unchanged;
    const char* resultDep;
    const char* resultDest;
};

// GoogleTest finds this by its name and prints the case name in messages; without it the struct
// would appear as raw bytes.
void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class UpdateRouteTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(UpdateRouteTest, Table) {
    const RouteCase& c = GetParam();
    // updateRoute depends on this global filter for flights that left the park airport, here FRA,
    // so it is set before the call and reset after the checks.
    gf_setParkAirportFilter({"EDDF", "FRA", 50.03, 8.57, 364});
    LiveAircraft live(Waypoint{}, AircraftData{}, 0);
    live.route = {c.dep, c.dest};
    const AircraftIdentity newer = identity("X", "", c.newerDep, c.newerDest);
    EXPECT_EQ(live.updateRoute(newer), c.unchanged);
    EXPECT_EQ(live.route.departure, c.resultDep);
    EXPECT_EQ(live.route.destination, c.resultDest);
    gf_setParkAirportFilter({});
}

// A newer route replaces the old one when both airports are given and both differ; a single
// difference or a missing newer part leaves it alone. An empty old part is filled: MUC and
// nothing, with LHR as newer destination, becomes MUC->LHR. The exception is the return flight:
// FRA->JFK stays when JFK->FRA arrives, as FRA is the park airport, while JFK->LHR replaces it.
const RouteCase kRouteCases[] = {
    {"BothDiffer", "MUC", "JFK", "JFK", "LHR", false, "JFK", "LHR"},
    {"OnlyDestinationDiffers", "MUC", "JFK", "MUC", "LHR", true, "MUC", "JFK"},
    {"NewerOnlyDestination", "MUC", "JFK", "", "LHR", true, "MUC", "JFK"},
    {"EmptyPartFilled", "MUC", "", "", "LHR", false, "MUC", "LHR"},
    {"FlyingBackToParkAirport", "FRA", "JFK", "JFK", "FRA", true, "FRA", "JFK"},
    {"LeftParkAirportElsewhere", "FRA", "JFK", "JFK", "LHR", false, "JFK", "LHR"},
};

// The case name becomes part of the test name, so it must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Routes, UpdateRouteTest, ::testing::ValuesIn(kRouteCases),
                         [](const ::testing::TestParamInfo<RouteCase>& info) { return info.param.name; });

// A replaced route sends an aircraft in engineStart to taxi, with its present heading as target. A
// parked one takes the new route too but stays parked.
TEST(UpdateRoute, GroundAircraftStartsTaxiingOnNewRoute) {
    LiveAircraft live(Waypoint{}, AircraftData{}, 0);
    live.route = {"MUC", "JFK"};
    live.onGround = true;
    live.state = engineStart;
    live.position.heading = 1.25;
    EXPECT_FALSE(live.updateRoute(identity("X", "", "JFK", "LHR")));
    EXPECT_EQ(live.state, taxi);
    EXPECT_EQ(live.previousState, engineStart);
    EXPECT_EQ(live.targetHeading, 1.25);

    live.state = parked;
    // The first call left JFK->LHR here, which equals the newer route, so the old route is
    // restored to make the second call a change again.
    live.route = {"MUC", "JFK"};
    EXPECT_FALSE(live.updateRoute(identity("X", "", "JFK", "LHR")));
    EXPECT_EQ(live.state, parked);
}

// Unlike updateRoute, which keeps MUC->JFK when just a destination LHR arrives, mergeRoute takes
// over the part that is given.
TEST(UpdateRoute, MergeTakesOnlyNonEmptyParts) {
    LiveAircraft live(Waypoint{}, AircraftData{}, 0);
    live.route = {"MUC", "JFK"};
    live.mergeRoute(identity("X", "", "", "LHR"));
    EXPECT_EQ(live.route.departure, "MUC");
    EXPECT_EQ(live.route.destination, "LHR");
}

// What happens depends on simStatus: an object never created is marked for erasing at once, a
// requested one is flagged until its creation is answered, and one in the simulator has its id
// queued and becomes removing.
TEST(AircraftRemoval, RemovalDependsOnTheObject) {
    g_removalQueue.clear();
    LiveAircraft unknown(Waypoint{}, AircraftData{}, 0);
    unknown.removeAircraft();
    EXPECT_TRUE(unknown.eraseNow);
    EXPECT_TRUE(g_removalQueue.empty());

    LiveAircraft pending(Waypoint{}, AircraftData{}, 0);
    pending.simStatus = createRequested;
    pending.removeAircraft();
    EXPECT_TRUE(pending.removeWhenCreated) << "a pending creation must not keep the aircraft alive";
    EXPECT_EQ(pending.simStatus, createRequested);

    LiveAircraft inSimulator(Waypoint{}, AircraftData{}, 0);
    inSimulator.simStatus = inSim;
    inSimulator.objectId = 77;
    inSimulator.removeAircraft();
    inSimulator.removeAircraft();
    EXPECT_EQ(inSimulator.simStatus, removing);
    ASSERT_EQ(g_removalQueue.size(), 1u) << "a second call must not queue the object again";
    EXPECT_EQ(g_removalQueue.front(), 77u);
    g_removalQueue.clear();
}

// A sweep whose visit erases records: its own, one before it, one after it,
// or all of them. Every record still there at the end was visited, and the
// sweep never reads a record that is gone (AddressSanitizer would say so).
TEST(AircraftRemoval, SweepSurvivesVisitsThatErase) {
    enum class Erase { self, earlier, later, all };
    for (const Erase erase : {Erase::self, Erase::earlier, Erase::later, Erase::all}) {
        SCOPED_TRACE(static_cast<int>(erase));
        std::vector<LiveAircraft> records(6);
        for (std::uint32_t i = 0; i < records.size(); ++i) records[i].hexid = 100 + i;
        std::set<std::uint32_t> visited;
        gf_sweepRecords(records, [&](LiveAircraft& aircraft) {
            // The id is copied first because an erase below moves or destroys the record that the
            // reference points to.
            const std::uint32_t id = aircraft.hexid;
            visited.insert(id);
            if (id % 2) return;  // every other visit erases
            // Earlier visits may have shifted the records, so the position is looked up by id
            // rather than computed from it.
            auto at = std::find_if(records.begin(), records.end(), [&](const LiveAircraft& a) { return a.hexid == id; });
            switch (erase) {
                case Erase::self: records.erase(at); break;
                case Erase::earlier: if (at != records.begin()) records.erase(at - 1); break;
                case Erase::later: if (at + 1 != records.end()) records.erase(at + 1); break;
                case Erase::all: records.clear(); break;
            }
        });
        // With Erase::all nothing is left to compare, so that case tests just that the sweep ends
        // properly on an emptied vector.
        for (const LiveAircraft& left : records) EXPECT_TRUE(visited.count(left.hexid)) << left.hexid;
        // Visits to 100, 102 and 104 erase their own record and leave 101, 103 and 105. A sweep
        // that simply advanced its index would skip 101 once it had moved into the place of 100.
        if (erase == Erase::self) {
            EXPECT_EQ(visited.size(), 6u);
            EXPECT_EQ(records.size(), 3u);
        }
    }
}

TEST(SimPositionBlock, IsTheSimulatorsLayout) {
    // The block is handed to the simulator as raw memory, so an added, resized or reordered field
    // would put values into the wrong variables.
    static_assert(sizeof(SimPosition) == 64);
    EXPECT_EQ(offsetof(SimPosition, heading), 32u);
    EXPECT_EQ(offsetof(SimPosition, trueAirspeed), 56u);
}

}  // namespace
