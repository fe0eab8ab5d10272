#include "frame/services.h"

#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "foundation/week_time.h"
#include "foundation/workers.h"
#include "foundation/folder_files.h"
#include "foundation/sim_detect.h"
#include "frame/command_actions.h"
#include "frame/option_input.h"
#include "frame/pending_services.h"
#include "platform/simconnect.h"
#include "platform/window_shell.h"
#include "simlink/sim_events.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_link_state.h"
#include "simlink/sim_queues.h"
#include "traffic/aircraft_records.h"
#include "traffic/reader_status.h"
#include "traffic/readers.h"
#include "traffic/rt_server.h"
#include "traffic/traffic_filter.h"
#include "traffic/traffic_queue.h"
#include "ui/main_window.h"
#include "ui/messages.h"
#include "ui/option_controls.h"
#include "ui/status_counts.h"

#include <thread>

namespace {

// Screen areas repainted by the frame.
constexpr shell::Rect kStatusArea{0, 28, 880, 112};
constexpr shell::Rect kOptionsArea{0, 112, 880, 392};

void lf_invalidate(const shell::Rect& area) { shell::gf_shell().invalidate(area); }

void lf_startHeardCallsignCollection() {
    std::lock_guard lock(g_trafficQueueMutex);
    g_trafficReader.heardCallsigns.clear();
    g_trafficReader.collectHeard = true;
}

// Every live aircraft of the program leaves the simulator: one in the simulator is
// removed, one whose creation is pending is removed as soon as it is created.
void lf_removeProgramAircraft() {
    for (LiveAircraft& aircraft : g_liveAircraft) {
        if (aircraft.simStatus == inSim)
            aircraft.removeAircraft();
        else if (aircraft.simStatus == createRequested && !pending::dropLiveCreationRequest(aircraft.callsign))
            aircraft.removeWhenCreated = true;
    }
}

void lf_removeBlockedCallsign(const std::string& callsign) {
    for (LiveAircraft& aircraft : g_liveAircraft) {
        if (aircraft.simStatus == inSim && aircraft.callsign == callsign) {
            aircraft.removeAircraft();
            return;
        }
    }
}

void lf_stopSimClient() {
    if (g_simClientThread.joinable()) g_simClientThread.request_stop();
}

// The user aircraft's data once a second (request 108, definition 409).
bool lf_requestUserOnGroundEverySecond() {
    std::lock_guard lock(g_simConnectMutex);
    return SUCCEEDED(SimConnect_RequestDataOnSimObject(g_hSimConnect, kReqUserOnGround, kDefUserOnGround,
                                                       SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_SECOND));
}

LatLon lf_userPosition() { return {g_userAircraft.lat, g_userAircraft.lon}; }

LatLon lf_requestUserPosition() {
    g_userAircraft = gf_requestUserPosition();
    return lf_userPosition();
}

bool lf_takeNewSecond() {
    bool expected = true;
    return g_newSecond.compare_exchange_strong(expected, false);
}

// No positions are sent while the flight does not run.
void lf_emptyPositionBuffers() {
    std::lock_guard lock(g_simConnectMutex);
    g_positionBack->clear();
    g_positionFront->clear();
}

// The removal queue to the simulator link, one lock per id; the link removes the
// objects at its next frames.
void lf_handOverRemovals() {
    while (!g_removalQueue.empty()) {
        const std::uint32_t id = g_removalQueue.front();
        g_removalQueue.pop_front();
        std::lock_guard lock(g_simConnectMutex);
        g_simRemoveQueue.push_back(id);
    }
}

void lf_resetSimLinkState() {
    gf_resetSimConnectState();
    gf_clearSimConnectQueues();
    g_simRunning = false;
    g_hSimConnect = nullptr;
    g_p3dVersion = P3D_VERSION.value;
}

FrameServices lf_programServices() {
    FrameServices s;
    // status window
    s.showMessage = [](const std::string& text, bool log) { gf_showMessage(text, log); };
    s.clearMessage = [] { gf_clearMessage(); };
    s.showError = [](std::string_view text) { gf_showError(text); };
    s.clearErrorText = gf_clearError;
    s.repaintStatusArea = [] { lf_invalidate(kStatusArea); };
    s.repaintOptionsArea = [] { lf_invalidate(kOptionsArea); };
    s.updateStatusCounts = [] { gf_updateStatusCounts(); };
    s.showNextRenewalMinutes = [](int minutes) {
        g_mainWindow.renewalCountdown = minutes;
        lf_invalidate(kOptionsArea);
    };
    s.showAirportFileCounts = [](int simaddon, int thirdparty) {
        g_mainWindow.simaddonCount = simaddon;
        g_mainWindow.thirdpartyCount = thirdparty;
        lf_invalidate(kStatusArea);
    };
    s.showSimConnected = [](bool connected) {
        g_mainWindow.simConnected = connected;
        lf_invalidate(kStatusArea);
    };
    s.showRealTrafficConnected = [](bool connected) {
        g_rtConnectedShown = connected;
        lf_invalidate(kStatusArea);
    };
    s.showRealTrafficError = [](bool error) {
        g_mainWindow.rtNotUsed = error;
        lf_invalidate(kStatusArea);
    };
    s.resetStatusWindow = [] { gf_resetStatusWindow(); };
    s.advanceMessageClock = gf_messageClockTick;
    s.disableParkingControls = gf_disableParkingControls;
    s.clearLiveryTables = pending::clearLiveryTables;
    s.setTopmost = [](bool topmost) { shell::gf_shell().setTopmost(topmost); };
    s.stalledReaderShown = [] {
        return g_trafficReaderState == kReaderStalled || g_weatherReaderState == kReaderStalled;
    };

    // start-up
    s.loadParameters = [] { gf_loadParameters(); };
    s.checkForNewVersion = pending::checkForNewVersion;
    s.readDbase = pending::readDbase;
    s.detectP3d = [] { lf_detectP3d(); };
    s.readWorldAirports = pending::readWorldAirports;
    s.scanLiveries = pending::scanLiveries;
    s.scanAddonAirports = pending::scanAddonAirports;
    s.createFlightPlanFolder = pending::createFlightPlanFolder;
    s.removeFlightPlanFolder = pending::removeFlightPlanFolder;
    s.readMyParkAirports = pending::readMyParkAirports;
    s.findAirport = pending::findAirport;
    s.setDestination = gf_setDestination;
    s.putParkAirportFirst = pending::putParkAirportFirst;
    s.autoRange = pending::autoRange;
    s.countFilesInFolder = [](const std::filesystem::path& folder) { return gf_countFilesInFolder(folder); };
    s.setWorkerLimit = [](int limit) {
        g_workerLimit = limit;
        g_runningWorkers = 0;
    };

    // run phase
    s.reserveTrafficContainers = [] { gf_reserveAircraftVectors(); };
    s.reserveMatchingLists = pending::reserveMatchingLists;
    s.initSimConnectQueues = [](int version) { gf_initSimConnectQueues(version); };
    s.startSimClient = [] { gf_startSimClient(); };
    s.simRunning = [] { return g_simRunning.load(); };
    s.userOnGroundKnown = [] { return g_userOnGroundKnown.load(); };
    s.userOnGround = [] { return g_userOnGround.load(); };
    s.requestUserOnGroundEverySecond = lf_requestUserOnGroundEverySecond;
    s.requestUserPosition = lf_requestUserPosition;
    s.requestUserTitleAndModel = [] { gf_requestUserTitleAndModel(); };
    s.countSimConnectError = [] { return gf_countSimConnectError(); };
    s.startRealTrafficServer = [](const std::string& port) { gf_startRealTrafficServer(port); };
    s.connectRealTraffic = [] { gf_connectRealTraffic(); };
    s.realTrafficConnected = [] { return g_rtClientConnected.load(); };
    s.rtProfessional = [] { return g_rtProfessional.load(); };
    s.setRtProfessional = [](bool professional) { g_rtProfessional = professional; };
    s.simTimeUtc = [] { return g_simTimeUtc.load(); };
    s.sendSimTime = [](std::int64_t seconds) { gf_sendSimTime(seconds); };
    s.sendUserPosition = [] { gf_sendUserPosition(); };
    s.closeRealTraffic = [] { gf_closeRealTraffic(); };
    s.runWeatherReader = [](std::uint16_t port) { gf_runWeatherReader(port); };
    s.runTrafficReader = [](std::uint16_t port) { gf_runTrafficReader(port); };
    s.stopReaders = [] { gf_stopReaders(); };
    s.resetReaderState = [] {
        gf_resetReaderState();
        g_readerError = false;
    };
    s.readerError = [] { return g_readerError.load(); };
    s.setReferencePosition = [](LatLon position) { g_trafficReader.setReferencePosition(position); };
    s.lastTrafficTimestamp = [] { return g_trafficReader.lastTimestamp.load(); };
    s.setAcceptTraffic = [](bool accept) { gf_setAcceptTraffic(accept); };

    // main loop
    s.trafficTick = pending::trafficTick;
    s.drainSimEvents = pending::drainSimEvents;
    s.takeNewSecond = lf_takeNewSecond;
    s.newSecondPending = [] { return g_newSecond.load(); };
    s.emptyPositionBuffers = lf_emptyPositionBuffers;
    s.handleParkAirport = pending::handleParkAirport;
    s.refreshReaderIndicators = [] { gf_refreshReaderIndicators(); };
    s.reservedStandName = pending::reservedStandName;
    s.removeAircraftAtReservedStand = pending::removeAircraftAtReservedStand;
    s.rereadParkAirports = pending::rereadParkAirports;
    s.staticRenewalBusy = [] { return g_staticRenewalBusy.load(); };
    s.startHeardCallsignCollection = lf_startHeardCallsignCollection;
    s.parkAirportWithStands = pending::parkAirportWithStands;
    s.parkAirportActive = [] { return !gf_parkAirportFilter().code.empty(); };
    s.parkingAdjustments = pending::parkingAdjustments;
    s.staticParkingActive = [] { return g_staticParkingActive.load(); };
    s.flushUnmatched = pending::flushUnmatched;
    s.logNoMatchList = pending::logNoMatchList;
    s.logMatchingSummary = pending::logMatchingSummary;
    s.emptyMatchingCache = pending::emptyMatchingCache;
    s.compareNewLiveWithStatics = pending::compareNewLiveWithStatics;
    s.removeAllParkedStatic = pending::removeAllParkedStatic;
    s.avoidCollisionUserGnd = pending::avoidCollisionUserGnd;
    s.avoidCollisionUserAir = pending::avoidCollisionUserAir;
    s.avoidLiveParkedCollisions = pending::avoidLiveParkedCollisions;
    s.removeBlockedCallsign = lf_removeBlockedCallsign;
    s.applyMaxLive = pending::applyMaxLive;
    s.setParkedNavLights = gf_setParkedNavLights;
    s.parkedAircraftPresent = [] { return !g_parkedAircraft.empty(); };
    s.removeParkedDuplicates = pending::removeParkedDuplicates;
    s.userAircraftPosition = lf_userPosition;
    s.weekTime = [] { return gf_weekTime().packed(); };
    s.utcNowHms = [] { return gf_utcNowHms(); };

    // exit and restart
    s.removeProgramAircraft = lf_removeProgramAircraft;
    s.handOverRemovals = lf_handOverRemovals;
    s.stopSimClient = lf_stopSimClient;
    s.joinSimClient = [] { gf_stopSimClient(); };
    s.closeParkAirport = pending::closeParkAirport;
    s.emptyGhostCallsigns = pending::emptyGhostCallsigns;
    s.resetSimLinkState = lf_resetSimLinkState;
    s.resetTraffic = pending::resetTraffic;
    s.postStart = [] { shell::gf_shell().postAppMessage(shell::WM_APP_START); };
    s.postExit = [] { shell::gf_shell().postAppMessage(shell::WM_APP_EXIT); };
    s.mainWindowExists = [] { return g_mainWindow.hwnd; };
    s.runningWorkers = [] { return g_runningWorkers.load(); };

    // time
    s.sleepFor = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    s.steadyNow = [] { return std::chrono::steady_clock::now(); };
    s.sleepUntil = [](std::chrono::steady_clock::time_point t) { std::this_thread::sleep_until(t); };
    return s;
}

} // namespace

FrameServices& gf_frameServices() {
    static FrameServices services = lf_programServices();
    return services;
}

void gf_resetFrameServices() { gf_frameServices() = lf_programServices(); }
