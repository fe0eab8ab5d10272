// The folders of the program folder and the stock airports path (see program_folders.h).
#include "foundation/program_folders.h"

#include <mutex>

namespace fs = std::filesystem;

// Relative paths are resolved when used, so changing the current folder would redirect them all.
const fs::path g_docsFolder{"docs"};
const fs::path g_outputFolder{"output"};
const fs::path g_infoFolder{fs::path("output") / "info"};
const fs::path g_errorsFolder{fs::path("output") / "errors"};
const fs::path g_liveriesScannedPath{fs::path("output") / "LiveriesScanned.xml"};
const fs::path g_myRegcodesFolder{fs::path("input") / "my_regcodes"};

namespace {
std::mutex g_stockPathMutex;
fs::path g_stockAirportsPath;
} // namespace

// Returns a copy made under the lock, so a caller can keep using it while another thread sets a
// new path. Empty until first set.
fs::path gf_stockAirportsPath() {
    std::lock_guard lock(g_stockPathMutex);
    return g_stockAirportsPath;
}

void gf_setStockAirportsPath(const fs::path& path) {
    std::lock_guard lock(g_stockPathMutex);
    g_stockAirportsPath = path;
}
