#include "traffic/traffic_filter.h"

#include <mutex>

#include "traffic/traffic_queue.h"

std::atomic<double> g_rangeNm{40.0};
std::atomic<bool> g_autoRange10Nm{false};
std::atomic<bool> g_staticParkingActive{false};

namespace {
ParkAirportFilter s_parkAirport;  // guarded by g_trafficQueueMutex
}

void gf_setParkAirportFilter(const ParkAirportFilter& airport) {
    std::lock_guard<std::mutex> lock(g_trafficQueueMutex);
    s_parkAirport = airport;
}

ParkAirportFilter gf_parkAirportFilter() {
    std::lock_guard<std::mutex> lock(g_trafficQueueMutex);
    return s_parkAirport;
}

std::string gf_parkAirportIata() {
    std::lock_guard<std::mutex> lock(g_trafficQueueMutex);
    return s_parkAirport.iata;
}
