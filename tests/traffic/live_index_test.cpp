// The live aircraft by hexid: right after every kind of change of the table,
// and never a wrong aircraft from a map that missed one.
#include <gtest/gtest.h>

#include "traffic/live_index.h"

namespace {

void lf_add(std::uint32_t hexid)
{
    g_liveAircraft.emplace_back().hexid = hexid;
    gf_liveAircraftChanged();
}

std::uint32_t lf_found(std::uint32_t hexid)
{
    const LiveAircraft* aircraft = gf_liveByHexid(hexid);
    return aircraft ? aircraft->hexid : 0;
}

class LiveIndex : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_liveAircraft.clear();
        g_liveAircraft.reserve(16);
        gf_liveAircraftChanged();
        for (std::uint32_t id : {20001u, 20002u, 20003u}) lf_add(id);
    }
    void TearDown() override
    {
        g_liveAircraft.clear();
        gf_liveAircraftChanged();
    }
};

} // namespace

TEST_F(LiveIndex, FindsEachAircraftAfterTheTableChanged)
{
    EXPECT_EQ(lf_found(20002), 20002u);
    EXPECT_EQ(lf_found(29999), 0u);
    // The last record moves into the place of the one that leaves.
    g_liveAircraft[0] = std::move(g_liveAircraft.back());
    g_liveAircraft.pop_back();
    gf_liveAircraftChanged();
    EXPECT_EQ(lf_found(20001), 0u);
    EXPECT_EQ(lf_found(20003), 20003u);
    EXPECT_EQ(&*gf_liveByHexid(20003), &g_liveAircraft[0]);
    lf_add(20004);
    EXPECT_EQ(lf_found(20004), 20004u);
    EXPECT_EQ(lf_found(20002), 20002u);
}

// Changes made without telling the map (as a test may make them) are still
// seen: a moved aircraft is looked for anew, and a table of another size is
// mapped anew.
TEST_F(LiveIndex, AChangeTheMapMissedGivesNoWrongAircraft)
{
    ASSERT_EQ(lf_found(20001), 20001u);
    std::swap(g_liveAircraft[0], g_liveAircraft[2]);
    EXPECT_EQ(&*gf_liveByHexid(20001), &g_liveAircraft[2]);
    EXPECT_EQ(&*gf_liveByHexid(20003), &g_liveAircraft[0]);
    g_liveAircraft.emplace_back().hexid = 20005;
    EXPECT_EQ(lf_found(20005), 20005u);
    g_liveAircraft.erase(g_liveAircraft.begin());
    EXPECT_EQ(lf_found(20003), 0u);
    EXPECT_EQ(lf_found(20005), 20005u);
}
