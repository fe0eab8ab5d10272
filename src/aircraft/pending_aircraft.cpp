// Stand-in answers of the livery tables and the livery matching (see
// pending_aircraft.h).
#include "aircraft/pending_aircraft.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "aircraft/liveries_file.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/strings.h"
#include "foundation/text_file.h"
#include "ui/main_window.h"
#include "ui/messages.h"
#include "ui/status_texts.h"
#include "ui/window_layout.h"

namespace pending {

void processScannedLiveries() {
    lf_readLiveriesScanned();
    g_mainWindow.liveryCount = static_cast<std::int64_t>(g_liveries.size());
    gf_repaint(kStatusBand);
    // Only the count shown in the window outlives this call; code that runs later finds g_liveries
    // empty.
    g_liveries.clear();
}

// ---- livery matching ----------------------------------------------------

namespace {

struct InstalledTitle {
    std::string title;
    std::string model;    // atc_model of the package
    std::string airline;  // atc_parking_codes of the livery
};

// The titles outlive every aircraft: the aircraft hold views into them.
std::deque<InstalledTitle> s_installed;
// Separate from s_installed being empty, so that a simulator folder without titles is not searched
// again for every aircraft.
bool s_installedRead = false;
constexpr std::size_t kRefusedTitleLimit = 20;

std::string lf_lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Appends one entry per [fltsim.x] section of the file. A file that cannot be read adds nothing;
// entries without a title stay in until lf_readInstalledTitles removes them.
void lf_readConfig(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    if (!gf_readExtTextFileToStringVector(file, lines)) return;
    std::string model;
    // Marks where this file's entries begin. The model is filled in from here after the last line,
    // because atc_model may stand below the livery sections it applies to.
    const std::size_t first = s_installed.size();
    bool inLivery = false;
    for (const std::string& raw : lines) {
        const std::string line = gf_trim(raw);
        if (line.empty()) continue;
        if (line.front() == '[') {
            inLivery = lf_lower(line).starts_with("[fltsim.");
            if (inLivery) s_installed.push_back({});
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = lf_lower(gf_trim(line.substr(0, eq)));
        const std::string value = gf_trim(line.substr(eq + 1));
        // Tested before the inLivery check, so the first non-empty atc_model counts whatever
        // section it is in.
        if (key == "atc_model" && model.empty()) model = value;
        if (!inLivery) continue;
        if (key == "title") s_installed.back().title = value;
        // Keeps the first code of the list: "KLM,KLC" gives "KLM". Without a comma find returns
        // npos and substr takes the whole value.
        if (key == "atc_parking_codes") s_installed.back().airline = value.substr(0, value.find(','));
    }
    for (std::size_t i = first; i < s_installed.size(); ++i) s_installed[i].model = model;
}

void lf_readInstalledTitles() {
    // Set before the folder is looked at, so a missing folder also counts as read and is not tried
    // again.
    s_installedRead = true;
    const std::filesystem::path root = std::filesystem::path(SIM_INSTALL_PATH.getValue()) / "SimObjects";
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) return;
    // increment(ec) sets ec anew at each step, so a failed is_regular_file only passes over that
    // entry, while a failed step ends the walk and keeps the titles read so far.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = lf_lower(it->path().filename().string());
        if (it->is_regular_file(ec) && (name == "aircraft.cfg" || name == "sim.cfg")) lf_readConfig(it->path());
    }
    // Must run before matchLivery hands out views: erasing from the middle of the deque moves the
    // remaining strings. An untitled entry could also win the ranking and leave the aircraft
    // without a title.
    std::erase_if(s_installed, [](const InstalledTitle& t) { return t.title.empty(); });
    gf_log(fmt::format("livery stand-in: {} installed titles", s_installed.size()));
}

bool lf_refused(std::string_view title) {
    const auto& refused = matchingLists().uncreatableTitles;
    return std::find(refused.begin(), refused.end(), title) != refused.end();
}

}  // namespace

MatchingLists& matchingLists() {
    static MatchingLists lists;
    return lists;
}

// Replaces the list, so views handed out earlier no longer hold. The airline stays empty, which
// means a type match ranks 2 unless the aircraft's airl is empty too.
void setInstalledTitlesForTest(std::vector<std::pair<std::string, std::string>> titleAndModel) {
    s_installed.clear();
    for (auto& [title, model] : titleAndModel) s_installed.push_back({std::move(title), std::move(model), {}});
    s_installedRead = true;
}

void matchLivery(LiveAircraft& aircraft) {
    if (!s_installedRead) lf_readInstalledTitles();
    // For "B738" the family is "B73", so an installed "B737" ranks 1. A type shorter than three
    // characters has no family; the size check below keeps a short prefix from matching widely.
    const std::string family = aircraft.type.substr(0, 3);
    const InstalledTitle* best = nullptr;
    int bestRank = 0;
    for (const InstalledTitle& t : s_installed) {
        if (lf_refused(t.title)) continue;
        int rank = 0;
        if (t.model == aircraft.type) rank = t.airline == aircraft.airl ? 3 : 2;
        else if (family.size() == 3 && t.model.starts_with(family)) rank = 1;
        // Strictly greater, so among equal ranks the first title read wins. For B738 of KLM, a
        // B738 of another airline (2) gives way to a later B738 of KLM (3).
        if (rank > bestRank) {
            best = &t;
            bestRank = rank;
        }
    }
    aircraft.title = best ? std::string_view(best->title) : std::string_view();
    aircraft.fsltl = best && best->title.find("FSLTL_") != std::string::npos;
}

void liveryNotCreated(const AircraftData& aircraft) {
    gf_showMessage(fmt::format("{} \"{}\" could not be created by your Sim!", aircraft.callsign, aircraft.title), true);
    auto& refused = matchingLists().uncreatableTitles;
    // Keeps each title once and leaves out empty ones, so the limit counts distinct titles. The
    // list holds views, so the text behind aircraft.title must outlive it.
    if (!aircraft.title.empty() && !lf_refused(aircraft.title)) refused.push_back(aircraft.title);
    if (refused.size() >= kRefusedTitleLimit)
        throw vtl::UserErrorException(81, "there are too many liveries that could not be created by Vantrell_P3D!");
}

}  // namespace pending
