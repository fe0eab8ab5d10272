// The park airport list (see park_airports.h).
#include "airports/park_airports.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <unordered_set>

#include <fmt/format.h>

#include "airports/airport_paths.h"
#include "airports/stand_choice.h"
#include "airports/world_airports.h"
#include "foundation/log.h"
#include "foundation/strings.h"
#include "foundation/text_file.h"
#include "simlink/sim_link_state.h"
#include "status/main_window.h"
#include "status/messages.h"
#include "status/status_texts.h"
#include "status/window_layout.h"

namespace fs = std::filesystem;

std::list<ParkAirport> g_parkAirports;
std::mutex g_parkAirportsMutex;
std::string g_activeReservedStand;

namespace {

std::atomic<ReservedStandRemoval> s_reservedStandRemoval{nullptr};

constexpr const char* kListName = "my_park_airports.txt";
// A line of the list is a code and a stand name; a longer one is no line of it.
constexpr std::size_t kLongestLine = 1000;
constexpr std::size_t kLongestShownText = 60;

// An outside text as a log or message line shows it: control characters as
// '?', cut to a readable length.
std::string lf_shown(std::string_view text)
{
    std::string shown(text.substr(0, kLongestShownText));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    if (text.size() > kLongestShownText) shown += "...";
    return shown;
}

std::string lf_plural(std::size_t n) { return n > 1 ? "s" : ""; }

// The trimmed fields of a line; a comma at the end of the line (before any
// blanks and the CR of a CR LF line end) gives no empty last field, so the
// "EDDF," and "EDDF,A1," the program writes read back as one and two fields.
// The CR of a CR LF line end goes first, so that such a line reads as its LF twin.
std::vector<std::string> lf_fields(std::string_view line)
{
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string> fields = gf_splitComma(std::string(line));
    if (fields.size() > 1 && fields.back().empty()) fields.pop_back();
    return fields;
}

// Removes the lines the reader skips as doubles (a later line of an airport
// it has read already): the file is sorted when written, and a double sorted
// in front would otherwise be the one read next time.
void lf_dropSkippedDoubles(std::vector<std::string>& lines)
{
    std::unordered_set<std::string> listed;
    std::erase_if(lines, [&](const std::string& line) {
        const std::vector<std::string> fields = lf_fields(line);
        if (fields.empty() || fields.size() >= 3 || !gf_findAirport(fields[0])) return false;
        return !listed.insert(fields[0]).second;
    });
}

// The front entry's line of the file.
std::string lf_frontLine(const ParkAirport& front)
{
    return front.reservedStand.empty() ? front.icao : fmt::format("{},{}", front.icao, front.reservedStand);
}

// The entry's line of the file (the front entry's, unless another is named);
// the mutex held.
void lf_updateMyParkAirportsFile(const ParkAirport* entry = nullptr)
{
    if (entry == nullptr && g_parkAirports.empty()) return;
    const ParkAirport& front = entry != nullptr ? *entry : g_parkAirports.front();
    const std::string newLine = lf_frontLine(front);
    std::vector<std::string> lines;
    TextFileIn in;
    if (in.open(g_myParkAirportsPath)) {
        in.readLines(lines);
        in.stream.close();
        const bool updated =
            std::any_of(lines.begin(), lines.end(), [&](std::string& line) { return lf_updateParkAirportLine(line, front); });
        if (!updated) {
            lines.insert(lines.begin(), newLine);
            gf_log(fmt::format("{}:{} new entry", kListName, lf_shown(newLine)));
        }
    } else {
        std::error_code ec;
        if (std::filesystem::exists(g_myParkAirportsPath, ec) || ec) {
            // A list that is there but cannot be read is never replaced by one line.
            gf_logError(fmt::format("{} could not be read, it stays as it is", g_myParkAirportsPath.string()));
            return;
        }
        lines = {newLine};
        gf_log(fmt::format("{} created with {}", kListName, lf_shown(newLine)));
    }
    lf_dropSkippedDoubles(lines);
    std::stable_sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    if (!gf_writeLinesToFile(lines, g_myParkAirportsPath))
        gf_logError(fmt::format("{} could not be written, the old file stays", g_myParkAirportsPath.string()));
}

void lf_showMessages(const std::vector<std::string>& messages)
{
    for (const std::string& m : messages) gf_showMessage(m, true);
}

// One line; `listed` holds the codes of g_parkAirports (the duplicate test
// of a long list would otherwise walk the whole list for every line).
void lf_parseLine(bool& result, const std::string& line, std::vector<std::string>& messages,
                  std::unordered_set<std::string>& listed)
{
    const std::vector<std::string> fields = lf_fields(line);
    if (fields.empty()) return;
    if (fields.size() >= 3) {
        gf_logError(fmt::format("{}:{} wrong syntax, skipped", kListName, lf_shown(line)));
        return;
    }
    const std::optional<Airport> airport = gf_findAirport(fields[0]);
    if (!airport) {
        messages.push_back(fmt::format("airport {} is unknown", lf_shown(fields[0])));
        result = false;
        return;
    }
    if (!listed.insert(fields[0]).second) {
        gf_logError(fmt::format("{}:{} double, skipped", kListName, fields[0]));
        return;
    }
    g_parkAirports.push_back({fields[0], fields.size() == 2 ? fields[1] : std::string(), airport->lat, airport->lon, 0.0});
}

// The mutex held; messages are shown by the caller after releasing it.
bool lf_readMyParkAirportsLocked(std::vector<std::string>& messages)
{
    bool result = true;
    g_parkAirports.clear();
    try {
        std::ifstream in(g_myParkAirportsPath, std::ios::binary);
        if (!in) {
            gf_log(fmt::format("{} not found", g_myParkAirportsPath.string()));
        } else {
            std::string line;
            std::size_t lineNumber = 0;
            std::unordered_set<std::string> listed;
            while (std::getline(in, line)) {
                ++lineNumber;
                if (line.size() > kLongestLine) {
                    gf_logError(fmt::format("{}:{} line {} is too long, skipped", kListName, lf_shown(line), lineNumber));
                    continue;
                }
                lf_parseLine(result, line, messages, listed);
            }
        }
        if (!g_parkAirports.empty())
            gf_log(fmt::format("{} park airport{} read from \"{}\"", g_parkAirports.size(),
                               lf_plural(g_parkAirports.size()), kListName));
        if (g_parkAirports.size() > kManyParkAirports)
            messages.push_back(fmt::format("Warning: There are a lot of airports ({}) in {}, that will cost VNTR much "
                                           "cpu time, and may give stutters",
                                           g_parkAirports.size(), kListName));
        lf_addThirdPartyParkAirports();
    } catch (const std::exception& e) {
        gf_logError(fmt::format("lf_readMyParkAirports {}", e.what()));
        result = false;
    }
    return result;
}

} // namespace

void gf_setReservedStandRemoval(ReservedStandRemoval removal) { s_reservedStandRemoval = removal; }

bool lf_inParkAirportList(const std::string& icao)
{
    return std::any_of(g_parkAirports.begin(), g_parkAirports.end(),
                       [&](const ParkAirport& p) { return p.icao == icao; });
}

void lf_parseParkAirportLine(bool& result, const std::string& line, std::vector<std::string>& messages)
{
    std::unordered_set<std::string> listed;
    for (const ParkAirport& p : g_parkAirports) listed.insert(p.icao);
    lf_parseLine(result, line, messages, listed);
}

void lf_addThirdPartyParkAirports()
{
    const std::size_t before = g_parkAirports.size();
    for (const fs::directory_entry& entry : fs::directory_iterator(g_thirdPartyFolder)) {
        if (!entry.is_regular_file()) continue;
        const std::string code = entry.path().stem().string();
        if (lf_inParkAirportList(code)) continue;
        if (const std::optional<Airport> airport = gf_findAirport(code))
            g_parkAirports.push_back({code, {}, airport->lat, airport->lon, 0.0});
    }
    const std::size_t added = g_parkAirports.size() - before;
    if (added > 0)
        gf_log(fmt::format("{} park airport{} added from my_thirdparty folder(-s) ", added, lf_plural(added)));
}

bool lf_readMyParkAirports()
{
    std::vector<std::string> messages;
    bool result = false;
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        result = lf_readMyParkAirportsLocked(messages);
    }
    lf_showMessages(messages);
    return result;
}

bool lf_updateParkAirportLine(std::string& line, const ParkAirport& front)
{
    const std::vector<std::string> fields = lf_fields(line);
    if (fields.empty() || fields[0] != front.icao) return false;
    line = fmt::format("{},{}", front.icao, front.reservedStand);
    gf_log(fmt::format("{}:{},{} updated stand", kListName, fields[0], front.reservedStand));
    return true;
}

void gf_updateMyParkAirportsFile()
{
    const std::lock_guard lock(g_parkAirportsMutex);
    lf_updateMyParkAirportsFile();
}

void gf_putParkAirportFirst(const std::string& icao, double lat, double lon)
{
    const std::lock_guard lock(g_parkAirportsMutex);
    const auto it = std::find_if(g_parkAirports.begin(), g_parkAirports.end(),
                                 [&](const ParkAirport& p) { return p.icao == icao; });
    if (it != g_parkAirports.end()) {
        g_parkAirports.splice(g_parkAirports.begin(), g_parkAirports, it);
        return;
    }
    g_parkAirports.push_front({icao, {}, lat, lon, 0.0});
    lf_updateMyParkAirportsFile();
}

void gf_reserveStandAtFirstParkAirport(const std::string& activeCode, const std::string& stand)
{
    const std::lock_guard lock(g_parkAirportsMutex);
    if (g_parkAirports.empty() || activeCode.empty()) return;
    ParkAirport& front = g_parkAirports.front();
    if (front.icao != activeCode || front.reservedStand == stand) return;
    front.reservedStand = stand;
    lf_updateMyParkAirportsFile();
}

// The caller runs it only while no static parking renewal is running.
bool gf_rereadParkAirports(bool checkReservedStand, std::string& message)
{
    std::vector<std::string> messages;
    bool read = false;
    ParkAirport front;
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        read = lf_readMyParkAirportsLocked(messages);
        if (!g_parkAirports.empty()) front = g_parkAirports.front();
    }
    lf_showMessages(messages);
    if (!read) return false;
    if (checkReservedStand && g_userOnGroundKnown && !front.icao.empty() && front.icao == g_parkAirport.code &&
        gf_statusText(&MainWindow::userStandName).empty() && !front.reservedStand.empty() &&
        front.reservedStand != g_activeReservedStand) {
        message = fmt::format("reserved stand changed from \"{}\" to \"{}\"", g_activeReservedStand, front.reservedStand);
        if (!g_activeReservedStand.empty())
            if (const auto old = gf_findStandByName(g_activeReservedStand); old != g_stands.end()) old->reserved = false;
        gf_setActiveReservedStand(front.reservedStand);
        if (const ReservedStandRemoval removal = s_reservedStandRemoval.load()) removal();
        if (const auto stand = gf_findStandByName(g_activeReservedStand); stand != g_stands.end()) stand->reserved = true;
        gf_repaint(kParkingBand);
    }
    if (message.empty()) message = "park airports and stands are okay";
    return true;
}

void gf_setActiveReservedStand(const std::string& name)
{
    g_activeReservedStand = name;
    gf_setStatusText(&MainWindow::reservedStandName, name, kParkingBand);
}

std::string gf_noteLoadedParkAirport(const ParkAirport& airport, const std::string& destination)
{
    const std::lock_guard lock(g_parkAirportsMutex);
    const auto same = [&](const ParkAirport& p) { return p.icao == airport.icao; };
    if (!g_parkAirports.empty() && same(g_parkAirports.front())) {
        ParkAirport& front = g_parkAirports.front();
        if (!airport.reservedStand.empty() && airport.reservedStand != front.reservedStand) {
            front.reservedStand = airport.reservedStand;
            lf_updateMyParkAirportsFile();
        }
        return front.reservedStand;
    }
    // The destination keeps the front while it is set; the airport the user
    // stands at goes behind it.
    auto at = g_parkAirports.begin();
    if (!destination.empty() && !g_parkAirports.empty() && g_parkAirports.front().icao == destination) ++at;
    const auto listed = std::find_if(g_parkAirports.begin(), g_parkAirports.end(), same);
    if (listed != g_parkAirports.end()) {
        // A user not on a stand keeps the reserved stand the list names.
        g_parkAirports.splice(at, g_parkAirports, listed);
        if (airport.reservedStand.empty() || airport.reservedStand == listed->reservedStand)
            return listed->reservedStand;
        listed->reservedStand = airport.reservedStand;
        lf_updateMyParkAirportsFile(&*listed);
        return listed->reservedStand;
    }
    const auto added = g_parkAirports.insert(at, airport);
    lf_updateMyParkAirportsFile(&*added);
    return added->reservedStand;
}
