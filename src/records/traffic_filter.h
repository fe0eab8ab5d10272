#pragma once
// The main thread's values that decide which traffic lines are wanted. They
// are written by the main thread and read by the Traffic Reader thread, each
// as a whole: atomics, or the park airport snapshot under a lock of its own.

#include <atomic>
#include <cstdint>
#include <string>

// The injection range g_rangeNm is kept with the options (foundation/options.h).
// The automatic injection range is on and currently 10 nautical miles.
extern std::atomic<bool> g_autoRange10Nm;
// Static parking is active at the park airport.
extern std::atomic<bool> g_staticParkingActive;

// What the traffic filter needs of the active park airport; an empty code
// means there is none.
struct ParkAirportFilter {
    std::string code;
    std::string iata;
    double lat = 0.0;
    double lon = 0.0;
    double elevation = 0.0;   // feet
};

// Ground traffic within this radius of the park airport is the park
// airport's own: the feed's ground reports are taken only there, and an
// aircraft that lands there lands at the park airport's elevation.
inline constexpr double kParkAirportGroundNm = 5.0;

// Called when a park airport becomes active or is left (empty code).
void gf_setParkAirportFilter(const ParkAirportFilter& airport);
ParkAirportFilter gf_parkAirportFilter();
// Copies the park airport into `airport` when it was set since the call that
// stored `seen` (start `seen` at 0); true when it copied. Without a change it
// takes no lock.
bool gf_parkAirportFilterChanged(std::uint32_t& seen, ParkAirportFilter& airport);
// The IATA code of the active park airport; empty when none.
std::string gf_parkAirportIata();
