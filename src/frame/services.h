#pragma once
// What the frame (start-up, run phase, main loop, exit thread) asks of the other
// units, as one table of calls. The program uses the table as built by
// gf_frameServices(); tests replace single entries (a recorder, a clock in virtual
// time) and put the table back with gf_resetFrameServices().
//
// Entries whose unit is not written yet do nothing (see services.cpp).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/geometry.h"

struct FrameServices {
    // ---- status window ----
    std::function<void(const std::string& text, bool log)> showMessage;
    std::function<void()> clearMessage;
    std::function<void(std::string_view text)> showError;
    std::function<void()> clearErrorText;
    std::function<void()> repaintStatusArea;
    std::function<void()> repaintOptionsArea;
    std::function<void()> updateStatusCounts;
    std::function<void(int minutes)> showNextRenewalMinutes;
    std::function<void(int simaddon, int thirdparty)> showAirportFileCounts;
    std::function<void(bool connected)> showSimConnected;
    std::function<void(bool connected)> showRealTrafficConnected;
    std::function<void(bool error)> showRealTrafficError;
    std::function<void()> resetStatusWindow;  // restart: texts, counters, indicators back to start
    std::function<void()> advanceMessageClock;  // the per-second time-out of the message line
    std::function<void()> disableParkingControls;
    std::function<void()> clearLiveryTables;  // before a rescan asked for by SCAN_LIVERIES
    std::function<void(bool topmost)> setTopmost;
    std::function<bool()> stalledReaderShown;  // a reader indicator shows "stalled"

    // ---- start-up ----
    std::function<void()> loadParameters;
    std::function<void()> checkForNewVersion;
    std::function<void()> readDbase;
    std::function<void()> detectP3d;
    std::function<bool()> readWorldAirports;
    std::function<void()> scanLiveries;
    std::function<void()> scanAddonAirports;
    std::function<bool()> createFlightPlanFolder;
    std::function<bool()> removeFlightPlanFolder;
    std::function<bool()> readMyParkAirports;
    std::function<std::optional<LatLon>(const std::string& code)> findAirport;
    std::function<void(const std::string& code, LatLon position)> setDestination;
    // The airport to the front of the park airport list (start-up or main loop).
    std::function<void(const std::string& code, LatLon position)> putParkAirportFirst;
    std::function<void()> autoRange;
    std::function<int(const std::filesystem::path& folder)> countFilesInFolder;
    std::function<void(int limit)> setWorkerLimit;  // the scan throttle: limit, running count 0

    // ---- run phase ----
    std::function<void()> reserveTrafficContainers;
    std::function<void()> reserveMatchingLists;
    std::function<void(int simulatorVersion)> initSimConnectQueues;
    std::function<void()> startSimClient;  // the simulator link thread (a previous one stopped first)
    std::function<bool()> simRunning;
    std::function<bool()> userOnGroundKnown;
    std::function<bool()> userOnGround;
    std::function<bool()> requestUserOnGroundEverySecond;  // false when the request failed
    std::function<LatLon()> requestUserPosition;
    std::function<void()> requestUserTitleAndModel;
    std::function<int()> countSimConnectError;
    std::function<void(const std::string& port)> startRealTrafficServer;
    std::function<void()> connectRealTraffic;
    std::function<bool()> realTrafficConnected;
    std::function<bool()> rtProfessional;
    std::function<void(bool)> setRtProfessional;
    std::function<std::int64_t()> simTimeUtc;
    std::function<void(std::int64_t seconds)> sendSimTime;
    std::function<void()> sendUserPosition;
    std::function<void()> closeRealTraffic;
    std::function<void(std::uint16_t port)> runWeatherReader;  // reader thread bodies
    std::function<void(std::uint16_t port)> runTrafficReader;
    std::function<void()> stopReaders;  // stop flags set, sockets closed
    std::function<void()> resetReaderState;
    std::function<bool()> readerError;
    std::function<void(LatLon)> setReferencePosition;
    std::function<double()> lastTrafficTimestamp;
    std::function<void(bool)> setAcceptTraffic;

    // ---- main loop ----
    std::function<void()> trafficTick;
    std::function<void()> drainSimEvents;
    std::function<bool()> takeNewSecond;  // compare-exchange true -> false
    std::function<bool()> newSecondPending;
    std::function<void()> emptyPositionBuffers;
    std::function<void(bool atStart)> handleParkAirport;
    std::function<void()> refreshReaderIndicators;
    std::function<std::string()> reservedStandName;
    std::function<void()> removeAircraftAtReservedStand;
    std::function<bool(std::string& message)> rereadParkAirports;
    std::function<bool()> staticRenewalBusy;
    std::function<void()> startHeardCallsignCollection;
    std::function<bool()> parkAirportWithStands;
    std::function<bool()> parkAirportActive;
    std::function<void()> parkingAdjustments;
    std::function<bool()> staticParkingActive;
    std::function<void()> flushUnmatched;
    std::function<void()> logNoMatchList;
    std::function<void()> logMatchingSummary;
    std::function<void()> emptyMatchingCache;
    std::function<void()> compareNewLiveWithStatics;  // one id of the new live aircraft per second
    std::function<void()> removeAllParkedStatic;
    std::function<void()> avoidCollisionUserGnd;     // user on the ground
    std::function<void()> avoidCollisionUserAir;     // user airborne: live aircraft until one is removed
    std::function<void()> avoidLiveParkedCollisions;  // live against static on the ground
    std::function<void(const std::string& callsign)> removeBlockedCallsign;
    std::function<void()> applyMaxLive;             // MAX_LIVE's removals
    std::function<void(bool on)> setParkedNavLights;  // NAV_LIGHTS_WHILE_PARKED
    std::function<bool()> parkedAircraftPresent;
    std::function<void()> removeParkedDuplicates;
    std::function<LatLon()> userAircraftPosition;  // the main loop's copy
    std::function<std::uint64_t()> weekTime;             // packed week time of now
    std::function<std::string()> utcNowHms;

    // ---- exit and restart ----
    std::function<void()> removeProgramAircraft;  // live aircraft out of the simulator
    std::function<void()> handOverRemovals;       // the removal queue to the simulator link
    std::function<void()> stopSimClient;          // asks the simulator link thread to stop
    std::function<void()> joinSimClient;          // waits for it (restart)
    std::function<void()> closeParkAirport;
    std::function<void()> emptyGhostCallsigns;
    std::function<void()> resetSimLinkState;
    std::function<void()> resetTraffic;
    std::function<void()> postStart;  // WM_APP_START to the main window
    std::function<void()> postExit;   // WM_APP_EXIT to the main window
    std::function<bool()> mainWindowExists;
    std::function<int()> runningWorkers;  // scan tasks still running

    // ---- time ----
    std::function<void(std::chrono::milliseconds)> sleepFor;
    std::function<std::chrono::steady_clock::time_point()> steadyNow;
    std::function<void(std::chrono::steady_clock::time_point)> sleepUntil;
};

// The process-wide table.
FrameServices& gf_frameServices();
// Puts every entry back to the program's own.
void gf_resetFrameServices();
