// Static parking at full size: 500 stands with 20 learned uses each and a fit
// of up to 47 half hours. The first calculation and a renewal each run within
// one main-loop tick (goal: 10 ms); preparing one static aircraft from the
// queue takes a few microseconds (goal: 10 us, the livery choice among three
// installed liveries included).
#include "airports/airport_file.h"
#include "airports/park_airport_file.h"
#include "parking/parking_renewal.h"
#include "airports/stand_choice.h"
#include "parking/static_parking.h"
#include "foundation/options.h"
#include "foundation/week_time.h"
#include "traffic/traffic_step.h"
#include "support/livery_tables_builder.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

namespace {

// The benchmarks time three steps of one chain: the calculation fills g_staticParkingQueue,
// gf_parkNextStatic turns its entries into parked aircraft, and a renewal then adjusts those. Each
// starts with lf_airport, which sets clock, options and liveries on every call but builds the
// stands only when the table does not hold 500.
constexpr std::int64_t kTuesday1000 = 1717372800 + 86400 + 20 * 1800 + 60;

void lf_airport()
{
    // The clock stands still, one day, 20 half hours and a minute past the base value, so every
    // run calculates for the same moment.
    gf_setSystemClock([] { return kTuesday1000; });
    MAX_FIT.value = 47;
    RANDOM.value = false;
    LOG.value = false;
    parking_percentage.value = 30;
    gf_buildLiveryTablesForTest({{gf_livery("DLH", "A320", "Demo A320 DLH"), gf_livery("AUA", "A321", "Demo A321 AUA"),
                                  gf_livery("ZZZ", "B738", "Demo B738")}});
    if (g_stands.size() == 500) return;
    gf_clearStands();
    for (int i = 0; i < 500; ++i) {
        std::vector<StandOption> uses;
        for (int k = 0; k < 20; ++k) {
            StandOption use;
            use.reg = fmt::format("D-A{:04}", i * 20 + k);
            use.airl = k % 2 ? "DLH" : "AUA";
            use.type = k % 3 ? "A320" : "A321";
            use.cs = fmt::format("{}{}", use.airl, i * 20 + k);
            // Offset by 20000 because the first callsigns use numbers 0 to 9999, so the two never
            // coincide. Every fourth use has no second callsign.
            use.cs2 = k % 4 ? fmt::format("{}{}", use.airl, 20000 + i * 20 + k) : "";
            use.day = 1 + k % 7;
            use.seq = k + 1;
            use.real = k % 5 ? 1 : 0;
            // Four half hours in a row, wrapping at midnight: i = 6 with k = 1 starts at 47 and
            // goes on with 0, 1 and 2.
            for (int s = 0; s < 4; ++s) use.hh.set(static_cast<std::size_t>((i * 7 + k * 5 + s) % 48));
            uses.push_back(use);
        }
        g_stands.emplace_back("P" + std::to_string(i), std::move(uses),
                              StandPlace{50.03 + (i / 25) * 6e-4, 8.55 + (i % 25) * 9e-4, 0.0}, 30.0, false, false,
                              false);
        g_stands.back().number = i + 1;
    }
    // Neighbours can be linked only when all stands are in the table, hence after the loop.
    lf_linkNeighbourStands();
    gf_publishStandSnapshot();
}

void BM_FirstCalculation(benchmark::State& state)
{
    lf_airport();
    for (auto _ : state) {
        lf_calculateStaticParking();
        benchmark::DoNotOptimize(g_staticParkingQueue.data());
    }
    state.counters["queued"] = static_cast<double>(g_staticParkingQueue.size());
}
BENCHMARK(BM_FirstCalculation)->Unit(benchmark::kMillisecond);

void BM_Renewal(benchmark::State& state)
{
    lf_airport();
    lf_calculateStaticParking();
    g_parkedAircraft.clear();
    while (!g_staticParkingQueue.empty()) gf_parkNextStatic();
    // Nothing here creates the aircraft in a simulator, so their status and object ids are set by
    // hand.
    for (ParkedAircraft& a : g_parkedAircraft) {
        a.simStatus = inSim;
        a.objectId = 100 + a.hexid;
    }
    const std::vector<ParkedAircraft> parked = g_parkedAircraft;
    for (auto _ : state) {
        state.PauseTiming();
        // Each renewal starts from the same parked aircraft and an empty removal queue, not from
        // what the previous one left; the copying is kept out of the measured time.
        g_parkedAircraft = parked;
        g_removalQueue.clear();
        state.ResumeTiming();
        gf_parkingAdjustments();
        benchmark::DoNotOptimize(g_removeList.data());
    }
    state.counters["parked"] = static_cast<double>(parked.size());
}
BENCHMARK(BM_Renewal)->Unit(benchmark::kMillisecond);

void BM_ParkNextStatic(benchmark::State& state)
{
    lf_airport();
    g_parkedAircraft.clear();
    g_parkedAircraft.reserve(256);
    int i = 0;
    for (auto _ : state) {
        // The first value runs through the stand numbers 1 to 500 and starts again: i = 499 gives
        // 500, i = 500 gives 1.
        g_staticParkingQueue.push_back({1 + i % 500, 3, {"DLH", "A320"}, "DLH100", "DLH101", "D-AIZA", i % 2 == 0});
        gf_parkNextStatic();
        // Takes back what the call added, so both lists keep their length however many iterations
        // run. Each pop_back needs a list that is not empty.
        g_parkedAircraft.pop_back();
        g_staticCreationQueue.pop_back();
        ++i;
    }
}
BENCHMARK(BM_ParkNextStatic)->Unit(benchmark::kMicrosecond);

} // namespace
