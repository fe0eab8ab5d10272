// The removal and collision rules with a full airport: 300 live aircraft
// taxiing among 200 static parked ones, none close enough to be removed, so
// every round does its whole work. The once-a-second round (the user checks,
// live against static, one new-live comparison) with the user on the ground
// and in the air, and the 61-second round of static copies.
#include <benchmark/benchmark.h>

#include <string>

#include "aircraft/dbase.h"
#include "foundation/geometry.h"
#include "foundation/options.h"
#include "simlink/sim_link_state.h"
#include "traffic/collision_rules.h"
#include "traffic/placement.h"
#include "traffic/removal_rules.h"
#include "traffic/traffic_step.h"

namespace {

constexpr int kLive = 300;
constexpr int kParked = 200;

// Stands 60 m apart in rows 100 m apart over the apron; the live aircraft
// taxi between the rows, 50 m from every stand.
void lf_fill() {
    gf_resetTraffic();
    g_maxHalfWingspan = 0.01;
    g_liveAircraft.reserve(512);
    g_parkedAircraft.reserve(256);
    const double rowLat = 100.0 / 1852.0 / 60.0;                    // degrees between rows
    const double colLon = 60.0 / 1852.0 / (60.0 * 0.64278760968);  // 60 m at 50 degrees
    for (int i = 0; i < kParked; ++i) {
        ParkedAircraft& p = g_parkedAircraft.emplace_back();
        p.hexid = static_cast<std::uint32_t>(i + 1);
        p.callsign = "S" + std::to_string(i) + "*";
        p.cs = "S" + std::to_string(i);
        p.reg = "D-S" + std::to_string(i);
        p.type = "A320";
        p.halfSpan = 0.0097;
        p.simStatus = inSim;
        p.objectId = static_cast<std::uint32_t>(5000 + i);
        p.standId = static_cast<std::uint32_t>(i + 1);
        p.standLat = 50.0 + (i / 20) * rowLat;
        p.standLon = 8.5 + (i % 20) * colLon;
    }
    for (int i = 0; i < kLive; ++i) {
        LiveAircraft& a = g_liveAircraft.emplace_back();
        a.hexid = static_cast<std::uint32_t>(20000 + i);
        a.callsign = a.cs = "DLH" + std::to_string(i);
        a.reg = "D-AI" + std::to_string(i);
        a.type = "A320";
        a.halfSpan = 0.0097;
        a.simStatus = inSim;
        a.objectId = static_cast<std::uint32_t>(100 + i);
        a.state = taxi;
        a.onGround = true;
        a.coupledSearched = true;
        a.position.lat = 50.0 + (i % 10) * rowLat + rowLat / 2;
        a.position.lon = 8.5 + (i / 10) * colLon * 0.6;
    }
    g_userAircraft = {};
    g_userAircraft.lat = 49.9;
    g_userAircraft.lon = 8.5;
    g_userAircraft.altitude = 5000.0;
    g_userAircraft.altitudeAboveGround = 4600.0;
    COLLISION_LIVE_PARKED_GND.value = true;
}

// The aircraft and the user move a little, as they do between two seconds.
void lf_move(int round) {
    const double step = (round % 2 == 0 ? 1 : -1) * 1e-8;
    for (LiveAircraft& a : g_liveAircraft) a.position.lon += step;
    g_userAircraft.lon += step;
}

void lf_oneSecond(benchmark::State& state, bool userOnGround) {
    lf_fill();
    int round = 0;
    for (auto _ : state) {
        lf_move(round++);
        g_newLiveToCompare.push_back(20000 + static_cast<std::uint32_t>(round % kLive));
        if (userOnGround)
            gf_avoidCollisionUserGnd();
        else
            gf_avoidUserAirCollisions();
        gf_avoidLiveParkedCollisions();
        gf_compareNewLiveWithStatics(WeekTime{1, 20});
    }
    if (!g_removalQueue.empty()) state.SkipWithError("a round removed an aircraft");
    // Time per live aircraft and round.
    state.counters["per_live"] = benchmark::Counter(static_cast<double>(state.iterations()) * kLive,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    gf_resetTraffic();
}

void BM_SecondRoundUserOnGround(benchmark::State& state) { lf_oneSecond(state, true); }
void BM_SecondRoundUserAirborne(benchmark::State& state) { lf_oneSecond(state, false); }

void BM_ParkedDuplicateRound(benchmark::State& state) {
    lf_fill();
    for (auto _ : state) gf_removeParkedDuplicates();
    if (!g_removalQueue.empty()) state.SkipWithError("the round removed an aircraft");
    gf_resetTraffic();
}

BENCHMARK(BM_SecondRoundUserOnGround)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SecondRoundUserAirborne)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParkedDuplicateRound)->Unit(benchmark::kMicrosecond);

}  // namespace
