#pragma once
// The incoming traffic queue: filled by the Traffic Reader thread, emptied by
// the main loop. g_trafficQueue and g_acceptTraffic are touched only under
// g_trafficQueueMutex, which also guards the reader's heard-callsign set.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "records/aircraft_records.h"
#include "traffic/record_ring.h"

extern std::mutex g_trafficQueueMutex;
extern RecordRing<TrafficRecord> g_trafficQueue;
extern bool g_acceptTraffic;

// The main loop's tick count (10 ms ticks); read by the traffic parser.
extern std::atomic<int32_t> g_tickCounter;

// Stores g_acceptTraffic under the queue mutex.
void gf_setAcceptTraffic(bool accept);
