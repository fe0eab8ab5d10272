/*
 * Answers category and half wing span questions from global sets and maps. A type is looked up by
 * its code, and what has no span of its own falls back to the average of its category.
 */
#include "traffic/aircraft_services.h"

#include <algorithm>

std::set<std::string> g_largeModels;
std::set<std::string> g_heavyModels;
std::set<std::string> g_buzjetModels;
std::set<std::string> g_rotorcraftModels;
std::set<std::string> g_highPerfModels;
std::map<std::string, double> g_halfWingspans;
std::array<double, 6> g_categoryHalfSpans{};

int gf_modelCategory(const std::string& type) {
    // The order of the tests decides for a type found in several sets: one in both the large and
    // the heavy set is 2.
    if (g_largeModels.contains(type)) return 2;
    if (g_heavyModels.contains(type)) return 3;
    if (g_buzjetModels.contains(type)) return 1;
    if (g_rotorcraftModels.contains(type)) return 5;
    if (g_highPerfModels.contains(type)) return 4;
    return 0;
}

double gf_halfWingspanNm(const std::string& type) {
    // find adds no entry for an unknown type, as operator[] would; the map is read without a lock.
    auto it = g_halfWingspans.find(type);
    if (it != g_halfWingspans.end()) return it->second;
    return g_categoryHalfSpans[static_cast<size_t>(gf_modelCategory(type))];
}

double gf_maxHalfWingspanNm() {
    double largest = 0.0;
    for (const auto& [type, span] : g_halfWingspans) largest = std::max(largest, span);
    return largest;
}

std::string gf_categoryName(int category) {
    static constexpr std::array<const char*, 6> kNames = {"Light", "Buzjets", "Large", "Heavy", "HighPerf", "Rotorcraft"};
    return category >= 0 && category < 6 ? kNames[static_cast<std::size_t>(category)] : "";
}
