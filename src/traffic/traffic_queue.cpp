#include "traffic/traffic_queue.h"

std::mutex g_trafficQueueMutex;
RecordRing<TrafficRecord> g_trafficQueue;
bool g_acceptTraffic = false;
std::atomic<int32_t> g_tickCounter{0};

void gf_setAcceptTraffic(bool accept) {
    std::lock_guard<std::mutex> lock(g_trafficQueueMutex);
    g_acceptTraffic = accept;
}
