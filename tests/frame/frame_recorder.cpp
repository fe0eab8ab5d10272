/*
 * Fills the frame's service table with lambdas that note each action in a CallRecorder and answer
 * fixed values, so ticks and exits can run in a test process. Every listed entry first gets a
 * generic recorder, and the assignments that follow replace it where a test needs argument text or
 * a particular answer. Sleeping and steady time go to the VirtualClock, so waits cost no real
 * time. Tests call this in their set-up, replace single entries afterwards, and then read the
 * recorder, which locks on every access because an exit thread may still be adding calls.
 */
#include "frame_recorder.h"

#include <algorithm>
#include <fmt/format.h>

// Compares whole strings, argument text included: after showError(x), count("showError") is 0 and
// count("showError(x)") is 1.
int CallRecorder::count(const std::string& call) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
}

// Only the first occurrence counts, which also decides before(). With the calls A, B, A, before(A,
// B) holds (0 < 1) but before(B, A) does not, although an A follows B.
int CallRecorder::indexOf(const std::string& call) const {
    std::lock_guard lock(mutex_);
    const auto it = std::find(calls_.begin(), calls_.end(), call);
    return it == calls_.end() ? -1 : static_cast<int>(it - calls_.begin());
}

// Returns copies, so the caller can walk the result without the lock while other threads go on
// recording.
std::vector<std::string> CallRecorder::withPrefix(const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    // rfind with position 0 can match only at the very start, so it tests the prefix without
    // searching the rest. An empty prefix selects every call.
    for (const auto& c : calls_)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

// The lambdas keep references to rec and clock, so both must outlive their use in the table; the
// main loop tests wait for exit threads and reset the table before these members go. Call it
// before replacing single entries, because it overwrites them.
void gf_useRecordingServices(CallRecorder& rec, VirtualClock& clock) {
    gf_resetFrameServices();
    FrameServices& s = gf_frameServices();
    // First every entry of the list records its name and answers an empty value,
    // so that none runs a real unit; the entries below then give the answers and
    // argument texts the tests look for.
#define VNTR_RECORD_DEFAULT(role, Ret, name, params) \
    s.name = [&rec](auto&&...) -> Ret {              \
        rec.add(#name);                              \
        return Ret();                                \
    };
    // The generic lambda takes any arguments and drops them, so an entry not replaced below is
    // recorded by its bare name. Ret() gives false for bool, 0 for numbers and nothing for void.
    VNTR_FRAME_CALLS(VNTR_RECORD_DEFAULT)
#undef VNTR_RECORD_DEFAULT
    auto v = [&rec](const char* name) { return [&rec, name] { rec.add(name); }; };
    // The inner lambda keeps only the pointer, so name must be a string literal or live as long as
    // the table. It takes no parameters and therefore fits only entries without any.
    auto t = [&rec](const char* name) { return [&rec, name] { rec.add(name); return true; }; };
    auto f = [&rec](const char* name) { return [&rec, name] { rec.add(name); return false; }; };

    // fmt writes a bool as true or false, so tests look for texts such as "showMessage(park
    // airports and stands are okay,true)".
    s.showMessage = [&rec](const std::string& text, bool log) { rec.add(fmt::format("showMessage({},{})", text, log)); };
    s.clearMessage = v("clearMessage");
    s.showError = [&rec](std::string_view text) { rec.add(fmt::format("showError({})", text)); };
    s.clearErrorText = v("clearErrorText");
    s.repaintStatusArea = v("repaintStatusArea");
    s.repaintOptionsArea = v("repaintOptionsArea");
    s.updateStatusCounts = v("updateStatusCounts");
    s.showNextRenewalMinutes = [&rec](int m) { rec.add(fmt::format("showNextRenewalMinutes({})", m)); };
    s.showAirportFileCounts = [&rec](int a, int b) { rec.add(fmt::format("showAirportFileCounts({},{})", a, b)); };
    s.showSimConnected = [&rec](bool c) { rec.add(fmt::format("showSimConnected({})", c)); };
    s.showRealTrafficConnected = [&rec](bool c) { rec.add(fmt::format("showRealTrafficConnected({})", c)); };
    s.showRealTrafficError = [&rec](bool c) { rec.add(fmt::format("showRealTrafficError({})", c)); };
    s.resetStatusWindow = v("resetStatusWindow");
    s.advanceMessageClock = v("advanceMessageClock");
    s.disableParkingControls = v("disableParkingControls");
    s.clearLiveryTables = v("clearLiveryTables");
    s.setTopmost = [&rec](bool c) { rec.add(fmt::format("setTopmost({})", c)); };
    // State queries like this one answer without recording, so polling them on each tick does not
    // bury the actions in the list.
    s.stalledReaderShown = [] { return false; };

    s.loadParameters = v("loadParameters");
    s.checkForNewVersion = v("checkForNewVersion");
    s.readDbase = v("readDbase");
    s.detectP3d = v("detectP3d");
    s.readWorldAirports = t("readWorldAirports");
    s.scanLiveries = v("scanLiveries");
    s.scanAddonAirports = v("scanAddonAirports");
    s.createFlightPlanFolder = t("createFlightPlanFolder");
    s.removeFlightPlanFolder = t("removeFlightPlanFolder");
    s.readMyParkAirports = t("readMyParkAirports");
    // No airport is known by default; a test that needs a valid destination replaces this entry.
    s.findAirport = [&rec](const std::string& code) -> std::optional<LatLon> {
        rec.add(fmt::format("findAirport({})", code));
        return std::nullopt;
    };
    // The position is left out of the text, so a test can match on the code alone.
    s.setDestination = [&rec](const std::string& code, LatLon) { rec.add(fmt::format("setDestination({})", code)); };
    s.putParkAirportFirst = [&rec](const std::string& code, LatLon) {
        rec.add(fmt::format("putParkAirportFirst({})", code));
    };
    s.autoRange = v("autoRange");
    s.setWorkerLimit = [&rec](int) { rec.add("setWorkerLimit"); };

    s.reserveTrafficContainers = v("reserveTrafficContainers");
    s.reserveMatchingLists = v("reserveMatchingLists");
    s.initSimConnectQueues = [&rec](int version) { rec.add(fmt::format("initSimConnectQueues({})", version)); };
    s.startSimClient = v("startSimClient");
    // The default is a running flight with the user on the ground; tests of the paused branch
    // replace this answer.
    s.simRunning = [] { return true; };
    s.userOnGroundKnown = [] { return true; };
    s.userOnGround = [] { return true; };
    s.requestUserOnGroundEverySecond = t("requestUserOnGroundEverySecond");
    s.requestUserPosition = [&rec] {
        rec.add("requestUserPosition");
        return LatLon{51.47, -0.45};
    };
    s.userAircraftPosition = [] { return LatLon{51.47, -0.45}; };
    s.requestUserTitleAndModel = v("requestUserTitleAndModel");
    // Answers 1 on every call, so the count never climbs however many errors are reported.
    s.countSimConnectError = [&rec] {
        rec.add("countSimConnectError");
        return 1;
    };
    s.startRealTrafficServer = [&rec](const std::string& port) { rec.add(fmt::format("startRealTrafficServer({})", port)); };
    s.connectRealTraffic = v("connectRealTraffic");
    s.realTrafficConnected = [] { return false; };
    s.rtProfessional = [] { return false; };
    s.setRtProfessional = [&rec](bool p) { rec.add(fmt::format("setRtProfessional({})", p)); };
    // The same instant as lastTrafficTimestamp below, so the two differ by zero.
    s.simTimeUtc = [] { return std::int64_t{1'700'000'000}; };
    s.sendSimTime = [&rec](std::int64_t) { rec.add("sendSimTime"); };
    s.sendUserPosition = v("sendUserPosition");
    s.closeRealTraffic = v("closeRealTraffic");
    s.runWeatherReader = [&rec](std::uint16_t port) { rec.add(fmt::format("runWeatherReader({})", port)); };
    s.runTrafficReader = [&rec](std::uint16_t port) { rec.add(fmt::format("runTrafficReader({})", port)); };
    s.stopReaders = v("stopReaders");
    s.resetReaderState = v("resetReaderState");
    s.readerError = [] { return false; };
    s.setReferencePosition = [&rec](LatLon) { rec.add("setReferencePosition"); };
    s.lastTrafficTimestamp = [] { return 1'700'000'000.0; };
    s.setAcceptTraffic = [&rec](bool a) { rec.add(fmt::format("setAcceptTraffic({})", a)); };

    s.trafficTick = v("trafficTick");
    s.drainSimEvents = v("drainSimEvents");
    // Without a replacement no second ever arrives, and ticks run only the traffic step.
    // MainLoopTest hands out one second at a time here.
    s.takeNewSecond = [] { return false; };
    s.emptyPositionBuffers = v("emptyPositionBuffers");
    s.handleParkAirport = [&rec](bool atStart) { rec.add(fmt::format("handleParkAirport({})", atStart)); };
    s.refreshReaderIndicators = v("refreshReaderIndicators");
    s.reservedStandName = [] { return std::string(); };
    s.removeAircraftAtReservedStand = v("removeAircraftAtReservedStand");
    // The text goes back through the reference parameter, and the main loop then shows it with
    // showMessage.
    s.rereadParkAirports = [&rec](std::string& message) {
        rec.add("rereadParkAirports");
        message = "park airports and stands are okay";
        return true;
    };
    s.staticRenewalBusy = [] { return false; };
    s.startHeardCallsignCollection = v("startHeardCallsignCollection");
    s.parkAirportWithStands = [] { return true; };
    s.parkAirportActive = [] { return false; };
    s.parkingAdjustments = v("parkingAdjustments");
    s.staticParkingActive = [] { return true; };
    s.flushUnmatched = v("flushUnmatched");
    s.logNoMatchList = v("logNoMatchList");
    s.logMatchingSummary = v("logMatchingSummary");
    s.emptyMatchingCache = v("emptyMatchingCache");
    s.compareNewLiveWithStatics = v("compareNewLiveWithStatics");
    s.removeAllParkedStatic = v("removeAllParkedStatic");
    s.avoidCollisionUserGnd = v("avoidCollisionUserGnd");
    s.avoidCollisionUserAir = v("avoidCollisionUserAir");
    s.avoidLiveParkedCollisions = v("avoidLiveParkedCollisions");
    s.removeBlockedCallsign = [&rec](const std::string& cs) { rec.add(fmt::format("removeBlockedCallsign({})", cs)); };
    s.applyMaxLive = v("applyMaxLive");
    s.setParkedNavLights = [&rec](bool on) { rec.add(fmt::format("setParkedNavLights({})", on)); };
    s.parkedAircraftPresent = [] { return true; };
    s.removeParkedDuplicates = v("removeParkedDuplicates");
    s.weekTime = [] { return std::uint64_t{1}; };
    // A fixed time lets tests compare whole log lines, such as "12:00:00 Flight resumed".
    s.utcNowHms = [] { return std::string("12:00:00"); };

    s.removeProgramAircraft = v("removeProgramAircraft");
    s.handOverRemovals = v("handOverRemovals");
    s.stopSimClient = v("stopSimClient");
    s.joinSimClient = v("joinSimClient");
    s.closeParkAirport = v("closeParkAirport");
    s.emptyGhostCallsigns = v("emptyGhostCallsigns");
    s.resetSimLinkState = v("resetSimLinkState");
    s.resetTraffic = v("resetTraffic");
    s.postStart = v("postStart");
    s.postExit = v("postExit");
    s.mainWindowExists = [] { return true; };
    s.runningWorkers = [] { return 0; };

    // Returns at once after moving the clock by d. Sleeps on two threads add up: 10 ms each moves
    // it 20 ms.
    s.sleepFor = [&clock](std::chrono::milliseconds d) { clock.advance(d); };
    s.steadyNow = [&clock] { return clock.now(); };
    // Moves the clock forward only; a time already past leaves it alone. If a tick ends 35 ms
    // after its start, the deadlines at 10, 20 and 30 ms cause no wait, and the one at 40 ms puts
    // the loop back on its grid.
    s.sleepUntil = [&clock](std::chrono::steady_clock::time_point tp) { clock.sleepUntil(tp); };

    // Counting the files of a folder of the test's own working folder is harmless.
    s.countFilesInFolder = program::countFilesInFolder;
    (void)f;
}
