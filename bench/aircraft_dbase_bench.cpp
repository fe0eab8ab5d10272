// The data base at a realistic size (about 10,000 registrations, 2,000
// airlines, 500 types): reading "temp2.xml" into the tables (target under
// 50 ms) and one registration lookup through its spellings (target under 1 µs).
#include "aircraft/dbase.h"
#include "aircraft/dbase_queries.h"

#include "support/dbase_builder.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Writes n in base 26 with the lowest digit first, padded with the first letter: lf_code(27, 3,
// upper) gives "BBA". Codes stay distinct while n is below 26 to the power of width, so three
// letters are enough for 2,000 airlines and four for 10,000 registrations.
std::string lf_code(int n, int width, const char* letters)
{
    std::string code;
    for (int i = 0; i < width; ++i, n /= 26) code += letters[n % 26];
    return code;
}

DbaseTables lf_largeDbase()
{
    DbaseTables t = gf_standardDbase();
    const char* upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int i = 0; i < 500; ++i) {
        // The digit appended here makes the type four characters long, e.g. "BBA7" for i = 27.
        const std::string type = lf_code(i, 3, upper) + std::to_string(i % 10);
        t.known.push_back(type);
        (i % 3 == 0 ? t.large : i % 3 == 1 ? t.heavy : t.buzjet).push_back(type);
        t.wingspans.push_back({type, std::to_string(20 + i % 60)});
    }
    for (int i = 0; i < 2000; ++i) t.icaoAirlines.push_back(lf_code(i, 3, upper));
    // Airlines and types repeat with periods 2,000 and 500. The loops above have already added
    // that many, so both indexes stay in range.
    for (int i = 0; i < 10000; ++i)
        t.registrations.push_back({"D-" + lf_code(i, 4, upper), t.icaoAirlines[static_cast<std::size_t>(i % 2000)],
                                   t.known[static_cast<std::size_t>(i % 500)], "", i % 7 == 0 ? "true" : "", false});
    return t;
}

void BM_ReadDbase(benchmark::State& state)
{
    const fs::path folder = fs::temp_directory_path() / "vntr_bench_dbase";
    fs::create_directories(folder);
    const fs::path file = folder / "temp2.xml";
    const std::string xml = gf_dbaseXml(lf_largeDbase());
    for (auto _ : state) {
        // Writing the file is kept out of the measured time, which leaves only the reading.
        state.PauseTiming();
        gf_writeFile(file, xml);
        state.ResumeTiming();
        benchmark::DoNotOptimize(gf_readDbaseFile(file));
    }
    // Taken before the tables are cleared, so it shows the size after the last read.
    state.counters["registrations"] = static_cast<double>(g_dbaseRegcodes.size());
    gf_clearDbase();
    fs::remove_all(folder);
}
BENCHMARK(BM_ReadDbase)->Unit(benchmark::kMillisecond);

void BM_RegistrationLookup(benchmark::State& state)
{
    const fs::path folder = fs::temp_directory_path() / "vntr_bench_lookup";
    fs::create_directories(folder);
    gf_writeFile(folder / "temp2.xml", gf_dbaseXml(lf_largeDbase()));
    gf_readDbaseFile(folder / "temp2.xml");
    fs::remove_all(folder);
    // Received without the dash: found through the second spelling.
    const std::vector<std::string> regs = {"DABCD", "DAXQZ", "N123AB", "DZZZZ"};
    std::size_t i = 0;
    // The counter runs on and the remainder picks the text, so the four lookups are averaged
    // together.
    for (auto _ : state) benchmark::DoNotOptimize(gf_regcodeAirline(regs[i++ % regs.size()]));
    gf_clearDbase();
}
BENCHMARK(BM_RegistrationLookup)->Unit(benchmark::kNanosecond);

} // namespace
