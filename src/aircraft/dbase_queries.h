#pragma once
// The questions every unit asks of the aircraft data base (dbase.h): a type's
// size category and its name, whether a type or an ICAO airline code is known,
// a type's half wing span, and what the registration table says about one
// registration. They only read tables that nothing writes after start-up, so
// any thread may call them without a lock.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aircraft/dbase.h"

// Category 0..5 of a type: 2 large, else 3 heavy, else 1 business jet, else
// 5 rotorcraft, else 4 high performance, else 0 (also unknown or empty codes).
int gf_modelCategory(const std::string& type);
// Non-empty and in g_knownModels.
bool gf_isValidModel(const std::string& type);
// Non-empty and in g_icaoAirlines.
bool gf_isIcaoAirline(const std::string& code);
// "Light", "Buzjets", "Large", "Heavy", "HighPerf", "Rotorcraft"; any other
// value throws std::out_of_range "invalid unordered_map<K, T> key".
std::string_view gf_categoryName(int category);
// The type's half wing span [nm]; a type without one gets its category's average.
double gf_halfWingspanNm(const std::string& type);

// The spellings of a registration to look up, in order: a registration of more
// than four characters that does not begin with "N" and holds no "-" gives
// "XX-rest" and "X-rest" first; the registration itself always comes last.
std::vector<std::string> gf_regcodeVariants(const std::string& registration);
// One exact lookup: on a hit the record is stored in `out` and true returned;
// on a miss `out` stays as it was.
bool gf_lookupRegcode(std::optional<DbaseRegcode>& out, const std::string& registration);
// The record of the first variant found; empty for an empty registration or no hit.
std::optional<DbaseRegcode> gf_findRegcode(const std::string& registration);
std::string gf_regcodeAirline(const std::string& registration);
std::string gf_regcodeModel(const std::string& registration);
std::string gf_regcodeOperator(const std::string& registration);
// A registration prefix of private aircraft (an entry of at most four
// characters with airline "PVT") that occurs in the title; "" when none does.
std::string gf_privatePrefixInTitle(const std::string& title);
