// The livery tables and the matching at the size of a large collection:
// 32,000 liveries (4,000 pairs of 300 airlines and 20 types, 8 titles each).
//   BM_BuildTables: "LiveriesScanned.xml" read and every table built from it
//     (without the downloads of the registration merge); goal <= 100 ms.
//   BM_MatchCold: gf_matchLivery of 10,000 aircraft of those airlines and
//     types and of airlines without liveries; goal <= 2 us per match.
//   BM_MatchWarm: the title of an aircraft whose id is in the title cache;
//     goal <= 0.2 us per lookup.
#include "aircraft/dbase.h"
#include "aircraft/liveries_file.h"
#include "aircraft/livery_data.h"
#include "aircraft/livery_matching.h"
#include "aircraft/livery_tables.h"
#include "aircraft/regcode_merge.h"
#include "aircraft/similar_models.h"
#include "foundation/options.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kAirlines = 300;
constexpr int kTypes = 20;
constexpr int kTitles = 8;

std::string lf_airline(int i) { return fmt::format("A{:02}", i % 100) + static_cast<char>('A' + i / 100); }
std::string lf_type(int i) { return fmt::format("T{:03}", i); }

struct Collection {
    fs::path folder = fs::temp_directory_path() / "vntr_matching_bench";
    fs::path previous = fs::current_path();

    Collection()
    {
        fs::create_directories(folder / "output");
        fs::current_path(folder);
        g_largeModels.clear();
        for (int t = 0; t < kTypes; ++t) {
            g_knownModels.insert(lf_type(t));
            if (t % 2 == 0) g_largeModels.insert(lf_type(t));  // half large, half light
        }
        for (int t = 0; t + 1 < kTypes; t += 2) g_similarModels.push_back({lf_type(t), lf_type(t + 1)});
        g_liveries.clear();
        for (int a = 0; a < kAirlines; ++a) {
            for (int t = 0; t < kTypes; ++t) {
                // Each airline has half the types, so that the similar types are searched.
                if ((a + t) % 2 != 0 && a % 3 != 0) continue;
                for (int k = 0; k < kTitles; ++k)
                    g_liveries.emplace_back(lf_airline(a), lf_type(t), fmt::format("{} {} livery {}", lf_airline(a),
                                                                                   lf_type(t), k),
                                            k == 0 ? fmt::format("R-{}{}", a, t) : "", 1, k == 7);
            }
        }
        g_liveries.sort(lf_liveryLess);
        lf_writeLiveriesScanned();
        g_liveries.clear();
    }
    ~Collection()
    {
        gf_clearLiveryTables();
        fs::current_path(previous);
        fs::remove_all(folder);
    }
    static void build()
    {
        gf_clearLiveryTables();
        lf_readLiveriesScanned();
        lf_buildAirlineLiveries();
        lf_buildAirlineModelLiveries();
        lf_collectInlineRegcodes(lf_findLiveryTitle);
        gf_indexSpecialLiveries();
        lf_buildModelLiveries();
        gf_buildSimilarModelTables();
        g_liveries.clear();
    }
};

Collection& lf_collection()
{
    static Collection collection;
    return collection;
}

std::vector<LiveAircraft> lf_aircraft()
{
    std::vector<LiveAircraft> aircraft(10000);
    for (std::size_t i = 0; i < aircraft.size(); ++i) {
        LiveAircraft& a = aircraft[i];
        const int n = static_cast<int>(i);
        a.airl = lf_airline(n % (kAirlines + 50));  // some airlines have no liveries
        a.type = lf_type(n % kTypes);
        a.reg = n % 7 == 0 ? fmt::format("R-{}{}", n % kAirlines, n % kTypes) : fmt::format("X{}", n);
        a.category = (n % kTypes) % 2 == 0 ? 2 : 0;
        a.cargo = n % 11 == 0;
        a.hexid = static_cast<std::uint32_t>(20000 + n);
    }
    return aircraft;
}

void BM_BuildTables(benchmark::State& state)
{
    lf_collection();
    for (auto _ : state) {
        Collection::build();
        benchmark::DoNotOptimize(g_paxModelLiveries.size());
    }
}
BENCHMARK(BM_BuildTables)->Unit(benchmark::kMillisecond);

void BM_MatchCold(benchmark::State& state)
{
    lf_collection();
    Collection::build();
    LOG.value = false;
    RANDOM.value = state.range(0) != 0;
    MATCHING_DEPTH.value = 4;
    const std::vector<LiveAircraft> aircraft = lf_aircraft();
    std::size_t i = 0, matched = 0;
    for (auto _ : state) {
        LiveAircraft a = aircraft[i++ % aircraft.size()];
        gf_matchLivery(a);
        matched += a.title.empty() ? 0 : 1;
        benchmark::DoNotOptimize(a.title);
    }
    state.counters["matched"] = benchmark::Counter(static_cast<double>(matched) / static_cast<double>(i));
}
BENCHMARK(BM_MatchCold)->Arg(0)->Arg(1);

void BM_MatchWarm(benchmark::State& state)
{
    lf_collection();
    Collection::build();
    LOG.value = false;
    std::vector<LiveAircraft> aircraft = lf_aircraft();
    g_titleCache.clear();
    for (LiveAircraft& a : aircraft) a.lookUpTitle();
    std::erase_if(aircraft, [](const LiveAircraft& a) { return a.title.empty(); });
    std::size_t i = 0;
    for (auto _ : state) {
        LiveAircraft& a = aircraft[i++ % aircraft.size()];
        a.title = {};
        benchmark::DoNotOptimize(a.lookUpTitle());
    }
}
BENCHMARK(BM_MatchWarm);

} // namespace
