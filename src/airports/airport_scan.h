#pragma once
// The add-on airport scan: the scenery folders (from the simulator's scenery
// configuration, or the options afolder0..9), every qualifying BGL file in them
// decoded by a task of its own, the report output/info/AirportsScanLog.txt,
// and the copies of generated airport files worth learning off line in TBLO.
//
// Threads: the scan runs on the start-up thread; the chosen files are decoded
// by the scans' pool of g_workerLimit threads (foundation/worker_pool.h), their
// outcomes reported in the walk's order;
// the report has its own mutex (scan_report.h), the linking another
// (scan_airport_files.h). The exit flags of the run state (g_exiting,
// g_finalExit) stop new tasks; started tasks are always waited for.
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

inline const std::filesystem::path g_scanLogPath{"output/info/AirportsScanLog.txt"};
inline const std::filesystem::path g_offlineLearningFolder{"TBLO"};
// Where the copies in TBLO are to be mailed (also named in docs/README.txt).
inline constexpr const char* kOfflineLearningContact = "airports@vantrell-p3d.example";

// Airport files copied into TBLO by the last scan.
extern std::atomic<int> g_offlineLearningCount;

// The whole scan (SCAN_AIRPORTS is switched off and saved at its end). Throws
// vtl::UserErrorException 42 or 49 for unusable afolder options, and file
// system errors outside the walk.
void gf_scanAddonAirports();
// The same with the archive index given (the first form takes the data base's).
struct ArchiveIndex;
void gf_scanAddonAirports(const ArchiveIndex& index);

// The stems of the regular files directly in the folder whose extension is
// ".xml" in any case and whose stem has four characters; directory order.
std::vector<std::string> gf_airportCodesInFolder(const std::filesystem::path& folder);

void lf_addonFoldersFromOptions(std::vector<std::string>& folders);
bool lf_scanAirportFolders(const std::vector<std::string>& folders);
void lf_scanConfiguredFolder(const std::string& folder);
void lf_scanFolder(const std::filesystem::path& folder);
bool lf_isBglFile(const std::string& extension);
