/*
 * Holds the queue state shared by the reader thread and the main loop, and decides which record
 * leaves when the queue is full. Outdated reports go first, so an aircraft's newest report
 * outlasts its older ones.
 */
#include "traffic/traffic_queue.h"

#include <unordered_map>

std::mutex g_trafficQueueMutex;
RecordRing<TrafficRecord> g_trafficQueue;
bool g_acceptTraffic = false;
std::atomic<int32_t> g_tickCounter{0};

namespace {

bool s_dropping = false;  // records are being dropped (guarded by the queue mutex)

// The position of the oldest record of an aircraft with a newer record, or 0.
std::size_t lf_oldestOvertaken(std::uint32_t incoming) {
    // Maps each id to the position of its newest record. The coming record counts as last: with A,
    // B, A queued and C coming, A=2, B=1, C=3, so position 0 is overtaken.
    std::unordered_map<std::uint32_t, std::size_t> newest;
    newest.reserve(g_trafficQueue.size() + 1);
    std::size_t i = 0;
    for (const TrafficRecord& record : g_trafficQueue) newest.insert_or_assign(record.hexid, i++);
    newest.insert_or_assign(incoming, i);
    i = 0;
    for (const TrafficRecord& record : g_trafficQueue) {
        if (newest[record.hexid] != i) return i;
        ++i;
    }
    return 0;
}

} // namespace

bool gf_makeRoomInTrafficQueue(std::uint32_t hexid) {
    if (g_trafficQueue.size() < kTrafficQueueLimit) {
        if (s_dropping && g_trafficQueue.size() <= kTrafficQueueLimit / 2) s_dropping = false;
        return false;
    }
    while (g_trafficQueue.size() >= kTrafficQueueLimit) g_trafficQueue.erase(lf_oldestOvertaken(hexid));
    const bool first = !s_dropping;
    s_dropping = true;
    return first;
}

void gf_setAcceptTraffic(bool accept) {
    std::lock_guard<std::mutex> lock(g_trafficQueueMutex);
    g_acceptTraffic = accept;
}
