#include "records/traffic_filter.h"

#include <mutex>


std::atomic<bool> g_autoRange10Nm{false};
std::atomic<bool> g_staticParkingActive{false};

namespace {
// Its own lock: the main loop reads the IATA code while it holds the queue mutex.
std::mutex s_parkAirportMutex;
ParkAirportFilter s_parkAirport;
// Counts the changes (written under the lock); the first value is 1.
std::atomic<std::uint32_t> s_parkAirportVersion{1};
}

void gf_setParkAirportFilter(const ParkAirportFilter& airport) {
    std::lock_guard<std::mutex> lock(s_parkAirportMutex);
    s_parkAirport = airport;
    s_parkAirportVersion.fetch_add(1);
}

ParkAirportFilter gf_parkAirportFilter() {
    std::lock_guard<std::mutex> lock(s_parkAirportMutex);
    return s_parkAirport;
}

bool gf_parkAirportFilterChanged(std::uint32_t& seen, ParkAirportFilter& airport) {
    if (s_parkAirportVersion.load() == seen) return false;
    std::lock_guard<std::mutex> lock(s_parkAirportMutex);
    seen = s_parkAirportVersion.load();
    airport = s_parkAirport;
    return true;
}

std::string gf_parkAirportIata() {
    std::lock_guard<std::mutex> lock(s_parkAirportMutex);
    return s_parkAirport.iata;
}
