// Airport data at full size: reading a world list of 44,000 airports, the
// nearest airport over it, loading a park airport of 500 stands with a
// learned file of 20,000 uses, and writing that airport's learned file
// against pugixml's own save of the same document.
#include "airports/airport_file.h"
#include "airports/park_airport_file.h"
#include "airports/world_airports.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

// A scratch folder made current, removed when the benchmarks end.
struct BenchFolder {
    // The random suffix keeps two runs started together out of each other's folder. The folder
    // becomes the current one because the benchmarks below use relative paths.
    BenchFolder() : path(fs::temp_directory_path() / ("vntr_airports_bench_" + std::to_string(std::random_device{}())))
    {
        fs::create_directories(path / "input");
        fs::create_directories(path / "airports" / "my_ORBX");
        fs::create_directories(path / "airports" / "learned" / "simaddon");
        fs::current_path(path);
    }
    ~BenchFolder()
    {
        std::error_code ec;
        // The folder is left before it is removed, since some platforms refuse to delete a current
        // directory. The error_code forms keep a failure from throwing out of the destructor.
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(path, ec);
    }
    fs::path path;
};

void lf_enterBenchFolder()
{
    // Made at the first call and kept until the program ends, so the benchmarks share one folder
    // whichever of them runs first.
    static const BenchFolder folder;
}

// Four letters in base 26, highest digit first: 27 gives "AABB". Values from 456976 (26 to the
// fourth) on would wrap round and repeat.
std::string lf_code(int i)
{
    std::string code(4, 'A');
    for (int k = 3; k >= 0; --k, i /= 26) code[static_cast<std::size_t>(k)] = static_cast<char>('A' + i % 26);
    return code;
}

void lf_writeWorldList(int airports)
{
    // The fixed seed gives the same positions in every run, so runs can be compared.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lat(-60.0, 70.0);
    std::uniform_real_distribution<double> lon(-180.0, 180.0);
    std::ofstream out("input/airports_p3d.xml");
    out << "<?xml version=\"1.0\"?>\n<airports>\n";
    // 7919 shares no factor with 456976, so the codes are distinct but not in sorted order: i = 1
    // gives "ALSP". The IATA code is the plain code without its first letter and repeats after
    // 17,576 airports.
    for (int i = 0; i < airports; ++i)
        out << fmt::format("\t<airport code=\"{}\" iata=\"{}\" lat=\"{:.6f}\" lon=\"{:.6f}\" alt=\"{}\" />\n",
                           lf_code(i * 7919 % 456976), lf_code(i).substr(1), lat(random), lon(random), i % 9000);
    out << "</airports>\n";
}

void BM_ReadWorldAirports(benchmark::State& state)
{
    lf_enterBenchFolder();
    lf_writeWorldList(44000);
    for (auto _ : state) {
        // List and flag are both reset, so each pass starts as if nothing had been loaded. Freeing
        // the previous list is part of the measured time.
        g_airports.clear();
        g_airportsLoaded = false;
        benchmark::DoNotOptimize(gf_readWorldAirports());
    }
    state.counters["airports"] = static_cast<double>(g_airports.size());
}
BENCHMARK(BM_ReadWorldAirports)->Unit(benchmark::kMillisecond);

void BM_ClosestAirport(benchmark::State& state)
{
    lf_enterBenchFolder();
    // The list may be left over from the benchmark above. With a filter this one can run alone,
    // and then it has to write and read the list itself.
    if (g_airports.size() < 44000) {
        lf_writeWorldList(44000);
        g_airports.clear();
        g_airportsLoaded = false;
        gf_readWorldAirports();
    }
    // A point about 1.1 km north of a listed airport. The index needs at least 1,235 airports in
    // the list.
    const LatLon position{g_airports[1234].lat + 0.01, g_airports[1234].lon};
    for (auto _ : state) benchmark::DoNotOptimize(gf_closestAirport(position));
}
BENCHMARK(BM_ClosestAirport)->Unit(benchmark::kMillisecond);

// 500 stands; with uses: 40 on each (20,000 in all).
AirportFile lf_bigAirport(bool withUses)
{
    AirportFile file;
    file.airportName = "Bench Airport";
    file.publisher = "simaddon";
    file.altitude = 364;
    for (int i = 0; i < 500; ++i) {
        std::vector<StandOption> uses;
        if (withUses)
            for (int k = 0; k < 40; ++k) {
                StandOption use;
                use.reg = fmt::format("D-A{:03}", k);
                use.airl = "DLH";
                use.type = "A320";
                use.cs = fmt::format("DLH{}", k);
                use.day = 1 + k % 7;
                // Each use gets its own sequence number from 1 to 40, and two neighbouring bits in
                // hh: k = 39 sets bits 39 and 40.
                use.seq = k + 1;
                use.hh.set(static_cast<std::size_t>(k % 48));
                use.hh.set(static_cast<std::size_t>((k + 1) % 48));
                uses.push_back(use);
            }
        // The stands lie about 11 m apart on a line going north. The vector is made anew for each
        // stand, so it can be moved from here.
        Stand stand("P" + std::to_string(i), std::move(uses), StandPlace{50.03 + i * 1e-4, 8.55, 1.0}, 25.0,
                    i % 10 == 0, false, false);
        // Set on ten of the 500 stands, and only in the variant with uses.
        stand.radiusChanged = withUses && i % 50 == 0;
        file.stands.push_back(std::move(stand));
    }
    return file;
}

void BM_ReadParkAirportWithLearnedFile(benchmark::State& state)
{
    lf_enterBenchFolder();
    // Both files hold the same 500 stands, and only the learned one has uses. Their names match
    // the code of g_parkAirport, and the learned folder is named like the publisher set in
    // lf_bigAirport.
    lf_bigAirport(false).write("airports/my_ORBX/EDDF.xml", AirportFile::generatedFile, false);
    lf_bigAirport(true).write("airports/learned/simaddon/EDDF.xml", AirportFile::learnedFile, false);
    g_parkAirport = Airport{"EDDF", "FRA", 50.03, 8.57, 364.0};
    std::size_t uses = 0;
    for (auto _ : state) {
        // Emptied in each pass, so the counters after the loop describe a single read and not the
        // sum of all passes.
        g_stands.clear();
        AirportFileInfo info;
        QualityFactors qf;
        benchmark::DoNotOptimize(gf_readApf("airports/my_ORBX/EDDF.xml", info, qf));
    }
    for (const Stand& s : g_stands) uses += s.options.size();
    state.counters["stands"] = static_cast<double>(g_stands.size());
    state.counters["uses"] = static_cast<double>(uses);
    // The globals are put back so that later benchmarks don't start with this airport.
    g_stands.clear();
    g_parkAirport = {};
}
BENCHMARK(BM_ReadParkAirportWithLearnedFile)->Unit(benchmark::kMillisecond);

void BM_WriteLearnedFile(benchmark::State& state)
{
    lf_enterBenchFolder();
    // Built once outside the loop, so creating the 20,000 uses isn't measured. Each pass writes to
    // the same file name.
    const AirportFile file = lf_bigAirport(true);
    for (auto _ : state) benchmark::DoNotOptimize(file.write("bench_learned.xml", AirportFile::learnedFile, false));
}
BENCHMARK(BM_WriteLearnedFile)->Unit(benchmark::kMillisecond);

// The floor for the writer: pugixml saving the same document in place.
void BM_PugixmlSaveOfTheSameDocument(benchmark::State& state)
{
    lf_enterBenchFolder();
    pugi::xml_document doc;
    // The document is complete before timing starts, so the loop measures only pugixml's
    // formatting and file output.
    lf_bigAirport(true).build(doc, AirportFile::learnedFile, false);
    for (auto _ : state) benchmark::DoNotOptimize(doc.save_file("bench_plain.xml"));
}
BENCHMARK(BM_PugixmlSaveOfTheSameDocument)->Unit(benchmark::kMillisecond);

} // namespace
