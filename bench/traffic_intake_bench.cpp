// Traffic intake: processLine throughput on one core, and the end-to-end rate
// from a loopback UDP sender through the Traffic Reader to queued records.
#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/feed_format.h"
#include "foundation/options.h"
#include "frame/start_up.h"
#include "platform/sockets.h"
#include "traffic/traffic_filter.h"
#include "traffic/traffic_queue.h"
#include "traffic/traffic_reader.h"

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

void lf_prepare(TrafficReader& reader) {
    reader.setReferencePosition({50.0, 8.6});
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

void BM_ProcessLine(benchmark::State& state) {
    TrafficReader reader;
    lf_prepare(reader);
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i) lines.push_back(lf_line(i));
    std::size_t i = 0;
    for (auto _ : state) {
        reader.text = lines[i++ % lines.size()];
        reader.processDatagram();
        if (i % 1000 == 0) lf_drainQueue();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    lf_drainQueue();
}
BENCHMARK(BM_ProcessLine);

// Datagrams sent in bursts of 200 (well below the socket buffer) and waited
// for until every one is queued.
void BM_DatagramsToRecords(benchmark::State& state) {
    g_realTrafficOnThisPc = true;
    TrafficReader reader;
    lf_prepare(reader);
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
