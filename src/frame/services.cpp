#include "frame/services.h"

#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "foundation/week_time.h"
#include "foundation/workers.h"
#include "frame/entry.h"
#include "frame/pending_services.h"
#include "platform/window_shell.h"
#include "simlink/sim_events.h"
#include "traffic/aircraft_records.h"
#include "traffic/reader_status.h"
#include "traffic/readers.h"
#include "traffic/traffic_filter.h"
#include "traffic/traffic_queue.h"
#include "ui/main_window.h"
#include "ui/messages.h"

#include <thread>

namespace {

// Screen areas repainted by the frame.
constexpr shell::Rect kStatusArea{0, 28, 880, 112};
constexpr shell::Rect kOptionsArea{0, 112, 880, 392};

void lf_invalidate(const shell::Rect& area) { shell::gf_shell().invalidate(area); }

// The message line's time-out: a message stays 25 seconds of the message clock.
void lf_advanceMessageClock() {
    bool expired = false;
    {
        std::lock_guard lock(g_mainWindow.messageMutex);
        ++g_mainWindow.messageClock;
        expired = g_mainWindow.messageStamp > 0 && g_mainWindow.messageClock - g_mainWindow.messageStamp >= 25;
    }
    if (expired) gf_clearMessage();
}

void lf_clearErrorText() {
    std::lock_guard lock(g_mainWindow.messageMutex);
    g_mainWindow.errorText.clear();
}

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
            pending::removeAircraft(aircraft);
        else if (aircraft.simStatus == createRequested && !pending::dropLiveCreationRequest(aircraft.callsign))
            aircraft.removeWhenCreated = true;
    }
}

void lf_removeBlockedCallsign(const std::string& callsign) {
    for (LiveAircraft& aircraft : g_liveAircraft) {
        if (aircraft.simStatus == inSim && aircraft.callsign == callsign) {
            pending::removeAircraft(aircraft);
            return;
        }
    }
}

void lf_stopSimClient() {
    if (g_simClientThread.joinable()) g_simClientThread.request_stop();
}

void lf_joinSimClient() {
    if (g_simClientThread.joinable()) g_simClientThread.join();
}

FrameServices lf_programServices() {
    FrameServices s;
    // status window
    s.showMessage = [](const std::string& text, bool log) { gf_showMessage(text, log); };
    s.clearMessage = [] { gf_clearMessage(); };
    s.showError = [](std::string_view text) { gf_showError(text); };
    s.clearErrorText = lf_clearErrorText;
    s.repaintStatusArea = [] { lf_invalidate(kStatusArea); };
    s.repaintOptionsArea = [] { lf_invalidate(kOptionsArea); };
    s.updateStatusCounts = pending::updateStatusCounts;
    s.showNextRenewalMinutes = [](int minutes) {
        pending::showNextRenewalMinutes(minutes);
        lf_invalidate(kOptionsArea);
    };
    s.showAirportFileCounts = [](int simaddon, int thirdparty) {
        pending::showAirportFileCounts(simaddon, thirdparty);
        lf_invalidate(kStatusArea);
    };
    s.showSimConnected = [](bool connected) {
        pending::showSimConnected(connected);
        lf_invalidate(kStatusArea);
    };
    s.showRealTrafficConnected = [](bool connected) {
        g_rtConnectedShown = connected;
        gf_invalidateStatusBand();
    };
    s.showRealTrafficError = [](bool error) {
        pending::showRealTrafficError(error);
        lf_invalidate(kStatusArea);
    };
    s.resetStatusWindow = pending::resetStatusWindow;
    s.advanceMessageClock = lf_advanceMessageClock;
    s.disableParkingControls = pending::disableParkingControls;
    s.setTopmost = [](bool topmost) { shell::gf_shell().setTopmost(topmost); };
    s.stalledReaderShown = [] {
        return g_trafficReaderState == kReaderStalled || g_weatherReaderState == kReaderStalled;
    };

    // start-up
    s.loadParameters = [] { gf_loadParameters(); };
    s.checkForNewVersion = pending::checkForNewVersion;
    s.readDbase = pending::readDbase;
    s.detectP3d = pending::detectP3d;
    s.readWorldAirports = pending::readWorldAirports;
    s.scanLiveries = pending::scanLiveries;
    s.scanAddonAirports = pending::scanAddonAirports;
    s.createFlightPlanFolder = pending::createFlightPlanFolder;
    s.removeFlightPlanFolder = pending::removeFlightPlanFolder;
    s.readMyParkAirports = pending::readMyParkAirports;
    s.findAirport = pending::findAirport;
    s.setDestination = pending::setDestination;
    s.autoRange = pending::autoRange;
    s.setWorkerLimit = [](int limit) {
        g_workerLimit = limit;
        g_runningWorkers = 0;
    };

    // run phase
    s.reserveTrafficContainers = [] { gf_reserveAircraftVectors(); };
    s.reserveMatchingLists = pending::reserveMatchingLists;
    s.initSimConnectQueues = pending::initSimConnectQueues;
    s.simClient = pending::simClient;
    s.simRunning = pending::simRunning;
    s.userOnGroundKnown = pending::userOnGroundKnown;
    s.userOnGround = pending::userOnGround;
    s.requestUserOnGroundEverySecond = pending::requestUserOnGroundEverySecond;
    s.requestUserPosition = pending::requestUserPosition;
    s.requestUserTitleAndModel = pending::requestUserTitleAndModel;
    s.countSimConnectError = pending::countSimConnectError;
    s.startRealTrafficServer = pending::startRealTrafficServer;
    s.connectRealTraffic = pending::connectRealTraffic;
    s.realTrafficConnected = pending::realTrafficConnected;
    s.rtProfessional = pending::rtProfessional;
    s.setRtProfessional = pending::setRtProfessional;
    s.simTimeUtc = pending::simTimeUtc;
    s.sendSimTime = pending::sendSimTime;
    s.sendUserPosition = pending::sendUserPosition;
    s.closeRealTraffic = pending::closeRealTraffic;
    s.runWeatherReader = [](std::uint16_t port) { gf_runWeatherReader(port); };
    s.runTrafficReader = [](std::uint16_t port) { gf_runTrafficReader(port); };
    s.stopReaders = [] { gf_stopReaders(); };
    s.resetReaderState = [] { gf_resetReaderState(); };
    s.readerError = [] { return g_readerError.load(); };
    s.setReferencePosition = [](LatLon position) { g_trafficReader.setReferencePosition(position); };
    s.lastTrafficTimestamp = [] { return g_trafficReader.lastTimestamp.load(); };
    s.setAcceptTraffic = [](bool accept) { gf_setAcceptTraffic(accept); };

    // main loop
    s.trafficTick = pending::trafficTick;
    s.drainSimEvents = pending::drainSimEvents;
    s.takeNewSecond = pending::takeNewSecond;
    s.newSecondPending = pending::newSecondPending;
    s.emptyPositionBuffers = pending::emptyPositionBuffers;
    s.handleParkAirport = pending::handleParkAirport;
    s.refreshReaderIndicators = [] { gf_refreshReaderIndicators(); };
    s.reservedStandName = pending::reservedStandName;
    s.removeAircraftAtReservedStand = pending::removeAircraftAtReservedStand;
    s.rereadParkAirports = pending::rereadParkAirports;
    s.staticRenewalBusy = pending::staticRenewalBusy;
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
    s.parkedAircraftPresent = [] { return !g_parkedAircraft.empty(); };
    s.removeParkedDuplicates = pending::removeParkedDuplicates;
    s.userAircraftPosition = pending::userAircraftPosition;
    s.weekTime = [] { return gf_weekTime().packed(); };
    s.utcNowHms = [] { return gf_utcNowHms(); };

    // exit and restart
    s.removeProgramAircraft = lf_removeProgramAircraft;
    s.handOverRemovals = pending::handOverRemovals;
    s.stopSimClient = lf_stopSimClient;
    s.joinSimClient = lf_joinSimClient;
    s.closeParkAirport = pending::closeParkAirport;
    s.emptyGhostCallsigns = pending::emptyGhostCallsigns;
    s.resetSimLinkState = pending::resetSimLinkState;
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
