// The bound of the traffic queue: a feed that sends more than the main loop
// takes loses the records that newer ones of the same aircraft overtook
// first, and the log says so once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/options.h"
#include "frame/program_state.h"
#include "support/log_capture.h"
#include "support/traffic_builders.h"
#include "records/traffic_filter.h"
#include "traffic/traffic_queue.h"
#include "traffic/traffic_reader.h"

namespace {

using enum rtfeed::TrafficField;

constexpr const char* kDroppedLine = "Traffic comes faster than it is taken";

class TrafficQueueBound : public ::testing::Test {
protected:
    void SetUp() override
    {
        gf_resetProgramState();
        input = std::make_unique<ReaderFeed>();
        g_rangeNm = 40.0;
        g_tickCounter = 500;
        gf_setAcceptTraffic(true);
        std::lock_guard lock(g_trafficQueueMutex);
        g_trafficQueue.clear();
    }
    void TearDown() override
    {
        std::lock_guard lock(g_trafficQueueMutex);
        g_trafficQueue.clear();
    }
    // Queued as the reader would, without a line: aircraft ids in this order.
    void queue(const std::vector<std::uint32_t>& ids)
    {
        std::lock_guard lock(g_trafficQueueMutex);
        for (std::uint32_t id : ids) g_trafficQueue.push_back(gf_exampleRecord(id, 1000.0, 3500));
    }
    void feed(std::uint32_t hexid)
    {
        TrafficLine line;
        line.set(kSource, "X");
        line.set(kHexId, std::to_string(hexid));
        input->feed(line.text());
    }
    std::vector<std::uint32_t> queuedIds()
    {
        std::lock_guard lock(g_trafficQueueMutex);
        std::vector<std::uint32_t> ids;
        for (const TrafficRecord& r : g_trafficQueue) ids.push_back(r.hexid);
        return ids;
    }
    long droppedLines() const
    {
        const std::vector<std::string> lines = log.lines();
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find(kDroppedLine) != std::string::npos; });
    }
    // The ids 20000, 20001, ... of a full queue, with `repeated` at the given positions.
    static std::vector<std::uint32_t> fullQueue(std::vector<std::pair<std::size_t, std::uint32_t>> repeated = {})
    {
        std::vector<std::uint32_t> ids;
        for (std::size_t i = 0; i < kTrafficQueueLimit; ++i) ids.push_back(static_cast<std::uint32_t>(20000 + i));
        for (const auto& [at, id] : repeated) ids[at] = id;
        return ids;
    }

    LogCapture log;
    std::unique_ptr<ReaderFeed> input;
};

} // namespace

// Which record leaves a full queue when one more comes.
TEST_F(TrafficQueueBound, AFullQueueDropsTheOldestOvertakenRecordFirst)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::size_t, std::uint32_t>> repeated;  // on top of 20000 + position
        std::uint32_t incoming;
        std::size_t dropped;  // the position that leaves
    };
    const Case cases[] = {
        // 20003 reported again at 600 (and 20009 at 800): the older 20003 goes, not the front.
        {"overtaken in the queue", {{600, 20003}, {800, 20009}}, 90001, 3},
        // The incoming record overtakes the one of its aircraft at 250.
        {"overtaken by the incoming", {}, 20250, 250},
        // Every aircraft once, a new one coming: the oldest record goes.
        {"none overtaken", {}, 90001, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input->taken();
        std::vector<std::uint32_t> expected = fullQueue(c.repeated);
        queue(expected);
        feed(c.incoming);
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(c.dropped));
        expected.push_back(c.incoming);
        EXPECT_EQ(queuedIds(), expected);
    }
}

// The log line comes once while records are dropped, and again only after
// the queue has gone down to half the limit and filled up once more.
TEST_F(TrafficQueueBound, DroppingIsLoggedOncePerOverload)
{
    queue(fullQueue());
    for (std::uint32_t id = 90001; id < 90050; ++id) feed(id);
    EXPECT_EQ(queuedIds().size(), kTrafficQueueLimit);
    EXPECT_EQ(droppedLines(), 1);
    {
        // The main loop takes some, not down to half: still the same overload.
        std::lock_guard lock(g_trafficQueueMutex);
        for (int i = 0; i < 100; ++i) g_trafficQueue.pop_front();
    }
    for (std::uint32_t id = 91001; id < 91200; ++id) feed(id);
    EXPECT_EQ(droppedLines(), 1);
    {
        std::lock_guard lock(g_trafficQueueMutex);
        while (g_trafficQueue.size() > kTrafficQueueLimit / 2) g_trafficQueue.pop_front();
    }
    feed(92000);  // the queue has room again
    queue(std::vector<std::uint32_t>(kTrafficQueueLimit - queuedIds().size(), 93000));
    feed(94000);
    EXPECT_EQ(droppedLines(), 2);
    EXPECT_EQ(queuedIds().size(), kTrafficQueueLimit);
}
