#pragma once
// What the livery scan reports: the lists the scan tasks append to (each under
// its own mutex, for one append), the data base correction of a scanned
// livery, and the report files with their summary in the log. The files go to
// output/errors and output/info; lines end in CR LF.
#include <filesystem>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "aircraft/livery_data.h"

extern std::list<std::string> g_invalidAircraftCfgFiles;
extern std::mutex g_invalidAircraftCfgFilesMutex;
extern std::list<std::string> g_incompleFltsimSections;
extern std::mutex g_incompleFltsimSectionsMutex;
extern std::list<std::string> g_invalidAirlineCodes;
extern std::mutex g_invalidAirlineCodesMutex;
extern std::list<std::string> g_invalidAircraftCodes;
extern std::mutex g_invalidAircraftCodesMutex;
extern std::vector<std::string> g_fixes;
extern std::mutex g_fixesMutex;
extern std::list<std::string> g_aircraftCfgWithNoFltsimSection;
extern std::mutex g_aircraftCfgWithNoFltsimSectionMutex;
// Lines of the corrections made from the registration table (start-up thread only).
extern std::vector<std::string> g_dbaseCorrections;

extern const std::filesystem::path g_scanErrorsFolder;  // output/errors
extern const std::filesystem::path g_scanInfoFolder;    // output/info
extern const std::filesystem::path g_invalidAirlineCodesPath;
extern const std::filesystem::path g_invalidAircraftCodesPath;
extern const std::filesystem::path g_fixesPath;
extern const std::filesystem::path g_invalidAircraftCfgFilesPath;
extern const std::filesystem::path g_incompleFltsimSectionsPath;
extern const std::filesystem::path g_noFltsimSectionPath;
extern const std::filesystem::path g_dbaseCorrectionsPath;

void lf_reportInvalidCfgFile(const std::string& line);
void lf_reportIncompleteSection(const std::string& line);
void lf_reportFix(const std::string& line);
// "{:12} in {} " and the header line as it stands.
void lf_reportInvalidAirline(const std::string& code, const std::filesystem::path& file, const std::string& header);
// "{:16} in {}".
void lf_reportInvalidModel(const std::string& code, const std::filesystem::path& file);
void lf_reportNoFltsimSection(const std::filesystem::path& file);

// Corrects cargo flag, airline and type of the livery from the registration
// table; an empty airline or an empty or unknown type of the table is not taken.
void lf_applyDbaseCorrections(LiveryData& livery);
// Writes the non-empty lists to their files and logs the summary.
void lf_reportScanErrors();
// Empties the lists, the title registry and the don't-use titles.
void lf_clearScanReports();
