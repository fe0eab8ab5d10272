// The park airport activation (see park_activation.h).
#include "parking/park_activation.h"

#include <algorithm>
#include <exception>
#include <mutex>

#include <fmt/format.h>

#include "airports/airport_file.h"
#include "airports/airport_lookup.h"
#include "airports/park_airport_file.h"
#include "airports/park_airports.h"
#include "parking/parking_renewal.h"
#include "airports/stand_choice.h"
#include "airports/stand_learning.h"
#include "parking/static_parking.h"
#include "airports/world_airports.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/run_state.h"
#include "foundation/week_time.h"
#include "simlink/sim_link_state.h"
#include "traffic/removal_rules.h"
#include "traffic/readers.h"
#include "records/traffic_filter.h"
#include "traffic/traffic_queue.h"
#include "status/main_window.h"
#include "status/messages.h"
#include "status/parking_controls.h"
#include "status/status_texts.h"
#include "status/window_layout.h"

// Set when lf_lookForParkAirport has chosen an airport; the next call of gf_handleParkAirport
// loads it. Heard callsigns are collected in between.
bool g_newParkAirport = false;
double g_lastUserLat = 0.0;
double g_lastUserLon = 0.0;
std::set<std::string> g_heardCallsigns;

namespace {

// A real quality factor from this on, at an airport of 20 stands or more,
// makes soft learning unnecessary there.
constexpr int kSoftLearningQualityLimit = 45;
constexpr std::size_t kSoftLearningStandLimit = 20;

// A small box at 0/0 counts as no position: 0.0005/0.02 falls in it, -0.0005/0.02 does not.
bool lf_noPosition(const LatLon& p) { return p.lat >= 0.0 && p.lat <= 0.0009 && p.lon >= 0.0 && p.lon <= 0.05; }

bool lf_inSight(double distanceNm)
{
    return distanceNm <= AIRPORT_RANGE.value && g_userAircraft.altitudeAboveGround <= AIRPORT_HEIGHT.value;
}

// The distances of the list from the user; sorted while no destination holds the front.
void lf_updateDistances(const LatLon& user)
{
    const std::lock_guard lock(g_parkAirportsMutex);
    if (g_parkAirports.empty()) return;
    if (user.lat != g_lastUserLat || user.lon != g_lastUserLon) {
        g_lastUserLat = user.lat;
        g_lastUserLon = user.lon;
        // With a destination set, a move changes neither the stored distances nor the order, so
        // the destination keeps the front. The stored distance can therefore be old;
        // lf_lookForParkAirport and lf_checkParkAirport compute their own.
        if (!DESTINATION.getValue().empty()) return;
        for (ParkAirport& p : g_parkAirports) p.distanceNm = gf_distanceNm(user, {p.lat, p.lon});
        g_parkAirports.sort([](const ParkAirport& a, const ParkAirport& b) { return a.distanceNm < b.distanceNm; });
    } else {
        ParkAirport& front = g_parkAirports.front();
        front.distanceNm = gf_distanceNm(user, {front.lat, front.lon});
    }
}

std::optional<ParkAirport> lf_frontParkAirport()
{
    const std::lock_guard lock(g_parkAirportsMutex);
    if (g_parkAirports.empty()) return std::nullopt;
    // A copy, so the caller can go on using it after the lock is released and the list is sorted
    // again.
    return g_parkAirports.front();
}

// The soft learning gate of the loaded airport.
void lf_gateSoftLearning(const QualityFactors& qf)
{
    // Either condition is enough: quality 50 with 19 stands keeps learning open, 45 with 20 stands
    // closes it. The stands must be loaded by now.
    if (qf.real < kSoftLearningQualityLimit || g_stands.size() < kSoftLearningStandLimit) {
        g_softLearningAllowed = true;
        LEARN_SOFT.enable(true);
        return;
    }
    g_softLearningAllowed = false;
    if (!LEARN_SOFT.value) return;
    LEARN_SOFT.store(false);
    LEARN_SOFT.setChecked(false);
    LEARN_SOFT.enable(false);
    // Marks the switched-off option as a change, so that lf_leaveParkAirport saves the airport
    // file if static parking is active.
    g_parkingSettingsChanged = true;
}

// The loaded airport in the park airport list, with the stand the user
// stands on; its reserved stand becomes the active one when the airport has it.
void lf_takeReservedStand()
{
    std::string reserved;
    // The user's stand is noted only once the on-ground state is known; until then the list is
    // just read for an earlier reservation.
    if (g_userOnGroundKnown) {
        const std::string userStand = gf_nearestStandName({g_userAircraft.lat, g_userAircraft.lon});
        reserved = gf_noteLoadedParkAirport({g_parkAirport.code, userStand, g_parkAirport.lat, g_parkAirport.lon, 0.0},
                                            DESTINATION.getValue());
    } else {
        const std::lock_guard lock(g_parkAirportsMutex);
        const auto it = std::find_if(g_parkAirports.begin(), g_parkAirports.end(),
                                     [](const ParkAirport& p) { return p.icao == g_parkAirport.code; });
        if (it != g_parkAirports.end()) reserved = it->reservedStand;
    }
    // Without a reservation reservedStandFound stays as it was; a named stand sets it to true or
    // false, by whether the airport has that stand.
    if (reserved.empty()) {
        gf_setActiveReservedStand("");
    } else if (gf_findStandByName(reserved) != g_stands.end()) {
        gf_setActiveReservedStand(reserved);
        g_mainWindow.reservedStandFound = true;
    } else {
        g_mainWindow.reservedStandFound = false;
        gf_setActiveReservedStand("");
    }
    gf_repaint(kParkingBand);
}

// The live aircraft on the airport's ground leave with it; none keeps a stand
// number of its stand list.
void lf_releaseLiveAircraft()
{
    gf_sweepRecords(g_liveAircraft, [](LiveAircraft& a) {
        a.standLat = 0.0;
        a.standLon = 0.0;
        a.standHeading = 0.0;
        a.standId = 0;
        a.cargoStand = false;
        const bool onTheGround =
            a.state == pushback || a.state == engineStart || a.state == taxi || a.state == takeOff || a.state == parked;
        if (!onTheGround) return;
        // An aircraft already in the simulator is removed at once. For one whose creation is
        // requested, dropping the request is tried first; if that fails, the mark has it removed
        // once it exists.
        if (a.simStatus == inSim)
            a.removeAircraft();
        else if (a.simStatus == createRequested && !gf_dropLiveCreationRequest(a.callsign))
            a.removeWhenCreated = true;
    });
}

} // namespace

// Takes one step per call. A finished renewal first gives back the controls and recounts; then a
// pending airport is loaded, which ends the call. Otherwise the active airport is checked or, when
// g_parkAirport.code is empty, a new one is looked for.
void gf_handleParkAirport(bool atStart)
{
    if (g_staticRenewalBusy && g_staticParkingQueue.empty()) {
        gf_enableParkingControls();
        gf_clearMessage();
        gf_countParkedStatic(true);
        gf_countParkedLive(true);
    }
    if (g_newParkAirport) {
        gf_clearMessage();
        // Cleared before the load, so that a file that fails is not loaded again by the next call;
        // lf_leaveParkAirport then opens the way for a new search.
        g_newParkAirport = false;
        const std::string failure = lf_loadParkAirport();
        if (!failure.empty()) {
            gf_showMessage(failure, true);
            lf_leaveParkAirport();
        } else {
            lf_calculateStaticParking();
        }
        DESTINATION.enable(true);
        return;
    }
    const LatLon user{g_userAircraft.lat, g_userAircraft.lon};
    if (lf_noPosition(user)) return;
    lf_updateDistances(user);
    if (!g_parkAirport.code.empty())
        lf_checkParkAirport(user);
    else
        lf_lookForParkAirport(user, atStart);
}

void lf_lookForParkAirport(const LatLon& user, bool atStart)
{
    if (g_userOnGround) {
        const std::optional<Airport> airport = gf_closestAirport(user);
        if (!airport) {
            gf_showMessage("User aircraft on the ground, no airport in sight", true);
            return;
        }
        // Asked before the airport is set, so that a missing file leaves no airport active and the
        // search repeats at the next call.
        if (!gf_airportFileAvailable(airport->code)) {
            gf_showMessage(fmt::format("User aircraft on the ground at {}, no airport file found", airport->code),
                           true);
            return;
        }
        gf_log(fmt::format("User aircraft on the ground at {}", airport->code));
        lf_setParkAirport(airport->code);
        g_newParkAirport = true;
        lf_startStaticCollection(atStart);
        return;
    }
    DESTINATION.enable(true);
    const std::optional<ParkAirport> front = lf_frontParkAirport();
    if (!front) return;
    const double d = gf_distanceNm(user, {front->lat, front->lon});
    // The order counts: lf_setParkAirport already changes the active airport, so it may run only
    // when the front one is in sight.
    if (lf_inSight(d) && lf_setParkAirport(front->icao)) {
        g_newParkAirport = true;
        lf_startStaticCollection(false);
        // After the collection start, which clears the message line.
        gf_showMessage(fmt::format("{} in sight at {:.1F} nm", front->icao, d), true);
    }
}

void lf_checkParkAirport(const LatLon& user)
{
    if (g_userOnGround) return;
    const double dA = gf_distanceNm(user, g_parkAirport.position());
    if (lf_inSight(dA)) {
        const std::optional<ParkAirport> front = lf_frontParkAirport();
        if (!front || front->icao == g_parkAirport.code) return;
        const double dF = gf_distanceNm(user, {front->lat, front->lon});
        // With a range of 20 nm and the height within its limit, the current airport at 12 nm
        // gives way to a front one at 8 nm, but stays when that one is at 14 nm. Equal distances
        // also lead to a change.
        if (!lf_inSight(dF) || dF > dA) return;
        gf_log(fmt::format("\n{} {} is in sight ({:.1F} nm), parked aircraft at {} will be removed first",
                           gf_weekTimeHms(), front->icao, dF, g_parkAirport.displayName()));
    } else {
        gf_log(fmt::format("\n{} {} is out of sight ({:.1F} nm), parked aircraft will be removed", gf_weekTimeHms(),
                           g_parkAirport.displayName(), dA));
    }
    // This only closes the airport; its code is empty afterwards, so the next gf_handleParkAirport
    // call looks for the new one.
    gf_closeParkAirport();
}

bool lf_setParkAirport(const std::string& icao)
{
    const std::optional<Airport> airport = gf_findAirport(icao);
    // An unknown code leaves the previous airport and its filter untouched.
    if (!airport) return false;
    g_parkAirport = *airport;
    gf_setParkAirportFilter({airport->code, airport->iata, airport->lat, airport->lon, airport->alt});
    gf_setStatusText(&MainWindow::parkAirportName, airport->displayName(), kParkingBand);
    gf_log(fmt::format("The park airport is {}", airport->displayName()));
    return true;
}

void lf_startStaticCollection(bool showMessage)
{
    gf_disableParkingControls();
    {
        const std::lock_guard lock(g_trafficQueueMutex);
        // Emptied before collecting is switched on, so that callsigns left from an earlier airport
        // do not count for this one.
        g_trafficReader.heardCallsigns.clear();
    }
    g_trafficReader.collectHeard = true;
    if (showMessage) gf_showMessage("Calculating static parked aircraft ...", false);
}

void lf_takeHeardCallsigns()
{
    // Emptying this set first makes the swap leave an empty one to the reader, and the lock stays
    // short because no callsign is copied.
    g_heardCallsigns.clear();
    g_trafficReader.collectHeard = false;
    const std::lock_guard lock(g_trafficQueueMutex);
    g_heardCallsigns.swap(g_trafficReader.heardCallsigns);
}

// Returns an empty text on success and otherwise the message for the user, which makes
// gf_handleParkAirport leave the airport again.
std::string lf_loadParkAirport()
{
    gf_clearStands();
    QualityFactors qf;
    std::string failure;
    try {
        const std::string source = gf_findAirportFile(g_parkAirport.code);
        if (source.empty()) return fmt::format("{} not found", g_parkAirport.code);
        g_parkAirportFileInfo = {};
        failure = gf_readApf(source, g_parkAirportFileInfo, qf);
    } catch (const vtl::UserErrorException& e) {
        // A broken airport file leaves the airport; the traffic goes on.
        failure = e.what();
    } catch (const std::exception& e) {
        failure = fmt::format("{} not loaded: {}", g_parkAirport.code, e.what());
    }
    // The simulator link finds the user's stand among these from now on.
    gf_publishStandSnapshot();
    // Both steps need the stands just read: the gate counts them, and the reserved stand is looked
    // up among them.
    if (failure.empty()) {
        lf_gateSoftLearning(qf);
        g_stands.shrink_to_fit();
        lf_takeReservedStand();
    }
    g_mainWindow.parkAirportActive = failure.empty();
    gf_setStatusText(&MainWindow::parkAirportInfo, g_parkAirportFileInfo.airportName, kParkingBand);
    g_standUpdates = 0;
    return failure;
}

void gf_closeParkAirport()
{
    // Waiting static aircraft go before the placed ones. Static and live aircraft are both
    // released while the airport and its stands are still set, since lf_leaveParkAirport empties
    // them.
    g_staticParkingQueue.clear();
    gf_removeAllParkedStatic();
    lf_releaseLiveAircraft();
    lf_leaveParkAirport();
    // MAX_LIVE can differ from the user's limit while an airport is active; here it returns to the
    // value lf_initialise kept.
    if (MAX_LIVE.value != g_userMaxLive) {
        MAX_LIVE.store(g_userMaxLive);
        MAX_LIVE.showValue();
        gf_applyMaxLive();
    }
}

void lf_leaveParkAirport()
{
    // Saving comes first, because the airport and its stands are emptied below. Without active
    // static parking nothing is saved, even if settings changed.
    if (g_staticParkingActive && (g_parkingSettingsChanged || g_standUpdates > 0)) {
        gf_saveParkAirportFile();
        g_standUpdates = 0;
    }
    g_handmadeAirport = false;
    g_staticParkingActive = false;
    g_rtTrafficWeek = 0;
    g_flushStaticButton.enable(false);
    parking_percentage.enable(false);
    g_parkAirport = {};
    gf_setParkAirportFilter({});
    g_trafficReader.setParkElevation(std::nullopt);
    gf_setStatusText(&MainWindow::parkAirportName, "", kParkingBand);
    gf_setActiveReservedStand("");
    // exchange sets the shown number to 0 and returns the old one, so this repaint is asked for
    // only when the number changes.
    if (g_mainWindow.standUpdatesShown.exchange(0) != 0) gf_repaint(kParkingBand);
    g_removeList.clear();
    g_staticParkingQueue.clear();
    gf_clearStands();
    g_mainWindow.parkAirportActive = false;
    gf_setStatusText(&MainWindow::parkAirportInfo, "", kParkingBand);
    gf_setStatusText(&MainWindow::airportFileSource, "", kParkingBand);
    g_mainWindow.handmadeFile = false;
    gf_repaint(kParkingBand);
}
