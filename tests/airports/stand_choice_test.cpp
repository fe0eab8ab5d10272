// Stands for live aircraft: the free stand at a reported position, the choice
// of a stand for an aircraft without one, and the stand the user stands on.
#include "airports/stand_choice.h"
#include "airports/stand_learning.h"
#include "airports/world_airports.h"

#include "foundation/options.h"
#include "foundation/random.h"
#include "simlink/sim_link_state.h"

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr double kLat = 50.0;
constexpr double kLon = 8.5;

// metres north of the reference position.
LatLon lf_north(double metres) { return {kLat + metres / 1852.0 / 60.0, kLon}; }

// Distances and radii are given in metres here, while Stand::radius is read back in nautical
// miles. A kind other than the three named ones sets no flag and gives a plain stand.
struct StandRow {
    std::string name;
    double metresNorth;
    double radiusM;
    std::string kind;  // "", "cargo", "ramp", "heli"
    std::vector<StandOption> uses;
};

// Replaces the whole list, so each case starts without stands from the one before.
void lf_stands(const std::vector<StandRow>& rows)
{
    gf_clearStands();
    for (const StandRow& r : rows) {
        const LatLon p = lf_north(r.metresNorth);
        g_stands.emplace_back(r.name, r.uses, StandPlace{p.lat, p.lon, 0.0}, r.radiusM, r.kind == "cargo",
                              r.kind == "ramp", r.kind == "heli");
        // Numbers follow the order of the rows and start at 1, since the new stand is already
        // counted in size().
        g_stands.back().number = static_cast<std::int32_t>(g_stands.size());
    }
    // Published last, when the stands are complete and numbered; gf_nearestStandName gives its new
    // answers only after this.
    gf_publishStandSnapshot();
}

// The slot counts half hours from midnight: 10 is 05:00 and 47 is 23:30. Only one half hour is
// set, so the use blocks a stand at exactly that time of that day.
StandOption lf_realUse(std::string airl, std::string type, int day, int slot)
{
    StandOption o;
    o.airl = std::move(airl);
    o.type = std::move(type);
    o.cs = "XXX1";
    o.day = day;
    o.seq = 1;
    o.hh.set(static_cast<std::size_t>(slot));
    return o;
}

// halfSpan is kept in nautical miles, so 18 m becomes about 0.0097. The cases use category 5 for
// helicopters and 0 for a light aeroplane; the default 2 stands for airliners. The callsign is
// built from the airline, as in DLH12.
AircraftData lf_aircraft(double halfSpanM, std::uint32_t category = 2, std::string airl = "DLH")
{
    AircraftData ac;
    ac.halfSpan = halfSpanM / 1852.0;
    ac.category = category;
    ac.airl = std::move(airl);
    ac.type = "A320";
    ac.callsign = ac.airl + "12";
    return ac;
}

// The end iterator becomes "none", so a missing stand can be compared like a name; no test stand
// may be called that. The iterator must come from the present g_stands, before the list is changed
// again.
std::string lf_name(std::vector<Stand>::iterator it) { return it == g_stands.end() ? "none" : it->name; }

class StandChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_standUpdates = 0;
        g_parkAirport = Airport{"EDDF", "FRA", kLat, kLon, 364.0};
        // With RANDOM off, ties between equal stands are settled the same way on each run, which
        // the cases with a fixed answer rely on.
        RANDOM.value = false;
        gf_randomEngine().seed(22);
    }
    void TearDown() override
    {
        gf_clearStands();
        g_parkAirport = {};
        RANDOM.value = random;
        g_userOnGround = false;
    }
    // Initialised when the fixture is constructed, before SetUp switches the option off, so it
    // holds the earlier value for TearDown to restore.
    const bool random = RANDOM.value;
};

// Sizes compare the stand's radius with the half span of 18 m. A radius of 16.3 lacks 1.7 m and
// fits unchanged; one of 15 lacks 3 m, and is taken only when near, and then enlarged. Learned
// stands are found farther out, at 70 m, but only if allowed and used by the same airline and
// type, and only while no fitting stand is near.
TEST_F(StandChoiceTest, FreeStandAtAPosition)
{
    struct Case {
        std::string name;
        std::vector<StandRow> stands;
        AircraftData ac;
        bool allowLearned;
        std::string expected;
        int updates;
    };
    const double maxNm = kPlacementStandNm;
    const std::vector<Case> cases = {
        {"a small stand near is taken and grown", {{"small", 15, 15, "", {}}, {"fits", 40, 20, "", {}}}, lf_aircraft(18), false, "small", 1},
        {"a small stand too far is passed over", {{"small", 25, 15, "", {}}, {"fits", 40, 20, "", {}}}, lf_aircraft(18), false, "fits", 0},
        {"1.7 m too small still fits", {{"tight", 30, 16.3, "", {}}}, lf_aircraft(18), false, "tight", 0},
        {"the nearest fitting stand", {{"far", 50, 20, "", {}}, {"near", 10, 20, "", {}}}, lf_aircraft(18), false, "near", 0},
        {"a learned stand at 70 m", {{"learned", 70, 20, "", {lf_realUse("DLH", "A320", 1, 1)}}}, lf_aircraft(18), true, "learned", 0},
        {"no learned stand when not allowed", {{"learned", 70, 20, "", {lf_realUse("DLH", "A320", 1, 1)}}}, lf_aircraft(18), false, "none", 0},
        {"no learned stand of another airline", {{"learned", 70, 20, "", {lf_realUse("AUA", "E195", 1, 1)}}}, lf_aircraft(18), true, "none", 0},
        {"no learned stand beyond 85 m", {{"learned", 90, 20, "", {lf_realUse("DLH", "A320", 1, 1)}}}, lf_aircraft(18), true, "none", 0},
        {"a near stand ends the learned search", {{"learned", 70, 20, "", {lf_realUse("DLH", "A320", 1, 1)}}, {"near", 10, 20, "", {}}}, lf_aircraft(18), true, "near", 0},
        {"a helicopter off a helipad gets none", {{"stand", 10, 20, "", {}}, {"pad", 20, 20, "heli", {}}}, lf_aircraft(8, 5), false, "none", 0},
        {"a helicopter on a helipad", {{"pad", 10, 20, "heli", {}}}, lf_aircraft(8, 5), false, "pad", 0},
        {"an aeroplane never on a helipad", {{"pad", 10, 20, "heli", {}}}, lf_aircraft(8), false, "none", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lf_stands(c.stands);
        // Reset after the list is built, so the count covers the search alone.
        g_standUpdates = 0;
        const auto it = gf_findFreeStand(lf_north(0), c.ac, maxNm, c.allowLearned);
        EXPECT_EQ(lf_name(it), c.expected);
        EXPECT_EQ(g_standUpdates, c.updates);
        if (c.updates > 0) {
            EXPECT_TRUE(it->radiusChanged);
            // The radius grows from 15 m to 17 m, one metre less than the half span of 18, and
            // counts as one stand update.
            EXPECT_NEAR(it->radius * 1852.0, 17.0, 1e-9);
        }
    }
    lf_stands({{"taken", 5, 20, "", {}}, {"free", 30, 20, "", {}}});
    // Set after the list was published, so the search has to look at the stand itself. The taken
    // stand is nearer, at 5 m, and would win if it were free.
    g_stands[0].occupied = true;
    EXPECT_EQ(lf_name(gf_findFreeStand(lf_north(0), lf_aircraft(18), maxNm, false)), "free");
}

// All stands lie at the same spot, so size, kind and uses decide and distance plays no part. The
// time asked for is Monday, slot 10: a use at {1, 10} makes a stand unavailable, while the learned
// one at {3, 5} leaves it free and makes it preferred. When nothing is large enough for a half
// span of 40, the radius of 25 lacks 15 m and beats the one of 5, which lacks 35.
TEST_F(StandChoiceTest, ChoiceForAnAircraftWithoutStand)
{
    struct Case {
        std::string name;
        std::string airport;
        std::vector<StandRow> stands;
        AircraftData ac;
        std::string expected;
    };
    AircraftData cargo = lf_aircraft(30);
    cargo.cargo = true;
    const std::vector<Case> cases = {
        {"the tightest fitting stand", "EDDF", {{"big", 0, 40, "", {}}, {"tight", 0, 20, "", {}}, {"small", 0, 10, "", {}}}, lf_aircraft(18), "tight"},
        {"a learned use beats a tighter stand, in any order",
         "EDDF", {{"tight", 0, 18, "", {}}, {"learned", 0, 40, "", {lf_realUse("DLH", "A320", 3, 5)}}}, lf_aircraft(18), "learned"},
        {"equal candidates: the last one", "EDDF", {{"one", 0, 20, "", {}}, {"two", 0, 20, "", {}}}, lf_aircraft(18), "two"},
        {"a stand in use at t is not free", "EDDF", {{"used", 0, 20, "", {lf_realUse("AUA", "E195", 1, 10)}}, {"free", 0, 40, "", {}}}, lf_aircraft(18), "free"},
        {"a private aeroplane only on ramps", "EDDF", {{"stand", 0, 20, "", {}}, {"ramp", 0, 40, "ramp", {}}}, lf_aircraft(18, 2, "PVT"), "ramp"},
        {"a light aeroplane only on ramps", "EDDF", {{"stand", 0, 20, "", {}}}, lf_aircraft(5, 0), "none"},
        {"an airliner at a K airport on a stand", "KJFK", {{"ramp", 0, 20, "ramp", {}}, {"stand", 0, 40, "", {}}}, lf_aircraft(18), "stand"},
        {"an airliner takes a ramp when there is nothing else", "EDDF", {{"ramp", 0, 20, "ramp", {}}}, lf_aircraft(18), "ramp"},
        {"too small stands by their size difference", "EDDF", {{"small", 0, 25, "", {}}, {"tiny", 0, 5, "", {}}}, lf_aircraft(40), "small"},
        {"cargo on a cargo stand", "EDDF", {{"stand", 0, 30, "", {}}, {"cargo", 0, 40, "cargo", {}}}, cargo, "cargo"},
        {"cargo elsewhere when there is no cargo stand", "EDDF", {{"stand", 0, 30, "", {}}}, cargo, "stand"},
        {"a helicopter on a helipad", "EDDF", {{"ramp", 0, 20, "ramp", {}}, {"pad", 0, 20, "heli", {}}}, lf_aircraft(8, 5), "pad"},
        {"a helicopter on a ramp without a helipad", "EDDF", {{"stand", 0, 20, "", {}}, {"ramp", 0, 20, "ramp", {}}}, lf_aircraft(8, 5), "ramp"},
        {"a helicopter on a helipad in use when all are", "EDDF", {{"pad", 0, 20, "heli", {lf_realUse("X", "Y", 1, 10)}}}, lf_aircraft(8, 5), "pad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the code changes, since the K at its start decides whether an airliner prefers a
        // stand to a tighter ramp.
        g_parkAirport.code = c.airport;
        lf_stands(c.stands);
        EXPECT_EQ(lf_name(gf_chooseStand({1, 10}, c.ac, false)), c.expected);
    }
}

// Every stand is in use on Sunday at slot 47. With ten stands and the last argument true, the
// search is repeated for the next half hour, Monday slot 0, where all are free and equal, so the
// last one, S9, wins. With eleven stands, or with the argument false, there is no second search.
TEST_F(StandChoiceTest, AFullSmallAirportIsAskedForTheNextHalfHour)
{
    for (const int count : {10, 11}) {
        SCOPED_TRACE(count);
        std::vector<StandRow> rows;
        for (int i = 0; i < count; ++i) rows.push_back({"S" + std::to_string(i), 0, 20, "", {lf_realUse("X", "Y", 7, 47)}});
        lf_stands(rows);
        const auto it = gf_chooseStand({7, 47}, lf_aircraft(18), true);
        EXPECT_EQ(lf_name(it), count == 10 ? "S9" : "none");
        EXPECT_EQ(lf_name(gf_chooseStand({7, 47}, lf_aircraft(18), false)), "none");
    }
    // Slots run from 0 to 47. The exception reaches the caller here, and the list still holds the
    // eleven stands of the last pass.
    EXPECT_THROW(gf_chooseStand({1, 48}, lf_aircraft(18), false), std::out_of_range);
}

// The three stands of 20 m are equally tight, and the one of 60 m must not join them. If the draws
// are even, 200 of them miss one of the three with a chance far below one in a billion, and the
// fixed seed repeats the same sequence.
TEST_F(StandChoiceTest, RandomChoiceAmongEquals)
{
    RANDOM.value = true;
    lf_stands({{"one", 0, 20, "", {}}, {"two", 0, 20, "", {}}, {"three", 0, 20, "", {}}, {"big", 0, 60, "", {}}});
    std::set<std::string> chosen;
    for (int i = 0; i < 200; ++i) chosen.insert(lf_name(gf_chooseStand({1, 10}, lf_aircraft(18), false)));
    EXPECT_EQ(chosen, (std::set<std::string>{"one", "two", "three"}));
}

// At 30 m the stand A2 is 10 m away and A1 is 30 m, so A2 wins. At 170 m the nearest, A3, is 70 m
// away and outside the limit.
TEST_F(StandChoiceTest, NearestStandOfTheUser)
{
    lf_stands({{"A1", 0, 20, "", {}}, {"A2", 40, 20, "", {}}, {"A3", 100, 20, "", {}}});
    g_userOnGround = false;
    EXPECT_EQ(gf_nearestStandName(lf_north(30)), "") << "not on the ground";
    g_userOnGround = true;
    EXPECT_EQ(gf_nearestStandName(lf_north(30)), "A2");
    EXPECT_EQ(gf_nearestStandName(lf_north(5)), "A1");
    EXPECT_EQ(gf_nearestStandName(lf_north(170)), "") << "nothing within 55 m";
    // The same position again is answered from the cache until the next list.
    g_stands.clear();
    EXPECT_EQ(gf_nearestStandName(lf_north(170)), "");
    // Builds and publishes a new list, which makes the old answer for the same position invalid.
    lf_stands({{"B1", 170, 20, "", {}}});
    EXPECT_EQ(gf_nearestStandName(lf_north(170)), "B1");
    // Clearing alone has to discard the remembered answer too, or B1 would still be named after it
    // is gone.
    gf_clearStands();
    EXPECT_EQ(gf_nearestStandName(lf_north(170)), "");
    EXPECT_EQ(lf_name(gf_findStandByName("B1")), "none");
}

// Days run from 1, Monday, to 7, Sunday, and slots from 0 to 47. Stepping on from {7, 47}, Sunday
// 23:30, therefore wraps both parts to {1, 0}, and stepping back undoes it.
TEST(WeekTimeSteps, AcrossDaysAndTheWeekEnd)
{
    EXPECT_EQ(gf_nextHalfHour({7, 47}), (WeekTime{1, 0}));
    EXPECT_EQ(gf_nextHalfHour({3, 12}), (WeekTime{3, 13}));
    EXPECT_EQ(gf_previousHalfHour({1, 0}), (WeekTime{7, 47}));
    EXPECT_EQ(gf_previousHalfHour({2, 0}), (WeekTime{1, 47}));
}

} // namespace
