#pragma once
// The livery scan: the livery folders (from the simulator's package lists in
// automatic mode, from lfolder0..9 otherwise) are walked one after the other
// (livery_walk.h: the folders below each and their aircraft configuration
// files on the scan pool, at most g_workerLimit tasks at once), and the
// liveries found are corrected, filtered, sorted and written to
// "LiveriesScanned.xml" with the scan's reports. Start-up thread.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "aircraft/livery_data.h"
#include "aircraft/livery_walk.h"

struct ScanCounters {
    int lastPriority = 0;       // the priority of the last walked folder
    std::size_t total = 0;      // liveries added by all walked folders
    std::size_t previousSize = 0;  // the size of g_liveries after the previous walked folder
};

// The driver, run by every start-up. Throws vtl::UserErrorException 48 (manual
// mode without folders), 43 / 53 (nothing found, automatic / manual).
void gf_scanLiveries();
// One scan over the folder texts; true when liveries were found and written,
// and when an exit was requested meanwhile.
bool lf_scanLiveryFolders(const std::vector<std::string>& folders);
void lf_scanLiveryFolder(ScanCounters& counters, const std::string& folder);
// The walk of one folder with its file tasks; its failures are logged.
void lf_searchLiveriesInFolder(int priority, const std::filesystem::path& folder, const std::string& folderText);
// Removes the reports of the previous scan (the livery file stays until a new one replaces it).
void lf_removePreviousScanFiles();

// The reader a file task runs (livery_walk.h). Tests that hold the tasks put
// one of their own in; an empty one restores the standard. Gives the one before.
LiveryFileTask gf_setLiveryFileTask(LiveryFileTask task);
