// Saving what was learned at the park airport into its learned file (see
// park_activation.h): the stands that differ from the loaded airport file (a
// handmade airport: every stand) with their learned uses and the parking
// settings in force, written where the next load of the airport reads it.
//
// Threads: main loop (leaving the park airport), or the exit thread after the
// main loop has ended.
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "airports/airport_file.h"
#include "airports/airport_paths.h"
#include "parking/park_activation.h"
#include "airports/park_airport_file.h"
#include "airports/quality.h"
#include "airports/stand_learning.h"
#include "airports/world_airports.h"
#include "foundation/week_time.h"
#include "status/messages.h"
#include "status/parking_controls.h"

namespace fs = std::filesystem;

namespace {

// The stand list to write: a handmade airport's whole list; else the stands
// that hold something the airport file has not (learned uses, a changed
// radius or cargo flag, a stand made by hand), without the uses read with it.
std::vector<Stand> lf_selectStands()
{
    if (g_handmadeAirport) return g_stands;
    std::vector<Stand> selected;
    for (Stand& stand : g_stands) {
        std::erase_if(stand.options, [](const StandOption& o) { return o.status == 1; });
        if (!stand.manual && stand.options.empty() && !stand.radiusChanged && !stand.cargoChanged) continue;
        selected.push_back(stand);
    }
    return selected;
}

// A path of plain pieces inside airports/learned.
bool lf_insideLearnedFolder(const fs::path& path)
{
    const fs::path normal = path.lexically_normal();
    auto piece = normal.begin();
    for (const fs::path& expected : g_learnedFolder) {
        if (piece == normal.end() || *piece != expected) return false;
        ++piece;
    }
    for (; piece != normal.end(); ++piece)
        if (*piece == ".." || piece->has_root_name() || piece->has_root_directory()) return false;
    return true;
}

// The folder of a publisher's learned files.
fs::path lf_publisherFolder(const std::string& publisher)
{
    if (publisher == kLearnedStockName) return g_learnedStockFolder;
    if (publisher == kLearnedSimaddonName) return g_learnedSimaddonFolder;
    if (publisher.empty()) return g_learnedThirdPartyFolder;
    return g_learnedThirdPartyFolder / gf_safeFolderName(publisher);
}

// Where the load found (or would have found) the learned file.
fs::path lf_learnedPath()
{
    const fs::path& loaded = g_parkAirportFileInfo.learnedPath;
    if (!loaded.empty() && lf_insideLearnedFolder(loaded)) return loaded;
    const std::string code = gf_isSafeAirportCode(g_parkAirport.code) ? g_parkAirport.code : "unknown";
    return lf_publisherFolder(g_parkAirportFileInfo.publisher) / gf_xmlFileName(code);
}

std::string lf_clock() { return gf_utcNowHms(); }

} // namespace

void gf_saveParkAirportFile()
{
    AirportFile file;
    file.code = g_parkAirport.code;
    file.airportName = g_parkAirportFileInfo.airportName;
    file.publisher = g_parkAirportFileInfo.publisher;
    file.altitude = g_parkAirportFileInfo.altitude;
    file.rtTrafficWeek = 0;
    file.qfReal = 0;
    file.qfSoft = 0;
    file.stands = lf_selectStands();
    if (g_handmadeAirport) {
        const QualityFactors qf = lf_QualityFactor();
        file.qfReal = qf.real;
        file.qfSoft = qf.soft;
    }
    const fs::path path = lf_learnedPath();
    // A folder that cannot be made is reported like a failed write; leaving
    // the airport goes on either way.
    bool saved = false;
    try {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        saved = !ec && file.write(path, AirportFile::learnedFile, g_handmadeAirport);
    } catch (const std::exception&) {
        saved = false;
    }
    const int updates = g_standUpdates;
    if (saved)
        gf_showMessage(fmt::format("{}{} \"{}\" saved with {} update{} {}", lf_clock(),
                                   g_handmadeAirport ? " handmade" : "", path.string(), updates,
                                   updates == 1 || updates < 0 ? "" : "s",
                                   g_parkingSettingsChanged ? "and one or more parameter changes" : ""),
                       true);
    else
        gf_showMessage(fmt::format("{} saving \"{}\" did not succeed", lf_clock(), path.string()), true);
    g_standUpdates = 0;
    g_parkingSettingsChanged = false;
}
