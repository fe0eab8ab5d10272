#pragma once
// The start-up thread: checks the program folder, loads the options, creates the
// folders, reads the data it needs, scans when asked, and then becomes the run
// phase and the main loop.
#include <atomic>
#include <filesystem>

#include "foundation/sim_detect.h"  // gf_stockAirportsPath

// Folders and files of the program folder (relative to the current folder).
extern const std::filesystem::path g_docsFolder;          // "docs"
extern const std::filesystem::path g_outputFolder;        // "output"
extern const std::filesystem::path g_infoFolder;          // output/info
extern const std::filesystem::path g_errorsFolder;        // output/errors
extern const std::filesystem::path g_liveriesScannedPath;  // output/LiveriesScanned.xml
extern const std::filesystem::path g_myRegcodesFolder;    // input/my_regcodes

extern std::atomic<bool> g_dbaseRead;            // the data base was read (once per process)
extern std::atomic<bool> g_realTrafficOnThisPc;  // "RealTraffic.jar" found on this computer
extern std::atomic<int> g_userMaxLive;           // the user's own MAX_LIVE
extern std::atomic<int> g_savedLateralRange;     // LATERAL_RANGE as the user set it

// The thread body.
void lf_startUpVNTR();
// Options, folders, version check, data base, simulator and RealTraffic detection,
// world airport list.
void lf_initialise();
// Creates the missing folders of the program folder.
void lf_createFolders();
// Sets the stock airports path and reports a missing one.
void lf_setStockAirportsPath();
