// The shared test builders say what they claim: the example traffic line is
// queued by the reader as the example record, a short line is short, and a
// simulator scenario puts the user and the other traffic where it says.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/options.h"
#include "frame/program_state.h"
#include "support/sim_scenario.h"
#include "support/traffic_builders.h"
#include "records/traffic_filter.h"
#include "traffic/traffic_queue.h"
#include "traffic/traffic_reader.h"

namespace {

// Every test starts from reset program state and a new ReaderFeed. The range, the tick count and
// the accept switch are set after the reset, so these values hold whatever the reset leaves
// behind.
class TrafficBuilders : public ::testing::Test {
protected:
    void SetUp() override {
        gf_resetProgramState();
        g_rangeNm = 40.0;
        g_tickCounter = 0;
        gf_setAcceptTraffic(true);
        input = std::make_unique<ReaderFeed>();
    }
    // Passes one line through the reader and returns what came out. The second test needs records
    // of an earlier call not to turn up again in the next result.
    std::vector<TrafficRecord> feed(const std::string& line) {
        input->feed(line);
        return input->taken();
    }
    std::unique_ptr<ReaderFeed> input;
};

TEST_F(TrafficBuilders, ExampleLineBecomesTheExampleRecord) {
    const TrafficLine line;
    EXPECT_EQ(line[rtfeed::kTimestamp], "1718000000.5");
    // Compares the first 13 characters as literal text, which pins the separators and the field
    // order at the start of the line.
    EXPECT_EQ(line.text().substr(0, 13), "RT,4921773,50");
    const std::vector<TrafficRecord> records = feed(line.text());
    // An assertion that stops the test, since records[0] must not be touched when the line was
    // dropped.
    ASSERT_EQ(records.size(), 1u);
    const TrafficRecord& got = records[0];
    const TrafficRecord want = gf_exampleRecord();
    EXPECT_EQ(got.hexid, want.hexid);
    EXPECT_EQ(got.timestamp, want.timestamp);
    EXPECT_EQ(got.callsign, want.callsign);
    EXPECT_EQ(got.type, want.type);
    EXPECT_EQ(got.reg, want.reg);
    EXPECT_EQ(got.route.text(), want.route.text());
    EXPECT_EQ(got.waypoint.lat, want.waypoint.lat);
    EXPECT_EQ(got.waypoint.lon, want.waypoint.lon);
    EXPECT_EQ(got.waypoint.altitude, want.waypoint.altitude);
    EXPECT_EQ(got.waypoint.groundSpeed, want.waypoint.groundSpeed);
    EXPECT_EQ(got.waypoint.track, want.waypoint.track);
    EXPECT_EQ(got.waypoint.trueAirspeed, want.waypoint.trueAirspeed);
    ASSERT_TRUE(got.waypoint.trueHeading.has_value());
    // The heading is compared with a tolerance, the other numbers exactly. For the roll below,
    // only its presence is compared.
    EXPECT_NEAR(*got.waypoint.trueHeading, *want.waypoint.trueHeading, 1e-12);
    EXPECT_EQ(got.waypoint.adsbHeading, want.waypoint.adsbHeading);
    EXPECT_EQ(got.waypoint.roll.has_value(), want.waypoint.roll.has_value());
    EXPECT_EQ(got.waypoint.airborne, want.waypoint.airborne);
    EXPECT_EQ(got.waypoint.dueTick, want.waypoint.dueTick);
}

TEST_F(TrafficBuilders, FieldsAreSetByNameAndShortLinesAreShort) {
    TrafficLine line{{rtfeed::kCallsign, "BAW12"}, {rtfeed::kHexId, "4000001"}};
    EXPECT_EQ(line[rtfeed::kCallsign], "BAW12");
    const std::vector<TrafficRecord> records = feed(line.text());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].callsign, "BAW12");
    EXPECT_EQ(records[0].hexid, 4000001u);
    // The same line passed in full above, so the missing last field is the only reason for it to
    // be dropped.
    EXPECT_TRUE(feed(line.text(rtfeed::kFieldCount - 1)).empty()) << "a line of 28 fields is dropped";
}

TEST(SimScenarioBuilder, PutsTheUserAndTheTrafficOntoTheStandIn) {
    vsim::Options options;
    vsim::Simulator sim(options);
    SimScenario scenario;
    scenario.user = places::kHeathrowStand;
    scenario.simRunning = false;
    // An entry left at its defaults is enough here: applyTo must return one id for it.
    scenario.traffic.push_back({});
    const std::vector<std::uint32_t> ids = scenario.applyTo(sim);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_DOUBLE_EQ(sim.user().lat, places::kHeathrowStand.lat);
    EXPECT_DOUBLE_EQ(sim.user().lon, places::kHeathrowStand.lon);
    EXPECT_FALSE(sim.simRunning());
}

}  // namespace
