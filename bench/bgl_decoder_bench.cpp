// The BGL airport decoder on written files, warm, hand-over collecting only:
// - a real-sized airport file (about 70 KB: one airport of 70 stands, its name
//   and helipads, and the taxiways, aprons and other subrecords a real file
//   holds, stepped over by their sizes), decoded from memory and loaded from
//   the file;
// - a plain file of 320 KB (one subsection of one airport and many other
//   records) against a crafted file of the same size whose 10,000 subsection
//   entries all name one record area: the crafted one is meant to take about
//   the time of the plain one, since each record area is read once.
// Measured with the release build (bench/): compare the rows of one run.
#include "airports/bgl_decoder.h"
#include "airports/scan_report.h"
#include "foundation/workers.h"
#include "support/bgl_writer.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <mutex>
#include <random>

namespace fs = std::filesystem;

namespace {

bglw::Airport lf_realSizedAirport()
{
    bglw::Airport a;
    a.icao = "LSZH";
    a.subrecords.push_back(bglw::nameSubrecord("Zurich Kloten"));
    for (int i = 0; i < 3; ++i) a.subrecords.push_back(bglw::helipadSubrecord({47.46 + i * 1e-3, 8.55, 20.0f, 90.0f}));
    for (int i = 0; i < 64; ++i) a.subrecords.push_back(bglw::rawSubrecord(static_cast<std::uint16_t>(0x1A + i % 8), 1000));
    std::vector<bglw::ParkingItem> items;
    for (int s = 1; s <= 70; ++s) items.push_back({10, 8, s, 20.0f, 90.0f, 47.45 + s * 1e-4, 8.56, s % 3});
    a.subrecords.push_back(bglw::parkingSubrecord(items, false));
    return a;
}

// One airport and other records of 64 bytes up to `bytes` in all.
bglw::Subsection lf_filledSubsection(std::size_t bytes)
{
    bglw::Subsection sub;
    sub.records.push_back(bglw::Record{lf_realSizedAirport(), 0, 0, {}});
    std::size_t size = 70 * 1024;
    while (size < bytes) {
        sub.records.push_back(bglw::Record{{}, 0x22, 58, {}});
        size += 64;
    }
    return sub;
}

const BglWords& lf_realSized()
{
    static const BglWords words(bglw::build(bglw::airportsFile({lf_realSizedAirport()})));
    return words;
}

const BglWords& lf_plain320k()
{
    static const BglWords words = [] {
        bglw::File f = bglw::airportsFile({});
        f.sections[0].subsections[0] = lf_filledSubsection(320 * 1024);
        return BglWords(bglw::build(f));
    }();
    return words;
}

const BglWords& lf_overlap320k()
{
    static const BglWords words = [] {
        bglw::File f = bglw::airportsFile({});
        f.sections[0].subsections[0] = lf_filledSubsection(160 * 1024);
        for (int i = 0; i < 10000; ++i) f.sections[0].subsections.push_back(bglw::recordsOf(0));
        return BglWords(bglw::build(f));
    }();
    return words;
}

void lf_clearReport()
{
    const std::lock_guard<std::mutex> lock(g_scanReportMutex);
    g_scanReportLines.clear();
}

void lf_decode(benchmark::State& state, const BglWords& words)
{
    std::size_t stands = 0;
    for (auto _ : state) {
        lf_decodeBglAirports(words, "bench.bgl", [&](AirportFile& a) { stands += a.stands.size(); });
        lf_clearReport();
    }
    benchmark::DoNotOptimize(stands);
    state.counters["file_kb"] = static_cast<double>(words.byteSize()) / 1024.0;
    state.counters["stands"] = static_cast<double>(stands) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * words.byteSize()));
}

void BM_DecodeRealSizedAirport(benchmark::State& state) { lf_decode(state, lf_realSized()); }
BENCHMARK(BM_DecodeRealSizedAirport)->Unit(benchmark::kMicrosecond);

void BM_LoadAndDecodeRealSizedAirport(benchmark::State& state)
{
    const fs::path file = fs::temp_directory_path() / ("vntr_bgl_bench_" + std::to_string(std::random_device{}()) + ".bgl");
    bglw::write(file, bglw::airportsFile({lf_realSizedAirport()}));
    std::size_t stands = 0;
    for (auto _ : state) {
        ++g_runningWorkers;  // the task counts itself done
        lf_toParkingPositions(file, [&](AirportFile& a) { stands += a.stands.size(); });
    }
    benchmark::DoNotOptimize(stands);
    std::error_code ec;
    fs::remove(file, ec);
}
BENCHMARK(BM_LoadAndDecodeRealSizedAirport)->Unit(benchmark::kMicrosecond);

void BM_DecodePlain320k(benchmark::State& state) { lf_decode(state, lf_plain320k()); }
BENCHMARK(BM_DecodePlain320k)->Unit(benchmark::kMicrosecond);

void BM_DecodeOverlapping320k(benchmark::State& state) { lf_decode(state, lf_overlap320k()); }
BENCHMARK(BM_DecodeOverlapping320k)->Unit(benchmark::kMicrosecond);

} // namespace
