// Static parked aircraft against the simulator stand-in over the real
// connection: the calculation's positions become AI aircraft on their stands
// (title, tail number with the static mark, stand position and heading, on
// the ground, frozen in their parked state), and a renewal takes out the one
// whose callsign the feed now sends and parks a replacement.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

#include "../simlink/link_fixture.h"
#include "support/livery_tables_builder.h"
#include "airports/airport_file.h"
#include "airports/park_airport_file.h"
#include "parking/parking_renewal.h"
#include "airports/stand_choice.h"
#include "parking/static_parking.h"
#include "airports/world_airports.h"
#include "foundation/options.h"
#include "foundation/week_time.h"
#include "simlink/sim_link_state.h"
#include "support/wait_for.h"
#include "traffic/readers.h"
#include "records/traffic_filter.h"
#include "traffic/traffic_queue.h"
#include "traffic/traffic_step.h"

namespace {

// Monday midnight UTC plus one day, 20 half hours and one minute, which is Tuesday slot 20. The
// uses below are placed around that slot.
constexpr std::int64_t kTuesday1000 = 1717372800 + 86400 + 20 * 1800 + 60;

// Builds a Tuesday use with one bit set per half hour from first to last, both included: 16 to 22
// sets seven bits. The sequence number is passed in because the lists are assigned whole.
StandOption lf_use(const std::string& airl, const std::string& type, int first, int last, const std::string& cs,
                   std::int32_t seq)
{
    StandOption o;
    o.airl = airl;
    o.type = type;
    o.day = 2;
    for (int i = first; i <= last; ++i) o.hh.set(static_cast<std::size_t>(i));
    o.cs = cs;
    o.seq = seq;
    return o;
}

class StaticLink : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        gf_setSystemClock([] { return kTuesday1000; });
        // Must come before the options are changed and before the first ASSERT, because TearDown
        // runs and restores from it even when SetUp gives up early.
        saved = {parking_percentage.value, MAX_FIT.value, RANDOM.value, LOG.value};
        parking_percentage.value = 50;
        MAX_FIT.value = 47;
        RANDOM.value = false;
        LOG.value = true;
        g_simConnectFailed = false;
        gf_buildLiveryTablesForTest({{gf_livery("DLH", "A320", kA320), gf_livery("RYR", "B738", kB738)}});
        ASSERT_TRUE(connect());
        // The titles equal those in the livery tables, so a livery chosen for a position names an
        // aircraft the simulator can create.
        sim->addTitle(kA320, "A320");
        sim->addTitle(kB738, "B738");
        sim->moveUser(50.0, 8.5, 3000, 0);

        g_parkAirport = Airport{"EDDF", "FRA", 50.0333, 8.5706, 364.0};
        gf_setParkAirportFilter({"EDDF", "FRA", 50.0333, 8.5706, 364.0});
        g_staticParkingActive = true;
        // Four stands 100 m apart facing 250 degrees; A1 has a second use
        // half an hour earlier.
        const char* names[] = {"A1", "A2", "A3", "A4"};
        for (int i = 0; i < 4; ++i)
            g_stands.emplace_back(names[i], std::vector<StandOption>{},
                                  StandPlace{50.0450, 8.5600 + i * 0.0014, 250.0 / 57.29577951308232}, 30.0, false,
                                  false, false);
        // At slot 20 DLH100 covers the present, while RYR55 ended at slot 19. RYR55 is thus the
        // reserve for A1 once DLH100 is ruled out, and the wide fit of 47 lets the search reach
        // it.
        g_stands[0].options = {lf_use("DLH", "A320", 16, 22, "DLH100", 1), lf_use("RYR", "B738", 14, 19, "RYR55", 2)};
        g_stands[1].options = {lf_use("DLH", "A320", 18, 22, "DLH102", 1)};
        std::int32_t n = 1;
        // Numbers come first, then the neighbour links, and the snapshot last so that it is taken
        // from finished stands.
        for (Stand& s : g_stands) s.number = n++;
        lf_linkNeighbourStands();
        gf_publishStandSnapshot();
    }
    void TearDown() override
    {
        LinkTest::TearDown();
        gf_resetTraffic();
        gf_clearStands();
        g_staticStayers.clear();
        g_parkAirport = {};
        gf_setParkAirportFilter({});
        g_staticParkingActive = false;
        gf_setSystemClock(nullptr);
        parking_percentage.value = saved.percentage;
        MAX_FIT.value = saved.maxFit;
        RANDOM.value = saved.random;
        LOG.value = saved.log;
    }
    // One step of the traffic followed by one simulator frame, so requests sent by the step can be
    // answered before the next one. A failed ASSERT here leaves just this function; a surrounding
    // tickUntil goes on to its limit.
    void tick()
    {
        gf_trafficTick();
        ASSERT_TRUE(frame());
    }
    // Tests the condition before every tick and once more after the last. It returns at once when
    // the state is already reached and fails after a bounded number of ticks rather than hanging.
    bool tickUntil(const std::function<bool()>& done, int limit = 2000)
    {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            tick();
        }
        return done();
    }
    // Leaves out objects the client did not create, such as the user's aircraft, so the counts
    // cover the parked ones alone.
    std::vector<vsim::ObjectState> created() const
    {
        std::vector<vsim::ObjectState> objects;
        for (const vsim::ObjectState& o : sim->state().objects)
            if (o.createdByClient) objects.push_back(o);
        return objects;
    }
    bool parkedInSim(std::size_t count) const
    {
        return std::count_if(g_parkedAircraft.begin(), g_parkedAircraft.end(),
                             [](const ParkedAircraft& a) { return a.simStatus == inSim; }) ==
               static_cast<std::ptrdiff_t>(count);
    }

    static constexpr const char* kA320 = "Demo A320 DLH";
    static constexpr const char* kB738 = "Demo 737-800 RYR";
    struct {
        int percentage, maxFit;
        bool random, log;
    } saved{};
};

TEST_F(StaticLink, PositionsBecomeParkedAircraftOnTheirStandsAndARenewalReplacesTheOneFlyingLive)
{
    lf_calculateStaticParking();
    // Half of the four stands may be filled, which gives 2, and A1 and A2 are the two with uses.
    ASSERT_EQ(g_staticParkingQueue.size(), 2u);
    ASSERT_TRUE(tickUntil([&] { return parkedInSim(2); }));
    std::vector<vsim::ObjectState> objects = created();
    ASSERT_EQ(objects.size(), 2u);
    for (const vsim::ObjectState& o : objects) {
        SCOPED_TRACE(o.tailNumber);
        EXPECT_EQ(o.title, kA320);
        EXPECT_TRUE(o.tailNumber == "DLH100*" || o.tailNumber == "DLH102*");
        const Stand& s = *gf_findStandByName(o.tailNumber == "DLH100*" ? "A1" : "A2");
        EXPECT_NEAR(o.lat, s.lat, 1e-9);
        EXPECT_NEAR(o.lon, s.lon, 1e-9);
        // The stand keeps its heading in radians, 250 / 57.2958, so this also checks the
        // conversion back to degrees.
        EXPECT_NEAR(o.headingDeg, 250.0, 1e-6);
        EXPECT_TRUE(o.onGround);
        EXPECT_TRUE(o.frozenLatLon && o.frozenAltitude && o.frozenAttitude);
        EXPECT_FALSE(o.enginesRunning);
    }

    // DLH100 is heard in the feed during the renewal's collection.
    {
        std::lock_guard lock(g_trafficQueueMutex);
        g_trafficReader.heardCallsigns = {"DLH100"};
    }
    gf_parkingAdjustments();
    EXPECT_TRUE(log->contains("Parking adjustments: 1 to be removed, 1 to be added"));
    // There are two objects both before and after the exchange, so the count alone would end the
    // wait at once. DLH100* must also be gone, and two entries of the program's own list must be
    // confirmed in the simulator.
    ASSERT_TRUE(tickUntil([&] {
        const auto now = created();
        return now.size() == 2 && std::none_of(now.begin(), now.end(), [](const vsim::ObjectState& o) {
                   return o.tailNumber == "DLH100*";
               }) && parkedInSim(2);
    }));
    objects = created();
    const auto replacement = std::find_if(objects.begin(), objects.end(),
                                          [](const vsim::ObjectState& o) { return o.tailNumber == "RYR55*"; });
    ASSERT_NE(replacement, objects.end());
    EXPECT_EQ(replacement->title, kB738);
    EXPECT_NEAR(replacement->lat, g_stands[0].lat, 1e-9);
}

} // namespace
