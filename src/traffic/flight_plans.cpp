// AI flight plan files (see flight_plans.h).
#include "traffic/flight_plans.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "foundation/durable_write.h"
#include "foundation/log.h"
#include "foundation/parameter_file.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_link_state.h"
#include "simlink/sim_queues.h"
#include "records/aircraft_records.h"
#include "status/messages.h"

// Writes a minimal flight plan for a live aircraft and hands it to the simulator. loadFlightPlan
// checks the route codes, derives the file path from the object id, has the file written and
// passes its path to SimConnect under the shared mutex. The file name depends on the object id
// alone, so removal needs nothing else to find it. The folder has to exist before a plan is
// written.
const FlightPlanFolderPath g_flightPlanFolder;

std::filesystem::path FlightPlanFolderPath::path() const { return g_dataFolder / "orig_dest"; }

// The codes go into the XML unescaped, so this test also keeps markup characters out: "EDDF"
// passes, "A&B" and "ED" do not. The lambda takes unsigned char because isalnum is undefined for
// negative char values.
bool gf_isFlightPlanCode(const std::string& code) {
    return code.size() >= 3 && code.size() <= 4 &&
           std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

bool gf_createFlightPlanFolder() {
    const std::filesystem::path data = g_dataFolder;
    // create_directory makes one level only, so the data folder must come before the plan folder
    // inside it.
    if (!std::filesystem::exists(data)) std::filesystem::create_directory(data);
    const std::filesystem::path plans = g_flightPlanFolder;
    if (!std::filesystem::exists(plans)) std::filesystem::create_directory(plans);
    return std::filesystem::exists(plans);
}

bool gf_writeFlightPlan(const std::filesystem::path& path, const LiveAircraft& aircraft) {
    if (!gf_isFlightPlanCode(aircraft.route.departure) || !gf_isFlightPlanCode(aircraft.route.destination))
        return false;
    const bool ifr = aircraft.category >= 1 && aircraft.category <= 3;
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << kLineEnd
        << "<SimBase.Document Type=\"AceXML\" version=\"4,3\">" << kLineEnd
        << "<FlightPlan.FlightPlan>" << kLineEnd
        << "<FPType>" << (ifr ? "IFR" : "VFR") << "</FPType>" << kLineEnd
        << "<DepartureID>" << aircraft.route.departure << "</DepartureID>" << kLineEnd
        << "<DestinationID>" << aircraft.route.destination << "</DestinationID>" << kLineEnd
        << "</FlightPlan.FlightPlan>" << kLineEnd
        << "</SimBase.Document>" << kLineEnd;
    return gf_writeFileDurably(path, out.str());
}

std::filesystem::path gf_flightPlanPath(std::uint32_t objectId) {
    return g_flightPlanFolder / fmt::format("{}.pln", objectId);
}

void gf_removeFlightPlanFile(std::uint32_t objectId) {
    std::error_code ec;
    // With the error_code overload nothing is thrown, and a file that does not exist leaves ec
    // clear, so only a real failure is logged.
    std::filesystem::remove(gf_flightPlanPath(objectId), ec);
    if (ec) gf_logError(fmt::format("flight plan {}.pln not deleted: {}", objectId, ec.message()));
}

bool gf_removeFlightPlanFolder() {
    try {
        const std::filesystem::path plans = g_flightPlanFolder;
        if (std::filesystem::exists(plans)) std::filesystem::remove_all(plans);
        return !std::filesystem::exists(plans);
    } catch (const std::exception& e) {
        gf_log(fmt::format("gf_removeFlightPlanFolder: {}", e.what()));
        return false;
    }
}

void LiveAircraft::loadFlightPlan() {
    if (route.departure.empty() || route.destination.empty()) return;
    // Feed texts that are no airport codes never reach a plan file.
    if (!gf_isFlightPlanCode(route.departure) || !gf_isFlightPlanCode(route.destination)) return;
    std::filesystem::path path = gf_flightPlanPath(objectId);
    // An emptied path skips the simulator call and leaves loaded false, so a failed write ends in
    // the same message as a refused load.
    if (!gf_writeFlightPlan(path, *this)) path.clear();
    bool loaded = false;
    if (!path.empty()) {
        // Our plan folder's paths are passed as the system's narrow text.
        const std::string narrow = path.string();
        std::lock_guard lock(g_simConnectMutex);
        loaded = SUCCEEDED(SimConnect_AISetAircraftFlightPlan(g_hSimConnect, objectId, narrow.c_str(), kReqFlightPlan));
    }
    if (!loaded) gf_showMessage(shortDescription() + " creating a flight plan failed !", true);
    flightPlanLoaded = loaded;
}
