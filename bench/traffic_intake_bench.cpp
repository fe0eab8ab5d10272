// Traffic intake: processLine on one core beside the least any parser must do
// with the same lines (split into views, every numeric field read with
// std::from_chars), so that their ratio shows in one run; and the end-to-end
// rate from a loopback UDP sender through the Traffic Reader to queued
// records.
//
// The lines are the traffic lines of the demo recording, judged around its
// airport. One iteration of BM_ProcessLine and BM_MinimalParse is one pass
// over all of them ("items" are lines). "allocs_per_line" counts the heap
// allocations of processLine per line once the queue has its working size:
// those of the few refused lines' error texts, none for an accepted line.
//
// On a busy machine the instruction counts are the steadier measure. The
// command (one line):
//   valgrind --tool=callgrind '--toggle-collect=*lf_processAll*' '--toggle-collect=*lf_minimalParseAll*'
//     bench_traffic_intake --benchmark_filter='ProcessLine|MinimalParse' --benchmark_min_time=0.05
// and then
//   callgrind_annotate --tree=caller --inclusive=yes callgrind.out.<pid>
// gives each pass function's instructions and its number of calls (the passes
// counted; the first pass of BM_ProcessLine is not one of them).
//
// Instructions per line so counted (g++ 12, Release): the minimal parse 3,338;
// processLine 4,425 (0.75x) with refusals thrown and the record moved into
// the queue, 4,096 (0.81x) with refusals returned and the record built in its
// queue slot. Most of what is left beyond the numbers is copying the five
// texts into the slot (about 190), the type, category and callsign tests, and
// the queue lock (about 60).
#include <benchmark/benchmark.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/feed_format.h"
#include "foundation/options.h"
#include "frame/start_up.h"
#include "platform/sockets.h"
#include "records/traffic_filter.h"
#include "traffic/traffic_queue.h"
#include "traffic/traffic_reader.h"

// Allocations while counting is on, counted by the global operator new.
std::atomic<bool> g_countAllocations{false};
std::atomic<std::uint64_t> g_allocationCount{0};

void* operator new(std::size_t size)
{
    if (g_countAllocations.load(std::memory_order_relaxed)) g_allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// The example airliner of the feed's format, one of 500 aircraft.
std::string lf_line(int i) {
    std::vector<std::string> f(rtfeed::kFieldCount, "x");
    for (std::size_t k = 0; k < f.size(); ++k)
        if (const char* example = rtfeed::gf_exampleValue(k)) f[k] = example;
    f[rtfeed::kHexId] = std::to_string(4921773 + i % 500);
    f[rtfeed::kLatitude] = "50.1" + std::to_string(i % 10);
    f[rtfeed::kCallsign] = "DLH" + std::to_string(i % 500);
    std::string line;
    for (const std::string& field : f) line += (line.empty() ? "" : ",") + field;
    return line;
}

// The traffic lines of the demo recording ("<seconds> T <line>").
const std::vector<std::string>& lf_demoLines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        std::ifstream in(VNTR_BENCH_SOURCE_DIR "/demo/traffic/eddf_demo.rec");
        std::string row;
        while (std::getline(in, row)) {
            const std::size_t at = row.find(" T ");
            if (!row.empty() && row[0] != '#' && at != std::string::npos) out.push_back(row.substr(at + 3));
        }
        return out;
    }();
    return lines;
}

void lf_prepare(TrafficReader& reader) {
    reader.setReferencePosition({50.0379, 8.5622});
    reader.setParkElevation(364.0);
    g_rangeNm = 40.0;
    gf_setParkAirportFilter({"EDDF", "FRA", 50.0333, 8.5706, 364.0});
    gf_setAcceptTraffic(true);
    std::lock_guard<std::mutex> lock(g_trafficQueueMutex);
    g_trafficQueue.clear();
}

void lf_drainQueue() {
    std::lock_guard<std::mutex> lock(g_trafficQueueMutex);
    g_trafficQueue.clear();
}

// One pass of the reader over the lines (kept apart, so that a profiler can
// count it alone).
[[gnu::noinline]] void lf_processAll(TrafficReader& reader, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        reader.text = line;
        reader.processDatagram();
    }
}

// The least a parser must do with a line: its fields as views, and every
// numeric field read.
[[gnu::noinline]] double lf_minimalParseAll(const std::vector<std::string>& lines) {
    static constexpr int kNumbers[] = {2, 3, 4, 5, 7, 8, 14, 20, 23, 25};
    std::vector<std::string_view> fields;
    fields.reserve(64);
    double sum = 0.0;
    for (const std::string& line : lines) {
        const std::string_view text = line;
        fields.clear();
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = text.find(',', start);
            if (comma == std::string_view::npos) {
                fields.push_back(text.substr(start));
                break;
            }
            fields.push_back(text.substr(start, comma - start));
            start = comma + 1;
        }
        if (fields.size() < TrafficReader::kFieldCount) continue;
        std::uint32_t id = 0;
        std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), id);
        sum += id;
        for (int i : kNumbers) {
            double v = 0.0;
            std::from_chars(fields[static_cast<std::size_t>(i)].data(),
                            fields[static_cast<std::size_t>(i)].data() + fields[static_cast<std::size_t>(i)].size(), v);
            sum += v;
        }
    }
    return sum;
}

void BM_ProcessLine(benchmark::State& state) {
    TrafficReader reader;
    lf_prepare(reader);
    const std::vector<std::string>& lines = lf_demoLines();
    // A first pass, not counted, gives the queue its working size and logs
    // each kind of bad line once.
    for (const std::string& line : lines) {
        reader.text = line;
        reader.processDatagram();
    }
    lf_drainQueue();
    std::uint64_t counted = 0;
    for (auto _ : state) {
        g_allocationCount = 0;
        g_countAllocations = true;
        lf_processAll(reader, lines);
        g_countAllocations = false;
        counted += g_allocationCount.load();
        lf_drainQueue();
    }
    const auto passes = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
    state.counters["allocs_per_line"] = static_cast<double>(counted) / (passes * static_cast<double>(lines.size()));
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_ProcessLine);

void BM_MinimalParse(benchmark::State& state) {
    const std::vector<std::string>& lines = lf_demoLines();
    for (auto _ : state) benchmark::DoNotOptimize(lf_minimalParseAll(lines));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_MinimalParse);

// Datagrams sent in bursts of 200 (well below the socket buffer) and waited
// for until every one is queued.
void BM_DatagramsToRecords(benchmark::State& state) {
    g_realTrafficOnThisPc = true;
    TrafficReader reader;
    lf_prepare(reader);
    reader.setReferencePosition({50.0, 8.6});
    reader.openSocket();
    reader.bindPort(0);
    const sock::Address to{sock::kLoopback, reader.boundPort()};
    std::thread receiver([&] { reader.receiveLoop(); });
    sock::Handle sender = sock::openUdp();
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i) lines.push_back(lf_line(i));
    int64_t queued = 0;
    for (auto _ : state) {
        const int32_t before = reader.datagramCount.load();
        for (const std::string& l : lines) sock::sendTo(sender, l.data(), l.size(), to);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (reader.datagramCount.load() < before + 200 && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        std::lock_guard<std::mutex> lock(g_trafficQueueMutex);
        queued += static_cast<int64_t>(g_trafficQueue.size());
        g_trafficQueue.clear();
    }
    state.SetItemsProcessed(queued);
    state.counters["lost"] = static_cast<double>(state.iterations() * 200 - queued);
    reader.requestStop();
    receiver.join();
    sock::closeSocket(sender);
}
BENCHMARK(BM_DatagramsToRecords)->UseRealTime();

}  // namespace
