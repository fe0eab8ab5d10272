#pragma once
// The world airport list: every airport the program knows by its ICAO code,
// position and elevation, read once per process from "input/airports_p3d.xml"
// into a list sorted by code; the lookup by code, the airport a position
// belongs to (the nearest within 5 nm, with a rule for two close neighbours)
// and the display name of an airport.
//
// Threads: the list is written once on the start-up thread before any other
// thread reads it, then only read; no lock guards it.
//
// Units: degrees, feet, nautical miles.
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "foundation/geometry.h"

inline constexpr std::size_t kReservedWorldAirports = 44000;
inline constexpr double kAirportRangeNm = 5.0;  // [nm] a position belongs to an airport this near

// One airport of the world list.
struct Airport {
    std::string code;  // ICAO code
    std::string iata;  // IATA code; empty when the file has none
    double lat = 0.0;  // degrees
    double lon = 0.0;  // degrees
    double alt = 0.0;  // elevation [ft], read with single precision

    // The code ("?" when empty), followed by " (IATA)" when there is one.
    std::string displayName() const;
    LatLon position() const { return {lat, lon}; }
};

// Sorted ascending by code (byte order); written only by gf_readWorldAirports.
extern std::vector<Airport> g_airports;
// Set after the first successful read.
extern std::atomic<bool> g_airportsLoaded;

// The active park airport, a copy of one of the list (empty code: none). Set
// and cleared by the park airport activation on the main loop; loading its
// file replaces its elevation with the file's.
extern Airport g_parkAirport;

// "input/airports_p3d.xml" in the current folder.
std::string gf_worldAirportsPath();

// Reads the list once per process; true when it is not empty (later calls
// answer without reading). A file that cannot be read throws
// vtl::UserErrorException 87 (an XPath failure) or 88 (any other) and leaves
// the list empty, so a later start-up reads it afresh.
bool gf_readWorldAirports();

// A copy of the first airport with exactly that code (case-sensitive).
std::optional<Airport> gf_findAirport(const std::string& code);

// The airport the position belongs to: the nearest within 5 nm; when another
// airport held the nearest place just before it in the scan by code, the one
// whose airport file has a stand nearer the position wins. Empty when no
// airport lies within 5 nm.
std::optional<Airport> gf_closestAirport(const LatLon& position);
