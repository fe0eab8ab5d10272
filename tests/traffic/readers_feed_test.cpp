// Both reader threads on their fixed ports, fed by the traffic-feed stand-in
// with the demo recording: datagrams in, records and QNH out, bad lines
// survived, stop and restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "foundation/options.h"
#include "frame/program_state.h"
#include "frame/start_up.h"
#include "support/log_capture.h"
#include "support/wait_for.h"
#include "status/reader_status.h"
#include "traffic/readers.h"
#include "records/traffic_filter.h"
#include "traffic/traffic_queue.h"
#include "traffic_feed.h"

namespace {

// The tests run both reader functions on real threads and compare what reaches the shared globals
// with what was sent. The fixture sets the filters and empties the queue before any thread exists.
// A test then waits for both sockets, feeds datagrams through a local sender, and polls counters,
// queue and QNH until they change, because reception runs beside the test. The record queue is
// read only under its mutex. Stopping joins both threads, so nothing still writes to the globals
// when the next test starts.
std::filesystem::path demoRecording() {
    const char* source = std::getenv("VNTR_SOURCE_DIR");
    return std::filesystem::path(source ? source : "../../..") / "demo" / "traffic" / "eddf_demo.rec";
}

class ReadersFeedTest : public ::testing::Test {
protected:
    // The reset comes first so that the settings below are laid on top of it. The lock is needed
    // only for the queue and is held to the end of the method.
    void SetUp() override {
        gf_resetProgramState();
        g_realTrafficOnThisPc = true;
        g_trafficReader.setReferencePosition({50.0333, 8.5706});
        gf_setParkAirportFilter({"EDDF", "FRA", 50.0333, 8.5706, 364.0});
        g_rangeNm = 40.0;
        gf_setAcceptTraffic(true);
        std::lock_guard<std::mutex> lock(g_trafficQueueMutex);
        g_trafficQueue.clear();
    }
    void startReaders() {
        weather = std::thread([] { gf_runWeatherReader(kWeatherPort); });
        traffic = std::thread([] { gf_runTrafficReader(kTrafficPort); });
        ASSERT_TRUE(waitFor([] {
            // The error flag ends the wait too, so a reader that reports failure shows at once and
            // not after the timeout; the assertion below tells the two outcomes apart.
            return (g_trafficReader.socketOpen() && g_weatherReader.socketOpen()) || g_readerError.load();
        }));
        ASSERT_FALSE(g_readerError.load()) << "ports 49004/49005 are taken by another program";
    }
    void stopReaders() {
        EXPECT_TRUE(gf_stopReaders(std::chrono::milliseconds(3000)));
        // Destroying a std::thread that is still joinable ends the process, so both are joined
        // even when the stop expectation above has failed.
        if (weather.joinable()) weather.join();
        if (traffic.joinable()) traffic.join();
    }
    void TearDown() override {
        // A test that stopped its readers leaves nothing joinable. One that left early through a
        // failed ASSERT still has running threads, which are stopped here.
        if (weather.joinable() || traffic.joinable()) stopReaders();
        gf_setParkAirportFilter({});
        gf_setAcceptTraffic(false);
        std::lock_guard<std::mutex> lock(g_trafficQueueMutex);
        g_trafficQueue.clear();
    }
    // Copies the callsigns under the lock so that callers can compare without holding up the
    // reader. Repeated reports of one aircraft collapse in the set, so a count is 0 or 1.
    std::set<std::string> queuedCallsigns() {
        std::set<std::string> out;
        std::lock_guard<std::mutex> lock(g_trafficQueueMutex);
        for (const TrafficRecord& r : g_trafficQueue) out.insert(r.callsign);
        return out;
    }
    std::thread weather;
    std::thread traffic;
};

TEST_F(ReadersFeedTest, DemoRecordingBecomesRecordsAndQnh) {
    LogCapture log;
    std::vector<std::string> errors;
    std::vector<feed::Entry> entries = feed::loadRecording(demoRecording().string(), &errors);
    ASSERT_GT(entries.size(), 200u) << demoRecording();
    EXPECT_TRUE(errors.empty());
    int trafficEntries = 0;
    // Each comparison adds 0 or 1; entries with an empty payload are left out of the number of
    // datagrams to wait for.
    for (const feed::Entry& e : entries) trafficEntries += e.kind == 'T' && !e.payload.empty();

    startReaders();
    feed::Options options;
    options.useServer = false;
    options.speed = 150;
    feed::TrafficFeed player(options);
    player.startPlayback(entries);
    ASSERT_TRUE(waitFor([&] { return player.playbackDone(); }, std::chrono::seconds(20)));
    // The end of playback says only that the sender is through; the reader may still be behind.
    ASSERT_TRUE(waitFor([&] { return g_trafficReader.datagramCount.load() >= trafficEntries; }));

    const std::vector<std::string> expected = {"DLH400", "DLH400_", "CFG5TW", "BAW907", "DLH9AB", "CHX29"};
    // The count goes up before a datagram is parsed: wait for the records too.
    EXPECT_TRUE(waitFor([&] {
        const std::set<std::string> now = queuedCallsigns();
        return std::all_of(expected.begin(), expected.end(), [&](const std::string& cs) { return now.count(cs) == 1; });
    }));
    const std::set<std::string> callsigns = queuedCallsigns();
    for (const char* cs : {"OPS VEH2", "NULL1", "NANALT", "TOW 77"}) EXPECT_EQ(callsigns.count(cs), 0u) << cs;
    EXPECT_TRUE(log.contains("sys error 744: lalo:"));
    EXPECT_TRUE(log.contains("sys error 641: altitude nan incorrect"));
    EXPECT_TRUE(log.contains("traffic line with 3 fields dropped"));

    EXPECT_TRUE(waitFor([] { return g_qnh.load() == 1013; }));
    EXPECT_TRUE(log.contains("Exception ")) << "the broken weather datagram is logged";
    EXPECT_GE(g_weatherReader.datagramCount.load(), 20);
    EXPECT_DOUBLE_EQ(g_trafficReader.lastTimestamp.load() > 1.7e9, true);

    stopReaders();
    EXPECT_EQ(g_trafficReaderState.load(), kReaderStopped);
    EXPECT_TRUE(log.contains("Traffic Reader has stopped"));
    EXPECT_TRUE(log.contains("QNH Reader has stopped"));
    EXPECT_FALSE(g_readerError.load());
}

TEST_F(ReadersFeedTest, ReadersRestartOnTheSameObjects) {
    for (int run = 0; run < 2; ++run) {
        gf_resetReaderState();
        startReaders();
        EXPECT_EQ(g_trafficReaderState.load(), kReaderReceiving);
        feed::Options options;
        options.useServer = false;
        feed::TrafficFeed sender(options);
        // Read before sending: a count taken afterwards could already include the datagram, and
        // the wait would then never see it rise.
        const int before = g_weatherReader.datagramCount.load();
        ASSERT_TRUE(sender.sendWeather(R"({"QNH":1011})"));
        ASSERT_TRUE(waitFor([&] { return g_weatherReader.datagramCount.load() > before; }));
        EXPECT_TRUE(waitFor([] { return g_qnh.load() == 1011; }));
        // Puts another value in place so that the second run has to receive 1011 anew; the value
        // left by the first run would satisfy its wait at once.
        g_qnh = 1013;
        stopReaders();
        EXPECT_FALSE(g_trafficReader.socketOpen());
        EXPECT_FALSE(g_weatherReader.socketOpen());
    }
}

}  // namespace
