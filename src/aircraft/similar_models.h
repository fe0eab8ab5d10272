#pragma once
// The similar types the matching may fall back on, computed once per build of
// the livery tables: per type, the other types of its similar groups (data
// base) that have liveries; per airline and type, the similar types of which
// the airline has liveries. Built on the start-up thread; the queries shuffle
// the stored lists (RANDOM) and run on the main-loop thread only.
#include <string>
#include <unordered_map>
#include <vector>

#include "records/aircraft_records.h"  // AirlineModel

// type -> the similar types that have liveries (never an empty list)
extern std::unordered_map<std::string, std::vector<std::string>> g_similarLiveryModels;
// airline -> type without liveries of the airline -> similar types the airline has liveries of
extern std::unordered_map<std::string, std::unordered_map<std::string, std::vector<std::string>>>
    g_airlineSimilarModels;
// The empty answer of the two queries.
extern const std::vector<std::string> g_noSimilarModels;
// The type picked by the last gf_similarModels that picked one.
extern std::vector<std::string> g_pickedSimilarModel;

// Empties both tables and builds them from the data base's groups and the
// livery tables; logs "{} similar model definitions".
void gf_buildSimilarModelTables();
void lf_addAirlineSimilarModels(const std::string& airline);
// The similar types with liveries (shuffled); for a type outside every group
// of category 0, 1 or 5 one type of that category with liveries; else none.
// Valid until the next call or the next build.
const std::vector<std::string>& gf_similarModels(const std::string& type);
// The similar types of which the airline has liveries (shuffled); none when
// the airline has liveries of the type itself.
const std::vector<std::string>& gf_airlineSimilarModels(const AirlineModel& airlineModel);
