#pragma once
// The tables of the removal and collision rules around each test: live and
// static parked aircraft built where a case needs them, stands built in the
// test, the window's limits and the options the rules read at their defaults,
// and the log open so that the rules' lines can be read back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "aircraft/dbase.h"
#include "airports/airport_file.h"
#include "airports/park_airports.h"
#include "foundation/geometry.h"
#include "foundation/options.h"
#include "support/log_capture.h"
#include "traffic/collision_rules.h"
#include "traffic/motion_internal.h"
#include "traffic/removal_rules.h"
#include "traffic_fixture.h"
#include "status/main_window.h"

inline constexpr double kFt = 6076.11549;  // feet per nautical mile

// The point `nm` nautical miles from `from` along the bearing (degrees), as the
// rules measure distances.
inline LatLon pointAt(LatLon from, double bearingDeg, double nm) {
    const double r = nm / 3437.7468;
    const double phi = from.lat * kDegToRad;
    const double lambda = from.lon * kDegToRad;
    const double theta = bearingDeg * kDegToRad;
    const double phi2 = std::asin(std::sin(phi) * std::cos(r) + std::cos(phi) * std::sin(r) * std::cos(theta));
    const double lambda2 = lambda + std::atan2(std::sin(theta) * std::sin(r) * std::cos(phi),
                                               std::cos(r) - std::sin(phi) * std::sin(phi2));
    return {phi2 * kRadToDeg, lambda2 * kRadToDeg};
}

class RemovalTest : public TrafficTest {
public:
    static constexpr LatLon kHere{50.0, 8.0};

    void SetUp() override {
        TrafficTest::SetUp();
        reset();
    }
    void TearDown() override {
        reset();
        TrafficTest::TearDown();
    }
    static void reset() {
        g_liveAircraft.reserve(512);
        g_parkedAircraft.reserve(256);
        g_stands.clear();
        g_activeReservedStand.clear();
        g_liveStayers.clear();
        g_mainWindow.maxPark = 0;
        g_mainWindow.averageParkedLive = -1.0f;
        g_halfWingspans.clear();
        g_halfWingspans["A320"] = 0.0097;  // about 18 m
        g_halfWingspans["B744"] = 0.0173;
        g_maxHalfWingspan = 0.01;
        INITIAL_LOAD_ONLY.value = false;
        COLLISION_LIVE_PARKED_GND.value = true;
        LOG.value = true;
        gf_setSystemClock(nullptr);
    }

    // A live aircraft in the simulator (object id = its id), on the ground at
    // kHere unless moved.
    static LiveAircraft& makeLive(std::uint32_t hexid, const std::string& callsign, std::uint32_t state = taxi,
                              std::uint32_t status = inSim) {
        LiveAircraft& a = g_liveAircraft.emplace_back();
        a.hexid = hexid;
        a.callsign = a.cs = callsign;
        a.reg = "D-L" + std::to_string(hexid);
        a.type = "A320";
        a.airl = "DLH";
        a.category = 2;
        a.halfSpan = 0.01;
        a.simStatus = status;
        a.objectId = status == inSim || status == removing ? hexid : 0;
        a.state = state;
        a.onGround = true;
        a.position.lat = kHere.lat;
        a.position.lon = kHere.lon;
        Waypoint here;
        here.lat = kHere.lat;
        here.lon = kHere.lon;
        a.path.push_back(here);
        return a;
    }
    static LiveAircraft& makeLiveAt(std::uint32_t hexid, const std::string& callsign, LatLon at) {
        LiveAircraft& a = makeLive(hexid, callsign);
        a.position.lat = at.lat;
        a.position.lon = at.lon;
        return a;
    }
    // A static parked aircraft in the simulator at kHere.
    static ParkedAircraft& makeStatic(std::uint32_t hexid, const std::string& callsign, std::uint32_t standId = 0,
                                  std::uint32_t status = inSim) {
        ParkedAircraft& p = g_parkedAircraft.emplace_back();
        p.hexid = hexid;
        p.callsign = callsign;
        p.reg = "D-P" + std::to_string(hexid);
        p.type = "A320";
        p.halfSpan = 0.01;
        p.standId = standId;
        p.simStatus = status;
        p.objectId = status == inSim || status == removing ? 20000 + hexid : 0;
        p.standLat = kHere.lat;
        p.standLon = kHere.lon;
        return p;
    }
    // A stand of g_stands (numbered in order) at a place.
    static Stand& makeStand(const std::string& name, LatLon at, std::vector<std::int32_t> adjacent = {}) {
        Stand& s = g_stands.emplace_back(name, std::vector<StandOption>{}, StandPlace{at.lat, at.lon, 0.0}, 40.0, false,
                                         false, false);
        s.number = static_cast<std::int32_t>(g_stands.size());
        s.adjacent = std::move(adjacent);
        return s;
    }
    // Steady-clock stamp (100 ns) of `minutes` minutes and 30 seconds ago.
    static std::int64_t minutesAgo(std::int64_t minutes) {
        return motion::steadyNow100ns() - (minutes * 60 + 30) * 10'000'000LL;
    }

    static LiveAircraft* liveById(std::uint32_t hexid) {
        for (LiveAircraft& a : g_liveAircraft)
            if (a.hexid == hexid) return &a;
        return nullptr;
    }
    static ParkedAircraft* parkedById(std::uint32_t hexid) {
        for (ParkedAircraft& p : g_parkedAircraft)
            if (p.hexid == hexid) return &p;
        return nullptr;
    }
    static bool removed(std::uint32_t hexid) {
        if (const LiveAircraft* a = liveById(hexid)) return a->simStatus == removing;
        if (const ParkedAircraft* p = parkedById(hexid)) return p->simStatus == removing;
        return false;
    }
    static int removedCount() {
        int n = 0;
        for (const LiveAircraft& a : g_liveAircraft) n += a.simStatus == removing;
        for (const ParkedAircraft& p : g_parkedAircraft) n += p.simStatus == removing;
        return n;
    }

    LogCapture log;
};
