// The world airport list (see world_airports.h).
#include "airports/world_airports.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "airports/park_airport_file.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"

std::vector<Airport> g_airports;
std::atomic<bool> g_airportsLoaded{false};
Airport g_parkAirport;

std::string Airport::displayName() const
{
    std::string text = code.empty() ? "?" : code;
    if (!iata.empty()) text += " (" + iata + ")";
    return text;
}

std::string gf_worldAirportsPath() { return (std::filesystem::path("input") / "airports_p3d.xml").string(); }

namespace {

constexpr std::size_t kLoggedBadEntries = 20;

// A decimal number of an attribute (leading blanks skipped, trailing text
// ignored). Nothing numeric, nan, infinity or a value beyond `limit` is
// refused with the texts of the standard conversions.
double lf_number(const pugi::xml_node& node, const char* name, const char* kind, double limit)
{
    const char* text = node.attribute(name).value();
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || std::isnan(value)) throw std::invalid_argument(fmt::format("invalid {} argument", kind));
    if (!std::isfinite(value) || std::fabs(value) > limit)
        throw std::out_of_range(fmt::format("{} argument out of range", kind));
    return value;
}

void lf_readList(const std::string& path)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_file(path.c_str());
    if (!result) throw std::runtime_error(path + " not loaded " + result.description());
    const pugi::xml_node airports = doc.child("airports");
    if (!airports) throw std::runtime_error(path + " not found");
    // A bad entry is skipped with a line of its own (the first few; then a count).
    std::size_t index = 0;
    std::size_t skipped = 0;
    for (const pugi::xml_node airport : airports.children("airport")) {
        ++index;
        try {
            const auto alt = static_cast<float>(lf_number(airport, "alt", "stof", 60000.0));
            const double lat = lf_number(airport, "lat", "stod", 90.0);
            const double lon = lf_number(airport, "lon", "stod", 180.0);
            g_airports.push_back(
                Airport{airport.attribute("code").value(), airport.attribute("iata").value(), lat, lon, alt});
        } catch (const std::logic_error& e) {
            if (++skipped <= kLoggedBadEntries)
                gf_log(fmt::format("airport entry {} \"{}\" of \"{}\" skipped: {}", index,
                                   airport.attribute("code").value(), path, e.what()));
        }
    }
    if (skipped > 0) gf_log(fmt::format("{} airport entries of \"{}\" skipped", skipped, path));
}

// Nothing half-read stays behind, so a later start-up reads the file afresh.
void lf_emptyList()
{
    g_airports.clear();
    g_airports.shrink_to_fit();
}

} // namespace

bool gf_readWorldAirports()
{
    if (g_airportsLoaded) return !g_airports.empty();
    const std::string path = gf_worldAirportsPath();
    try {
        lf_emptyList();
        g_airports.reserve(kReservedWorldAirports);
        lf_readList(path);
    } catch (const pugi::xpath_exception& e) {
        lf_emptyList();
        throw vtl::UserErrorException(87, e.what());
    } catch (const std::exception& e) {
        lf_emptyList();
        throw vtl::UserErrorException(88, e.what());
    }
    std::stable_sort(g_airports.begin(), g_airports.end(),
                     [](const Airport& a, const Airport& b) { return a.code < b.code; });
    gf_log(fmt::format("{} airports read from \"{}\"", g_airports.size(), path));
    g_airports.shrink_to_fit();
    g_airportsLoaded = true;
    return !g_airports.empty();
}

std::optional<Airport> gf_findAirport(const std::string& code)
{
    // The list is sorted by code and keeps the file order among equal codes,
    // so the first of equal entries is found.
    const auto it = std::lower_bound(g_airports.begin(), g_airports.end(), code,
                                     [](const Airport& a, const std::string& c) { return a.code < c; });
    if (it == g_airports.end() || it->code != code) return std::nullopt;
    return *it;
}

std::optional<Airport> gf_closestAirport(const LatLon& position)
{
    double bestDistance = 100.0;
    const Airport* best = nullptr;
    const Airport* neighbour = nullptr;
    for (const Airport& airport : g_airports) {
        const double d = gf_distanceNm(position, airport.position());
        if (d <= kAirportRangeNm && d < bestDistance) {
            if (best != nullptr) neighbour = best;
            best = &airport;
            bestDistance = d;
        }
    }
    if (best == nullptr) return std::nullopt;
    if (neighbour == nullptr) return *best;
    // Copies: the file readers below may run long; the list itself never changes.
    const Airport closest = *best;
    const Airport other = *neighbour;
    gf_log(fmt::format("Airport {} is closest, neighbour is {}", closest.code, other.code));
    std::string closestStand;
    std::string neighbourStand;
    const double c = gf_readDestApfForClosestStand(closest, position, closestStand);
    const double n = gf_readDestApfForClosestStand(other, position, neighbourStand);
    if (c <= n) return closest;
    gf_log(fmt::format("Airport {} is closest, but stand {} at neighbouring airport {} is closest at {:.0F} meters ...",
                       closest.code, neighbourStand, other.code, n * 1852.0));
    return other;
}
