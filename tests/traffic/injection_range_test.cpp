// The injection radius: chosen from the user's situation, or set, always
// within what the simulator's range request answers.
#include <gtest/gtest.h>

#include "traffic/injection_range.h"
#include "traffic_fixture.h"

namespace {

class InjectionRange : public TrafficTest {
protected:
    void TearDown() override {
        gf_setLateralRange(LATERAL_RANGE.defaultValue);
        g_autoRange10Nm = false;
        TrafficTest::TearDown();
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
