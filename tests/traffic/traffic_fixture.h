#pragma once
// The traffic tables in a clean state around each test, the standard small
// data base read, with builders for feed records and live aircraft. No
// simulator connection: the link counts
// as failed, so the step makes no request of the simulator, and what it
// queues for the link is read straight from the link's queues.
#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "foundation/options.h"
#include "simlink/sim_events.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_link_state.h"
#include "simlink/sim_queues.h"
#include "aircraft/dbase.h"
#include "aircraft/livery_matching.h"
#include "airports/airport_state.h"
#include "support/dbase_builder.h"
#include "support/livery_tables_builder.h"
#include "traffic/placement.h"
#include "traffic/sim_event_drain.h"
#include "records/traffic_filter.h"
#include "traffic/traffic_queue.h"
#include "traffic/traffic_step.h"

inline TrafficRecord makeRecord(std::uint32_t hexid, double timestamp, double gs = 250.0, double altitude = 5000.0,
                                const std::string& callsign = "DLH4AB", const std::string& type = "A320") {
    TrafficRecord r;
    r.hexid = hexid;
    r.timestamp = timestamp;
    r.callsign = callsign;
    r.type = type;
    r.reg = "D-AIBL";
    r.waypoint.lat = 50.1;
    r.waypoint.lon = 8.6;
    r.waypoint.altitude = altitude;
    r.waypoint.airborne = altitude > 0;
    r.waypoint.groundSpeed = gs;
    r.waypoint.track = 90.0;
    r.waypoint.dueTick = 3000;  // as the feed stamps a record: due 30 s after it arrived
    return r;
}

class TrafficTest : public ::testing::Test {
public:
    void SetUp() override {
        clearAll();
        gf_loadDbaseForTest(gf_standardDbase());
    }
    void TearDown() override {
        clearAll();
        gf_clearDbase();
    }

    static void clearAll() {
        gf_resetTraffic();
        buildFixtureLiveries();
        gf_resetAirportState();
        g_staticParkingActive = false;
        g_newLiveToCompare.clear();
        {
            std::lock_guard lock(g_simConnectMutex);
            g_simCreateQueue.clear();
            g_simRemoveQueue.clear();
            g_clientEventQueue.clear();
            g_positionBack->clear();
            g_positionFront->clear();
        }
        g_tickCounter = 0;
        g_simConnectFailed = true;
        g_userOnGround = false;
        g_userAircraft = {};
        g_userAircraft.lat = 49.0;
        g_userAircraft.lon = 8.0;
        g_userAircraft.altitude = 30000.0;
        g_userAircraft.altitudeAboveGround = 30000.0;
        MAX_LIVE.value = MAX_LIVE.defaultValue;
        BLOCK_CALLSIGN.setValue("");
        LIGHT_AIRCRAFT.value = true;
        HIGH_PERF_AIRCRAFT.value = true;
        HELICOPTERS.value = true;
        COLLISION_USER_AIR.value = true;
        COLLISION_USER_GND.value = true;
        LOG.value = false;
    }

    // The installed liveries, of a large and a heavy type (so that no light
    // type stands in for an unknown type): DLH A320, a generic A320, GEC B744.
    static void buildFixtureLiveries() {
        const auto large = g_largeModels, heavy = g_heavyModels;
        g_largeModels.insert("A320");
        g_heavyModels.insert("B744");
        gf_buildLiveryTablesForTest({{gf_livery("DLH", "A320", "Demo A320 DLH"), gf_livery("ZZZ", "A320", "Demo A320 ZZZ"),
                                      gf_livery("GEC", "B744", "Demo 747 GEC")}});
        g_largeModels = large;
        g_heavyModels = heavy;
    }

    // A live aircraft built from a record as the feed intake builds it.
    static LiveAircraft& addLive(TrafficRecord record) {
        lf_createLive(record);
        return g_liveAircraft.back();
    }

    static std::vector<ClientEvent> takeClientEvents() {
        std::lock_guard lock(g_simConnectMutex);
        std::vector<ClientEvent> events;
        events.swap(g_clientEventQueue);
        return events;
    }
};
