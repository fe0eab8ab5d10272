#pragma once
// Files and folders of the aircraft unit in the program folder (relative to the
// current folder).
#include <filesystem>

extern const std::filesystem::path g_liveriesScannedPath;  // output/LiveriesScanned.xml
extern const std::filesystem::path g_myRegcodesFolder;     // input/my_regcodes
extern const std::filesystem::path g_aigRegcodesPath;      // input/AIG-regcodes.xml
