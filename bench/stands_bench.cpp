// Stands for live traffic at full size: 500 stands with 20 uses each; the
// choice of a stand, the free stand at a position, one real learning step,
// the cached user stand, and reading a park airport list of 3,000 lines.
#include "airports/park_airports.h"
#include "airports/stand_choice.h"
#include "airports/stand_learning.h"
#include "airports/world_airports.h"
#include "simlink/sim_link_state.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

// Four of the five benchmarks here share one global table of 500 stands: the first to run builds
// and publishes it, later ones find it full and reuse it. What a benchmark changes in a stand
// therefore stays for those after it. The list benchmark leaves the stands alone; it replaces
// g_airports and reads a file it has written to a temporary folder.
constexpr double kLat = 50.03;
constexpr double kLon = 8.55;

void lf_stands()
{
    if (g_stands.size() == 500) return;
    gf_clearStands();
    for (int i = 0; i < 500; ++i) {
        std::vector<StandOption> uses;
        for (int k = 0; k < 20; ++k) {
            StandOption use;
            use.reg = fmt::format("D-A{:03}", (i + k) % 300);
            use.airl = k % 2 ? "DLH" : "AUA";
            use.type = "A320";
            use.cs = fmt::format("DLH{}", k);
            use.day = 1 + k % 7;
            use.seq = k + 1;
            // One half hour per use, moving on by one from use to use and wrapping at 48: stand i
            // = 40 with use k = 10 gives 50 % 48 = 2.
            use.hh.set(static_cast<std::size_t>((i + k) % 48));
            uses.push_back(use);
        }
        // The stands form a grid of 20 rows by 25 columns: i = 262 lies in row 10, column 12. The
        // number after the place cycles through 15, 23, 31, 39 and 47.
        g_stands.emplace_back("P" + std::to_string(i), std::move(uses),
                              StandPlace{kLat + (i / 25) * 6e-4, kLon + (i % 25) * 9e-4, 0.0}, 15.0 + i % 5 * 8.0,
                              i % 20 == 0, i % 7 == 0, false);
        // Numbers start at 1, so stand 250 is g_stands[249]; BM_AddRealOption relies on this.
        g_stands.back().number = i + 1;
    }
    gf_publishStandSnapshot();
}

AircraftData lf_aircraft()
{
    AircraftData ac;
    // 18 m in nautical miles, about 0.0097.
    ac.halfSpan = 18.0 / 1852.0;
    ac.category = 2;
    ac.airl = "DLH";
    ac.type = "A320";
    ac.callsign = "DLH12";
    return ac;
}

void BM_ChooseStand(benchmark::State& state)
{
    lf_stands();
    g_parkAirport = Airport{"EDDF", "FRA", kLat, kLon, 364};
    const AircraftData ac = lf_aircraft();
    int slot = 0;
    for (auto _ : state) benchmark::DoNotOptimize(gf_chooseStand({3, slot++ % 48}, ac, true));
}
BENCHMARK(BM_ChooseStand)->Unit(benchmark::kMicrosecond);

void BM_FindFreeStand(benchmark::State& state)
{
    lf_stands();
    const AircraftData ac = lf_aircraft();
    // Exactly the place of row 10, column 12, which is index 10 * 25 + 12 = 262, so the search
    // starts on top of a stand.
    const LatLon position{kLat + 10 * 6e-4, kLon + 12 * 9e-4};
    for (auto _ : state) benchmark::DoNotOptimize(gf_findFreeStand(position, ac, kPlacementStandNm, true));
}
BENCHMARK(BM_FindFreeStand)->Unit(benchmark::kMicrosecond);

void BM_AddRealOption(benchmark::State& state)
{
    lf_stands();
    LiveAircraft ac;
    ac.hexid = 0x3c0000;
    ac.callsign = "DLH12";
    ac.reg = "D-AXXX";
    ac.airl = "DLH";
    ac.type = "A320";
    int slot = 0;
    for (auto _ : state) {
        // placement then leaving three half hours later, on a stand of its own day
        const WeekTime t{1 + slot / 48 % 7, slot % 45};
        // The slot stays at 44 or below, so leaving three later is at most 47 and never crosses
        // midnight. Iteration 100 gives day 3, placed in slot 10 and left in slot 13.
        benchmark::DoNotOptimize(gf_addRealOption(250, ac, false, t, false));
        benchmark::DoNotOptimize(gf_addRealOption(250, ac, true, {t.day, t.slot + 3}, true));
        ++slot;
        // Cut back to the first 20 options once there are more than 40; otherwise a list growing
        // with the iterations would make later rounds dearer.
        if (g_stands[249].options.size() > 40) g_stands[249].options.resize(20);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_AddRealOption)->Unit(benchmark::kMicrosecond);

void BM_CachedNearestStandName(benchmark::State& state)
{
    lf_stands();
    g_userOnGround = true;
    const LatLon position{kLat + 4 * 6e-4, kLon + 3 * 9e-4};
    // Asked once before the timing, so that the loop measures repeated questions for the same
    // position.
    gf_nearestStandName(position);
    for (auto _ : state) benchmark::DoNotOptimize(gf_nearestStandName(position));
}
BENCHMARK(BM_CachedNearestStandName)->Unit(benchmark::kNanosecond);

void BM_ReadParkAirportList(benchmark::State& state)
{
    const fs::path folder = fs::temp_directory_path() / ("vntr_stands_bench_" + std::to_string(std::random_device{}()));
    fs::create_directories(folder / "airports" / "my_thirdparty");
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    g_airports.clear();
    std::ofstream list("airports/my_park_airports.txt");
    for (int i = 0; i < 3000; ++i) {
        // The index in base 26 as three letters, then a fixed X: 700 becomes BAYX. No code
        // repeats, as 3000 is below 26 * 26 * 26.
        const std::string code = fmt::format("{}{}{}{}", char('A' + i / 676 % 26), char('A' + i / 26 % 26),
                                             char('A' + i % 26), 'X');
        g_airports.push_back({code, "", 50.0, 8.0, 0.0});
        list << code << (i % 3 == 0 ? ",A12\n" : "\n");
    }
    // Closed before the reading, so that the buffered end of the list is in the file.
    list.close();
    std::sort(g_airports.begin(), g_airports.end(), [](const Airport& a, const Airport& b) { return a.code < b.code; });
    for (auto _ : state) benchmark::DoNotOptimize(lf_readMyParkAirports());
    fs::current_path(previous);
    fs::remove_all(folder);
}
BENCHMARK(BM_ReadParkAirportList)->Unit(benchmark::kMillisecond);

} // namespace
