// The program's own side of the frame's calls (the list in frame_calls.h): each
// function forwards to the unit that serves the call.
#include "frame/services.h"

#include "aircraft/dbase.h"
#include "aircraft/livery_matching.h"
#include "aircraft/livery_scan.h"
#include "aircraft/livery_tables.h"
#include "aircraft/matching_summary.h"
#include "airports/airport_scan.h"
#include "update/version_check.h"

#include "foundation/folder_files.h"
#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "foundation/run_state.h"
#include "foundation/sim_detect.h"
#include "foundation/week_time.h"
#include "foundation/worker_pool.h"
#include "foundation/workers.h"
#include "frame/command_actions.h"
#include "frame/main_loop.h"
#include "frame/option_input.h"
#include "airports/airport_state.h"
#include "parking/park_activation.h"
#include "airports/park_airports.h"
#include "parking/parking_renewal.h"
#include "airports/world_airports.h"
#include "platform/simconnect.h"
#include "platform/window_shell.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_link_state.h"
#include "simlink/sim_queues.h"
#include "records/aircraft_records.h"
#include "traffic/flight_plans.h"
#include "airports/injection_range.h"
#include "traffic/collision_rules.h"
#include "traffic/placement.h"
#include "traffic/sim_event_drain.h"
#include "traffic/traffic_step.h"
#include "status/reader_status.h"
#include "traffic/readers.h"
#include "traffic/removal_rules.h"
#include "traffic/rt_server.h"
#include "records/traffic_filter.h"
#include "traffic/traffic_queue.h"
#include "status/main_window.h"
#include "status/messages.h"
#include "ui/option_controls.h"
#include "status/status_counts.h"

#include <algorithm>
#include <thread>

namespace {

// Screen areas repainted by the frame.
constexpr shell::Rect kStatusArea{0, 28, 880, 112};
constexpr shell::Rect kOptionsArea{0, 112, 880, 392};

void lf_invalidate(const shell::Rect& area) { shell::gf_shell().invalidate(area); }

} // namespace

namespace program {

// ---- the status window ----
void showMessage(const std::string& text, bool log) { gf_showMessage(text, log); }
void clearMessage() { gf_clearMessage(); }
void showError(std::string_view text) { gf_showError(text); }
void clearErrorText() { gf_clearError(); }
void repaintStatusArea() { lf_invalidate(kStatusArea); }
void repaintOptionsArea() { lf_invalidate(kOptionsArea); }
void updateStatusCounts() { gf_updateStatusCounts(); }
// The value is stored before the area is invalidated, so the repaint that follows already finds
// the new minutes. The other show functions here keep the same order. This one repaints the
// options area, while the counts and connection states below belong to the status area.
void showNextRenewalMinutes(int minutes) {
    g_mainWindow.renewalCountdown = minutes;
    lf_invalidate(kOptionsArea);
}
// Both counts are set before the single invalidate, so one repaint shows them together and never a
// new count beside an old one.
void showAirportFileCounts(int simaddon, int thirdparty) {
    g_mainWindow.simaddonCount = simaddon;
    g_mainWindow.thirdpartyCount = thirdparty;
    lf_invalidate(kStatusArea);
}
void showSimConnected(bool connected) {
    g_mainWindow.simConnected = connected;
    lf_invalidate(kStatusArea);
}
// Sets what the window shows, which is a separate flag from g_rtClientConnected, the one
// realTrafficConnected() reads. A change of the connection reaches the window only through a call
// of this function.
void showRealTrafficConnected(bool connected) {
    g_rtConnectedShown = connected;
    lf_invalidate(kStatusArea);
}
void showRealTrafficError(bool error) {
    g_mainWindow.rtNotUsed = error;
    lf_invalidate(kStatusArea);
}
void resetStatusWindow() { gf_resetStatusWindow(); }
void advanceMessageClock() { gf_messageClockTick(); }
void disableParkingControls() { gf_disableParkingControls(); }
void setTopmost(bool topmost) { shell::gf_shell().setTopmost(topmost); }
// One stalled reader of the two is enough. The states are read one after the other, so the result
// is no common snapshot of both.
bool stalledReaderShown() {
    return g_trafficReaderState == kReaderStalled || g_weatherReaderState == kReaderStalled;
}

// ---- the start-up thread ----
void loadParameters() { gf_loadParameters(); }
void checkForNewVersion() { gf_checkForNewVersion(); }
void readDbase() { gf_readDbase(); }
void detectP3d() { lf_detectP3d(); }
bool readWorldAirports() { return gf_readWorldAirports(); }
void clearLiveryTables() { gf_clearLiveryTables(); }
void scanLiveries() { gf_scanLiveries(); }
void scanAddonAirports() { gf_scanAddonAirports(); }
bool createFlightPlanFolder() { return gf_createFlightPlanFolder(); }
bool removeFlightPlanFolder() { return gf_removeFlightPlanFolder(); }
bool readMyParkAirports() { return lf_readMyParkAirports(); }
// Reduces the airport record to its position. An unknown code gives nullopt, not a position of
// 0/0, and gf_processDestination relies on that to tell an unknown destination from a known one.
std::optional<LatLon> findAirport(const std::string& code) {
    if (const std::optional<Airport> airport = gf_findAirport(code)) return airport->position();
    return std::nullopt;
}
// While the main loop is not running, gf_setDestination comes back into this list through
// putParkAirportFirst and changes the airport list at once. Once the loop runs, it leaves a
// request for the loop instead.
void setDestination(const std::string& code, LatLon position) { gf_setDestination(code, position); }
void putParkAirportFirst(const std::string& code, LatLon position) {
    gf_putParkAirportFirst(code, position.lat, position.lon);
}
void autoRange() { gf_autoRange(); }
// Ends the automatic 10 NM state and returns to the saved range. The saved number is clamped to
// the option's limits before it is applied, and the box is refreshed last, after the range has
// been set.
void restoreLateralRange() {
    g_autoRange10Nm = false;
    gf_setLateralRange(LATERAL_RANGE.clamp(g_savedLateralRange));
    LATERAL_RANGE.showValue();
}
int countFilesInFolder(const std::filesystem::path& folder) { return gf_countFilesInFolder(folder); }
// Also sets the count of running workers back to 0, so it belongs before a scan begins. Called in
// the middle of one, it would drop the tasks that have already counted themselves, and
// runningWorkers() could then report too few.
void setWorkerLimit(int limit) {
    g_workerLimit = limit;
    g_runningWorkers = 0;
}

// ---- the run phase ----
void reserveTrafficContainers() { gf_reserveTrafficContainers(); }
void reserveMatchingLists() { gf_reserveMatchingLists(); }
void initSimConnectQueues(int simulatorVersion) { gf_initSimConnectQueues(simulatorVersion); }
void startSimClient() { gf_startSimClient(); }
bool simRunning() { return g_simRunning.load(); }
bool userOnGroundKnown() { return g_userOnGroundKnown.load(); }
bool userOnGround() { return g_userOnGround.load(); }
// The user aircraft's data once a second (request 108, definition 409).
bool requestUserOnGroundEverySecond() {
    // The lock keeps other threads from using the connection during the call. Success only means
    // that the request was sent: the data arrives later as messages, and so does a refusal by the
    // simulator.
    std::lock_guard lock(g_simConnectMutex);
    return SUCCEEDED(SimConnect_RequestDataOnSimObject(g_hSimConnect, kReqUserOnGround, kDefUserOnGround,
                                                       SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_SECOND));
}
// Keeps the whole answer in g_userAircraft and returns the position from there, so later calls of
// userAircraftPosition() give the same position without asking the simulator again.
LatLon requestUserPosition() {
    g_userAircraft = gf_requestUserPosition();
    return userAircraftPosition();
}
void requestUserTitleAndModel() { gf_requestUserTitleAndModel(); }
int countSimConnectError() { return gf_countSimConnectError(); }
void startRealTrafficServer(const std::string& port) { gf_startRealTrafficServer(port); }
void connectRealTraffic() { gf_connectRealTraffic(); }
bool realTrafficConnected() { return g_rtClientConnected.load(); }
bool rtProfessional() { return g_rtProfessional.load(); }
void setRtProfessional(bool professional) { g_rtProfessional = professional; }
std::int64_t simTimeUtc() { return g_simTimeUtc.load(); }
void sendSimTime(std::int64_t seconds) { gf_sendSimTime(seconds); }
void sendUserPosition() { gf_sendUserPosition(); }
void closeRealTraffic() { gf_closeRealTraffic(); }
void runWeatherReader(std::uint16_t port) { gf_runWeatherReader(port); }
void runTrafficReader(std::uint16_t port) { gf_runTrafficReader(port); }
void stopReaders() { gf_stopReaders(); }
void resetReaderState() {
    gf_resetReaderState();
    g_readerError = false;
}
bool readerError() { return g_readerError.load(); }
void setReferencePosition(LatLon position) { g_trafficReader.setReferencePosition(position); }
double lastTrafficTimestamp() { return g_trafficReader.lastTimestamp.load(); }
void setAcceptTraffic(bool accept) { gf_setAcceptTraffic(accept); }

// ---- the main loop ----
void trafficTick() { gf_trafficTick(); }
void drainSimEvents() { gf_drainSimEvents(); }
// Tests and clears the flag in one atomic step, so a second is taken by one caller only and a flag
// set at the same moment is not lost. Seconds do not add up: if the flag is set twice before a
// call, the first call returns true and the next one false.
bool takeNewSecond() {
    bool expected = true;
    return g_newSecond.compare_exchange_strong(expected, false);
}
// No positions are sent while the flight does not run.
void emptyPositionBuffers() {
    // Both buffers are emptied under one lock. Clearing just one would leave old positions in the
    // other, to be sent later.
    std::lock_guard lock(g_simConnectMutex);
    g_positionBack->clear();
    g_positionFront->clear();
}
void handleParkAirport(bool atStart) { gf_handleParkAirport(atStart); }
void refreshReaderIndicators() { gf_refreshReaderIndicators(); }
std::string reservedStandName() { return g_activeReservedStand; }
void removeAircraftAtReservedStand() { gf_removeAircraftAtReservedStand(); }
bool rereadParkAirports(std::string& message) { return gf_rereadParkAirports(true, message); }
bool staticRenewalBusy() { return g_staticRenewalBusy.load(); }
void startHeardCallsignCollection() { lf_startStaticCollection(false); }
// Needs a code and at least one stand: an airport with a code but an empty stand list gives false.
// parkAirportActive() below asks the park airport filter and looks at the code alone.
bool parkAirportWithStands() { return !g_parkAirport.code.empty() && !g_stands.empty(); }
bool parkAirportActive() { return !gf_parkAirportFilter().code.empty(); }
void parkingAdjustments() { gf_parkingAdjustments(); }
bool staticParkingActive() { return g_staticParkingActive.load(); }
void flushUnmatched() { g_unmatched.clear(); }
void logNoMatchList() { gf_logNoMatchList(); }
void logMatchingSummary() { gf_logMatchingSummary(); }
// Titles are matched anew after this. It matters when MATCHING_DEPTH is raised, because results
// found at the lower depth would otherwise stay in use.
void emptyMatchingCache() { g_titleCache.clear(); }
// Unpacks the week time stored in g_weekTimeNow instead of reading the clock again, as weekTime()
// does.
void compareNewLiveWithStatics() { gf_compareNewLiveWithStatics(WeekTime::fromPacked(g_weekTimeNow.load())); }
void removeAllParkedStatic() { gf_removeAllParkedStatic(); }
void avoidCollisionUserGnd() { gf_avoidCollisionUserGnd(); }
void avoidCollisionUserAir() { gf_avoidUserAirCollisions(); }
void avoidLiveParkedCollisions() { gf_avoidLiveParkedCollisions(); }
void removeBlockedCallsign(const std::string& callsign) { gf_removeBlockedCallsign(callsign); }
void applyMaxLive() { gf_applyMaxLive(); }
void setParkedNavLights(bool on) { gf_setParkedNavLights(on); }
bool parkedAircraftPresent() { return !g_parkedAircraft.empty(); }
void removeParkedDuplicates() { gf_removeParkedDuplicates(); }
// The position last stored, with no request to the simulator. It is as old as the last update of
// g_userAircraft.
LatLon userAircraftPosition() { return {g_userAircraft.lat, g_userAircraft.lon}; }
std::uint64_t weekTime() { return gf_weekTime().packed(); }
std::string utcNowHms() { return gf_utcNowHms(); }

// ---- the exit thread and the restart ----
void removeProgramAircraft() { gf_removeProgramAircraft(); }
// The removal queue to the simulator link, one lock per id; the link removes the
// objects at its next frames.
void handOverRemovals() {
    // The id is copied before pop_front() destroys its element. Ids keep their order: with 7 and 9
    // waiting, 7 and then 9 are appended to the link's queue and this one ends empty.
    while (!g_removalQueue.empty()) {
        const std::uint32_t id = g_removalQueue.front();
        g_removalQueue.pop_front();
        // Released at the end of each pass, so the link waits for one push at most, however long
        // the list is. It guards the link's queue; g_removalQueue is read and popped outside it.
        std::lock_guard lock(g_simConnectMutex);
        g_simRemoveQueue.push_back(id);
    }
}
// Only asks the thread to stop and returns without waiting for its end. A thread that was never
// started or is already joined is not joinable and is skipped.
void stopSimClient() {
    if (g_simClientThread.joinable()) g_simClientThread.request_stop();
}
void joinSimClient() { gf_stopSimClient(); }
void closeParkAirport() { gf_closeParkAirport(); }
void emptyGhostCallsigns() { gf_emptyGhostCallsigns(); }
// The handle is set to null without g_simConnectMutex, so the client thread must have ended before
// this runs. The version goes back to the option's value, dropping what the last run left there.
void resetSimLinkState() {
    gf_resetSimConnectState();
    gf_clearSimConnectQueues();
    g_simRunning = false;
    g_hSimConnect = nullptr;
    g_p3dVersion = P3D_VERSION.value;
}
void resetTraffic() {
    gf_resetTraffic();
    gf_resetAirportState();
}
// Posted as a message, so the start is carried out by the thread that handles the window's
// messages and not by the caller.
void postStart() { shell::gf_shell().postAppMessage(shell::WM_APP_START); }
void postExit() { shell::gf_shell().postAppMessage(shell::WM_APP_EXIT); }
bool mainWindowExists() { return g_mainWindow.hwnd; }
// The scan tasks still queued or running. Each runs on the scan pool, and an
// airport-scan task counts itself in g_runningWorkers too while it runs: the
// larger of the two counts holds every task once.
int runningWorkers() { return std::max(g_runningWorkers.load(), static_cast<int>(gf_scanPoolTasks())); }

// ---- the clock of every wait ----
void sleepFor(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }
std::chrono::steady_clock::time_point steadyNow() { return std::chrono::steady_clock::now(); }
// Waits for a point in time taken from steadyNow(), not for a length, so the work done in between
// does not lengthen the cycle: after 3 ms of work in a 10 ms tick it sleeps about 7 ms. A time
// already past returns at once, and changes to the system clock have no effect.
void sleepUntil(std::chrono::steady_clock::time_point until) { std::this_thread::sleep_until(until); }

} // namespace program
