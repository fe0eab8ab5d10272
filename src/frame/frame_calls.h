#pragma once
// The one list of the frame's calls into the other units (start-up, run phase,
// main loop and exit thread ask them of the status window, the traffic intake,
// the simulator link and the units still stood in for).
//
// Every entry is X(role, ReturnType, name, (parameters)). From this list come:
//  - the table FrameServices (frame/services.h), one std::function per entry;
//  - the program's own side: one function program::name per entry
//    (frame/program_calls.cpp), put into the table by gf_resetFrameServices;
//    a missing one fails the link;
//  - the tests' recorder, where every entry records its name unless a test
//    gives it another answer.
// A new call is one line here and one program:: function.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/geometry.h"

// clang-format off
#define VNTR_FRAME_CALLS(X) \
    /* ---- the status window ---- */ \
    X(status, void, showMessage, (const std::string& text, bool log)) \
    X(status, void, clearMessage, ()) \
    X(status, void, showError, (std::string_view text)) \
    X(status, void, clearErrorText, ()) \
    X(status, void, repaintStatusArea, ()) \
    X(status, void, repaintOptionsArea, ()) \
    X(status, void, updateStatusCounts, ()) \
    X(status, void, showNextRenewalMinutes, (int minutes)) \
    X(status, void, showAirportFileCounts, (int simaddon, int thirdparty)) \
    X(status, void, showSimConnected, (bool connected)) \
    X(status, void, showRealTrafficConnected, (bool connected)) \
    X(status, void, showRealTrafficError, (bool error)) \
    X(status, void, resetStatusWindow, ()) /* restart: texts, counters, indicators back to start */ \
    X(status, void, advanceMessageClock, ()) /* the per-second time-out of the message line */ \
    X(status, void, disableParkingControls, ()) \
    X(status, void, setTopmost, (bool topmost)) \
    X(status, bool, stalledReaderShown, ()) /* a reader indicator shows "stalled" */ \
    \
    /* ---- the start-up thread ---- */ \
    X(startUp, void, loadParameters, ()) \
    X(startUp, void, checkForNewVersion, ()) \
    X(startUp, void, readDbase, ()) \
    X(startUp, void, detectP3d, ()) \
    X(startUp, bool, readWorldAirports, ()) \
    X(startUp, void, clearLiveryTables, ()) /* before a rescan asked for by SCAN_LIVERIES */ \
    X(startUp, void, scanLiveries, ()) \
    X(startUp, void, scanAddonAirports, ()) \
    X(startUp, bool, createFlightPlanFolder, ()) \
    X(startUp, bool, removeFlightPlanFolder, ()) \
    X(startUp, bool, readMyParkAirports, ()) \
    X(startUp, std::optional<LatLon>, findAirport, (const std::string& code)) \
    X(startUp, void, setDestination, (const std::string& code, LatLon position)) \
    /* the airport to the front of the park airport list (start-up or main loop) */ \
    X(startUp, void, putParkAirportFirst, (const std::string& code, LatLon position)) \
    X(startUp, void, autoRange, ()) \
    X(mainLoop, void, restoreLateralRange, ()) \
    X(startUp, int, countFilesInFolder, (const std::filesystem::path& folder)) \
    X(startUp, void, setWorkerLimit, (int limit)) /* the scan throttle: limit, running count 0 */ \
    \
    /* ---- the run phase ---- */ \
    X(runPhase, void, reserveTrafficContainers, ()) \
    X(runPhase, void, reserveMatchingLists, ()) \
    X(runPhase, void, initSimConnectQueues, (int simulatorVersion)) \
    X(runPhase, void, startSimClient, ()) /* the simulator link thread (a previous one stopped first) */ \
    X(runPhase, bool, simRunning, ()) \
    X(runPhase, bool, userOnGroundKnown, ()) \
    X(runPhase, bool, userOnGround, ()) \
    X(runPhase, bool, requestUserOnGroundEverySecond, ()) /* false when the request failed */ \
    X(runPhase, LatLon, requestUserPosition, ()) \
    X(runPhase, void, requestUserTitleAndModel, ()) \
    X(runPhase, int, countSimConnectError, ()) \
    X(runPhase, void, startRealTrafficServer, (const std::string& port)) \
    X(runPhase, void, connectRealTraffic, ()) \
    X(runPhase, bool, realTrafficConnected, ()) \
    X(runPhase, bool, rtProfessional, ()) \
    X(runPhase, void, setRtProfessional, (bool professional)) \
    X(runPhase, std::int64_t, simTimeUtc, ()) \
    X(runPhase, void, sendSimTime, (std::int64_t seconds)) \
    X(runPhase, void, sendUserPosition, ()) \
    X(runPhase, void, closeRealTraffic, ()) \
    X(runPhase, void, runWeatherReader, (std::uint16_t port)) /* reader thread bodies */ \
    X(runPhase, void, runTrafficReader, (std::uint16_t port)) \
    X(runPhase, void, stopReaders, ()) /* stop flags set, sockets closed */ \
    X(runPhase, void, resetReaderState, ()) \
    X(runPhase, bool, readerError, ()) \
    X(runPhase, void, setReferencePosition, (LatLon position)) \
    X(runPhase, double, lastTrafficTimestamp, ()) \
    X(runPhase, void, setAcceptTraffic, (bool accept)) \
    \
    /* ---- the main loop ---- */ \
    X(mainLoop, void, trafficTick, ()) \
    X(mainLoop, void, drainSimEvents, ()) \
    X(mainLoop, bool, takeNewSecond, ()) /* compare-exchange true -> false */ \
    X(mainLoop, void, emptyPositionBuffers, ()) \
    X(mainLoop, void, handleParkAirport, (bool atStart)) \
    X(mainLoop, void, refreshReaderIndicators, ()) \
    X(mainLoop, std::string, reservedStandName, ()) \
    X(mainLoop, void, removeAircraftAtReservedStand, ()) \
    X(mainLoop, bool, rereadParkAirports, (std::string& message)) \
    X(mainLoop, bool, staticRenewalBusy, ()) \
    X(mainLoop, void, startHeardCallsignCollection, ()) \
    X(mainLoop, bool, parkAirportWithStands, ()) \
    X(mainLoop, bool, parkAirportActive, ()) \
    X(mainLoop, void, parkingAdjustments, ()) \
    X(mainLoop, bool, staticParkingActive, ()) \
    X(mainLoop, void, flushUnmatched, ()) \
    X(mainLoop, void, logNoMatchList, ()) \
    X(mainLoop, void, logMatchingSummary, ()) \
    X(mainLoop, void, emptyMatchingCache, ()) \
    X(mainLoop, void, compareNewLiveWithStatics, ()) /* one id of the new live aircraft per second */ \
    X(mainLoop, void, removeAllParkedStatic, ()) \
    X(mainLoop, void, avoidCollisionUserGnd, ()) /* user on the ground */ \
    X(mainLoop, void, avoidCollisionUserAir, ()) /* user airborne: live aircraft until one is removed */ \
    X(mainLoop, void, avoidLiveParkedCollisions, ()) /* live against static on the ground */ \
    X(mainLoop, void, removeBlockedCallsign, (const std::string& callsign)) \
    X(mainLoop, void, applyMaxLive, ()) /* the removals a lower MAX_LIVE needs */ \
    X(mainLoop, void, setParkedNavLights, (bool on)) /* NAV_LIGHTS_WHILE_PARKED */ \
    X(mainLoop, bool, parkedAircraftPresent, ()) \
    X(mainLoop, void, removeParkedDuplicates, ()) \
    X(mainLoop, LatLon, userAircraftPosition, ()) /* the main loop's copy */ \
    X(mainLoop, std::uint64_t, weekTime, ()) /* packed week time of now */ \
    X(mainLoop, std::string, utcNowHms, ()) \
    \
    /* ---- the exit thread and the restart ---- */ \
    X(exit, void, removeProgramAircraft, ()) /* live aircraft out of the simulator */ \
    X(exit, void, handOverRemovals, ()) /* the removal queue to the simulator link */ \
    X(exit, void, stopSimClient, ()) /* asks the simulator link thread to stop */ \
    X(exit, void, joinSimClient, ()) /* waits for it (restart) */ \
    X(exit, void, closeParkAirport, ()) \
    X(exit, void, emptyGhostCallsigns, ()) \
    X(exit, void, resetSimLinkState, ()) \
    X(exit, void, resetTraffic, ()) \
    X(exit, void, postStart, ()) /* WM_APP_START to the main window */ \
    X(exit, void, postExit, ()) /* WM_APP_EXIT to the main window */ \
    X(exit, bool, mainWindowExists, ()) \
    X(exit, int, runningWorkers, ()) /* scan tasks still running */ \
    \
    /* ---- the clock of every wait ---- */ \
    X(clock, void, sleepFor, (std::chrono::milliseconds duration)) \
    X(clock, std::chrono::steady_clock::time_point, steadyNow, ()) \
    X(clock, void, sleepUntil, (std::chrono::steady_clock::time_point until))
// clang-format on
