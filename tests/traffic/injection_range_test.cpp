// The injection radius: chosen from the user's situation, or set, always
// within what the simulator's range request answers.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <optional>

#include "airports/park_airports.h"
#include "foundation/geometry.h"
#include "airports/injection_range.h"
#include "traffic_fixture.h"

namespace {

class InjectionRange : public TrafficTest {
protected:
    void TearDown() override {
        gf_setLateralRange(LATERAL_RANGE.defaultValue);
        g_autoRange10Nm = false;
        putParkAirportAt(std::nullopt);
        TrafficTest::TearDown();
    }

    // The park airport list holds one airport this far north of the user, or none.
    static void putParkAirportAt(std::optional<double> distanceNm) {
        const std::lock_guard lock(g_parkAirportsMutex);
        g_parkAirports.clear();
        if (!distanceNm) return;
        const LatLon at =
            gf_destinationPoint({g_userAircraft.lat, g_userAircraft.lon}, 0.0, *distanceNm * 6076.115485564304);
        g_parkAirports.push_back({"EDDF", "", at.lat, at.lon, 0.0});
    }
};

TEST_F(InjectionRange, AutomaticRadiusFollowsTheUsersHeightAndGround) {
    struct Case { bool onGround; double altitude; int nm; bool tenNm; };
    const Case cases[] = {
        {true, 35000, 10, true}, {false, 20000, 40, false}, {false, 49500, 100, false},
        {false, 3000, 40, false},  // no park airport known
    };
    for (const Case& c : cases) {
        g_userOnGround = c.onGround;
        g_userAircraft.altitude = c.altitude;
        gf_autoRange();
        EXPECT_EQ(g_rangeNm.load(), c.nm) << c.altitude;
        EXPECT_EQ(g_rangeMeters.load(), c.nm * 1852) << c.altitude;
        EXPECT_EQ(LATERAL_RANGE.value, c.nm) << c.altitude;
        EXPECT_EQ(g_autoRange10Nm.load(), c.tenNm) << c.altitude;
    }
}

// Below the airport height the radius grows with the distance to the front
// airport of the park airport list, the nearest or the destination.
TEST_F(InjectionRange, LowAutomaticRadiusFollowsTheFrontParkAirport) {
    struct Case { std::optional<double> distanceNm; int nm; };
    const Case cases[] = {{5.0, 10}, {7.0, 10}, {7.6, 11}, {20.2, 23}, {36.4, 39}, {37.0, 40}, {std::nullopt, 40}};
    g_userOnGround = false;
    g_userAircraft.altitude = 3000;
    for (const Case& c : cases) {
        putParkAirportAt(c.distanceNm);
        gf_autoRange();
        EXPECT_EQ(g_rangeNm.load(), c.nm) << c.distanceNm.value_or(-1);
        EXPECT_EQ(g_autoRange10Nm.load(), c.nm == 10) << c.distanceNm.value_or(-1);
    }
}

TEST_F(InjectionRange, SetRadiusIsLimitedToTheOptionAndTheSimulatorsReach) {
    struct Case { int nm; double rangeNm; int meters; int option; };
    const Case cases[] = {{150, 200000.0 / 1852.0, 200000, 100}, {1, 1, 1852, 2}, {60, 60, 111120, 60}};
    for (const Case& c : cases) {
        gf_setLateralRange(c.nm);
        EXPECT_DOUBLE_EQ(g_rangeNm.load(), c.rangeNm) << c.nm;
        EXPECT_EQ(g_rangeMeters.load(), c.meters) << c.nm;
        EXPECT_EQ(LATERAL_RANGE.value, c.option) << c.nm;
    }
}

}  // namespace
