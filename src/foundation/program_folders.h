#pragma once
// The folders and files of the program folder (relative to the current folder,
// which is the program folder), and the simulator's stock airports folder.
#include <filesystem>

extern const std::filesystem::path g_docsFolder;           // "docs"
extern const std::filesystem::path g_outputFolder;         // "output"
extern const std::filesystem::path g_infoFolder;           // output/info
extern const std::filesystem::path g_errorsFolder;         // output/errors
extern const std::filesystem::path g_liveriesScannedPath;  // output/LiveriesScanned.xml
extern const std::filesystem::path g_myRegcodesFolder;     // input/my_regcodes

// SIM_INSTALL_PATH joined with "Scenery"; set at every start, cleared on
// restart. Any thread.
std::filesystem::path gf_stockAirportsPath();
void gf_setStockAirportsPath(const std::filesystem::path& path);
