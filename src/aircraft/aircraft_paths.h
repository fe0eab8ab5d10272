#pragma once
// Files and folders of the aircraft unit in the program folder (relative to the
// current folder). The livery file and the regcode folder are the program
// folder's own (foundation/program_folders.h).
#include <filesystem>

#include "foundation/program_folders.h"

extern const std::filesystem::path g_aigRegcodesPath;  // input/AIG-regcodes.xml
