#pragma once
// What the traffic code asks of the aircraft data base: the size category of
// a type and its half wing span. The data base reader fills the sets below
// once at start-up; afterwards they are only read, without a lock.

#include <array>
#include <map>
#include <set>
#include <string>

extern std::set<std::string> g_largeModels;
extern std::set<std::string> g_heavyModels;
extern std::set<std::string> g_buzjetModels;
extern std::set<std::string> g_rotorcraftModels;
extern std::set<std::string> g_highPerfModels;
// Half wing span of a type, nautical miles.
extern std::map<std::string, double> g_halfWingspans;
// Average half wing span of each category, nautical miles.
extern std::array<double, 6> g_categoryHalfSpans;

// Category 0..5 of a type: 2 large, else 3 heavy, else 1 business jet, else
// 5 rotorcraft, else 4 high performance, else 0 (also unknown or empty codes).
int gf_modelCategory(const std::string& type);

// Half wing span in nautical miles; a type without an entry gets the average
// of its category.
double gf_halfWingspanNm(const std::string& type);

// The largest half wing span the data base knows, nautical miles (0 when empty).
double gf_maxHalfWingspanNm();

// The name of a category: "Light", "Buzjets", "Large", "Heavy", "HighPerf",
// "Rotorcraft"; empty outside 0..5.
std::string gf_categoryName(int category);
