// The main loop's traffic step with a full sky: 300 live aircraft in the
// simulator and 200 static parked ones, the link counted as failed so that
// nothing leaves the process. Per tick and per live aircraft, standing and
// moving; per segment set-up; per feed record taken; the ground data of one
// range answer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <mutex>
#include <string>

#include "full_sky.h"
#include "foundation/geometry.h"
#include "foundation/options.h"
#include "simlink/sim_events.h"
#include "simlink/sim_link_state.h"
#include "simlink/sim_queues.h"
#include "traffic/placement.h"
#include "traffic/sim_event_drain.h"
#include "traffic/traffic_queue.h"
#include "traffic/traffic_step.h"

namespace {

constexpr int kLive = 300;
constexpr int kParked = 200;

TrafficRecord lf_record(std::uint32_t hexid, int i, double timestamp) {
    TrafficRecord r;
    r.hexid = hexid;
    r.timestamp = timestamp;
    r.callsign = "DLH" + std::to_string(i);
    r.type = "A320";
    r.reg = "D-AI" + std::to_string(i);
    r.waypoint.lat = 50.0 + (i % 30) * 0.01;
    r.waypoint.lon = 8.5 + (i / 30) * 0.01 + timestamp * 1e-5;
    r.waypoint.altitude = 5000.0 + i;
    r.waypoint.airborne = true;
    r.waypoint.groundSpeed = 250.0;
    r.waypoint.trueAirspeed = 250.0;
    r.waypoint.track = 90.0;
    r.waypoint.dueTick = g_tickCounter.load() + 3000;
    return r;
}

// 300 live aircraft as if created and paired, 200 parked ones.
void lf_fill() {
    gf_resetTraffic();
    g_simConnectFailed = true;
    g_tickCounter = 0;
    g_rangeNm = 40.0;
    g_userAircraft = {};
    g_userAircraft.lat = 50.1;
    g_userAircraft.lon = 8.6;
    g_userAircraft.altitude = 30000.0;
    gf_fillTheSky(
        kLive, kParked, [](int i) { return lf_record(static_cast<std::uint32_t>(20000 + i), i, 1000.0); },
        [](LiveAircraft& a) { a.path.front().dueTick = 1 << 30; });  // the aircraft fly their current segment
}

void BM_TrafficTickFullSky(benchmark::State& state) {
    lf_fill();
    for (auto _ : state) gf_trafficTick();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLive);
    state.counters["ns_per_live_aircraft"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kLive,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    gf_resetTraffic();
}
BENCHMARK(BM_TrafficTickFullSky)->Unit(benchmark::kMicrosecond);

// One range answer's worth of ground data: an event for every live aircraft,
// each finding its aircraft by object id.
void BM_GroundDataOfAFullSky(benchmark::State& state) {
    lf_fill();
    for (auto _ : state) {
        {
            std::lock_guard lock(g_simEventMutex);
            for (int i = 0; i < kLive; ++i)
                g_simEvents.push_back(SimEvent{static_cast<std::uint32_t>(100 + i), 0, 0, kSimEventGroundData,
                                               364.0, 3000.0});
        }
        gf_drainSimEvents();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLive);
    gf_resetTraffic();
}
BENCHMARK(BM_GroundDataOfAFullSky)->Unit(benchmark::kMicrosecond);

// The same sky moving: each live aircraft flies a reported path of 100
// points 8 s apart, so that every tick moves all of them and a segment is set
// up now and then.
void lf_givePaths() {
    for (LiveAircraft& a : g_liveAircraft) gf_flyEastbound(a, 250.0, g_tickCounter.load() + 1);
}

void BM_TrafficTickMovingSky(benchmark::State& state) {
    lf_fill();
    lf_givePaths();
    int ticks = 0;
    for (auto _ : state) {
        gf_trafficTick();
        if (++ticks == 70000) {
            state.PauseTiming();
            lf_givePaths();
            ticks = 0;
            state.ResumeTiming();
        }
    }
    state.counters["ns_per_moving_aircraft"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kLive,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    gf_resetTraffic();
}
BENCHMARK(BM_TrafficTickMovingSky)->Unit(benchmark::kMicrosecond);

// One segment set-up (the front point falls due) of an airborne aircraft.
void BM_SegmentSetUp(benchmark::State& state) {
    lf_fill();
    lf_givePaths();
    LiveAircraft& a = g_liveAircraft.front();
    for (auto _ : state) {
        if (a.path.size() < 3) {
            state.PauseTiming();
            lf_givePaths();
            state.ResumeTiming();
        }
        a.nextPosMain();
    }
    gf_resetTraffic();
}
BENCHMARK(BM_SegmentSetUp)->Unit(benchmark::kNanosecond);

// One feed record of a known aircraft, matched and added to its path.
void BM_RecordTaken(benchmark::State& state) {
    lf_fill();
    double timestamp = 1000.0;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (i % kLive == 0) timestamp += 5.0;
        TrafficRecord r = lf_record(static_cast<std::uint32_t>(20000 + i % kLive), i % kLive, timestamp);
        for (LiveAircraft& a : g_liveAircraft)
            if (a.path.size() > 100) a.path.resize(1);
        state.ResumeTiming();
        lf_takeTrafficRecord(r);
        ++i;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    gf_resetTraffic();
}
BENCHMARK(BM_RecordTaken)->Unit(benchmark::kNanosecond);

}  // namespace
