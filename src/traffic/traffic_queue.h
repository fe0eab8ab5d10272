#pragma once
// The incoming traffic queue: filled by the Traffic Reader thread, emptied by
// the main loop. g_trafficQueue and g_acceptTraffic are touched only under
// g_trafficQueueMutex, which also guards the reader's heard-callsign set.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "records/aircraft_records.h"
#include "traffic/record_ring.h"

// The most records the queue holds. The main loop takes at most 200 a second;
// a feed that sends more for long would otherwise grow it without end, each
// record later than the one before.
inline constexpr std::size_t kTrafficQueueLimit = 1000;

extern std::mutex g_trafficQueueMutex;
extern RecordRing<TrafficRecord> g_trafficQueue;
extern bool g_acceptTraffic;

// The main loop's tick count (10 ms ticks); read by the traffic parser.
extern std::atomic<int32_t> g_tickCounter;

// Called under g_trafficQueueMutex before a record of aircraft `hexid` goes
// in: when the queue is full, its oldest record of an aircraft that has a
// newer one (queued, or the one coming) leaves, else its oldest record. True
// when records start to be dropped (logged once by the caller; again only
// after the queue has gone down to half the limit).
bool gf_makeRoomInTrafficQueue(std::uint32_t hexid);

// Stores g_acceptTraffic under the queue mutex.
void gf_setAcceptTraffic(bool accept);
