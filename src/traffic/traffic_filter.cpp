#include "traffic/traffic_filter.h"

#include <mutex>


std::atomic<bool> g_autoRange10Nm{false};
std::atomic<bool> g_staticParkingActive{false};

namespace {
// Its own lock: the main loop reads the IATA code while it holds the queue mutex.
std::mutex s_parkAirportMutex;
ParkAirportFilter s_parkAirport;
}

void gf_setParkAirportFilter(const ParkAirportFilter& airport) {
    std::lock_guard<std::mutex> lock(s_parkAirportMutex);
    s_parkAirport = airport;
}

ParkAirportFilter gf_parkAirportFilter() {
    std::lock_guard<std::mutex> lock(s_parkAirportMutex);
    return s_parkAirport;
}

std::string gf_parkAirportIata() {
    std::lock_guard<std::mutex> lock(s_parkAirportMutex);
    return s_parkAirport.iata;
}
