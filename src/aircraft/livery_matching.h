#pragma once
// The livery matching: the title of every aircraft the program creates, in up
// to six steps from the most specific to the most general, as far as
// MATCHING_DEPTH allows (categories 0, 1 and 5 reach steps 4 to 6 from depth 3):
//   1 the title bound to the registration
//   2 the airline's (or the registration's data-base airline's) liveries of the type
//   3 their liveries of a similar type
//   4 the generic ("ZZZ") liveries of the type
//   5 the type's liveries of any airline
//   6 a similar type's liveries of any airline
// Within a step one title is drawn (RANDOM) among the candidates, avoiding
// special liveries and never handing out a title the simulator refused.
//
// Every title is a view of a string owned by the livery tables
// (livery_tables.h); the refused titles are kept as copies, so that they stay
// avoided across a rescan. Main-loop thread only (the special index is built
// with the tables on the start-up thread).
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/aircraft_records.h"

// Live matches per step 1..6 since the process started.
extern std::array<int, 6> g_matchCounts;
// Aircraft id -> the title the matching gave that live aircraft.
extern std::unordered_map<std::uint32_t, std::string_view> g_titleCache;
// `unmatchedKey` of the live aircraft for which nothing matched.
extern std::set<std::string> g_unmatched;
// The titles the simulator refused to create, in the order of the refusals
// (a title refused twice is there twice); never emptied in the process.
extern std::vector<std::string> g_uncreatableTitles;

// Once per process, at the first run phase: room in the special list and the
// per-category type lists.
void gf_reserveMatchingLists();
// Rebuilds the lookup of g_specialLiveryTitles (after the list changed).
void gf_indexSpecialLiveries();
bool gf_isSpecialLivery(std::string_view title);
bool gf_isUncreatableTitle(std::string_view title);

// Precondition: no title. Sets the title (or leaves it empty) and the FSLTL
// flag, counts the step and logs the match when LOG is on.
void gf_matchLivery(LiveAircraft& aircraft);

// The steps; each is true exactly when the aircraft has a title afterwards.
bool lf_matchRegistration(AircraftData& aircraft);
bool lf_matchAirlineModel(AircraftData& aircraft, const AirlineModel& airlineModel);
bool lf_matchModel(AircraftData& aircraft, const std::string& type);
// Draws one candidate that is neither special nor refused; none -> no title.
void lf_pickLivery(AircraftData& aircraft, const std::vector<std::string_view>& candidates);
