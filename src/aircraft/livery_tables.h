#pragma once
// The livery tables the matching searches, built from "LiveriesScanned.xml"
// once per process: liveries by airline and type (split into passenger and
// cargo liveries) and by type alone, the registration and special-livery
// tables on top of them, the similar-type tables, and the per-category lists
// of types with liveries. A category without any livery has its option
// switched off.
//
// `g_airlineLiveries` owns every title string; every other table, the
// matching's cache and every aircraft record hold views of those strings. The
// tables are built and cleared on the start-up thread only, before the main
// loop runs (a rescan clears them at the start of the restarted start-up,
// after the traffic tables are empty); the main-loop thread then reads them
// without a lock.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// One livery inside g_airlineLiveries.
struct LiveryTitle {
    std::string title;
    bool cargo = false;
};

// type code -> title views
using ModelLiveries = std::unordered_map<std::string, std::vector<std::string_view>>;

// airline code -> type code -> liveries in title order
extern std::unordered_map<std::string, std::unordered_map<std::string, std::vector<LiveryTitle>>> g_airlineLiveries;
// airline code -> type code -> titles of its passenger / cargo liveries
extern std::unordered_map<std::string, ModelLiveries> g_paxAirlineLiveries;
extern std::unordered_map<std::string, ModelLiveries> g_cargoAirlineLiveries;
// type code -> titles of the passenger / cargo liveries of every airline,
// within a type in title order
extern ModelLiveries g_paxModelLiveries;
extern ModelLiveries g_cargoModelLiveries;
// The type codes of categories 0, 1 and 5 that have liveries, sorted.
extern std::vector<std::string> g_lightLiveryModels;
extern std::vector<std::string> g_buzjetLiveryModels;
extern std::vector<std::string> g_rotorcraftLiveryModels;
// The tables were built in this process.
extern bool g_liveriesProcessed;

// At every start-up, after the scan: reads "LiveriesScanned.xml" and builds
// every table (skipped, with its log line, when they exist already). A file
// that does not read throws its vtl::UserErrorException (51, 52, 533) and
// builds nothing.
void gf_processScannedLiveries();
// Steps after the reading: every table from g_liveries, the registration
// codes (in-line, AIG, the user's files), the similar types, the reports.
void lf_buildLiveryTables();
// Empties every livery table and clears g_liveriesProcessed (the similar-type
// tables are emptied by their next build).
void gf_clearLiveryTables();

// The stored title equal to `title`, or an empty view.
std::string_view lf_findLiveryTitle(const std::string& title);
bool gf_airlineHasModel(const std::string& airline, const std::string& type);
bool gf_modelHasLivery(const std::string& type);
// The first three characters of every airline key of g_airlineLiveries.
std::vector<std::string> gf_liveryAirlineCodes();

// The builders and reports, in the order lf_buildLiveryTables runs them.
void lf_buildAirlineLiveries();
void lf_buildAirlineModelLiveries();
void lf_buildModelLiveries();
std::optional<std::vector<std::string>> lf_genericModels();
void lf_reportGenericLiveries();
void lf_reportCategory(int category);
void lf_logCategoryModels(bool light, bool buzjet, bool rotorcraft,
                          const std::vector<std::pair<std::string, std::string_view>>& pax,
                          const std::vector<std::pair<std::string, std::string_view>>& cargo);
void lf_logModelCodes(bool light, bool buzjet, bool rotorcraft, const std::vector<std::string>& codes);
