#pragma once
// The main loop: one tick every 10 ms, the per-second step and the tasks on the
// cadences of the seconds counter.
#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/geometry.h"

extern std::atomic<int> g_secondCounter;          // seconds since the loop started
extern std::atomic<std::uint64_t> g_weekTimeNow;  // packed week time of now

// Requests set by other threads and served by the main loop.
extern std::atomic<bool> g_flushStaticRequest;     // "Flush static"
extern std::atomic<bool> g_reReadRequest;          // "Re-read"
extern std::atomic<bool> g_blockRequest;           // BLOCK_CALLSIGN set or cleared
extern std::atomic<bool> g_flushMatchingCache;     // MATCHING_DEPTH raised
extern std::atomic<bool> g_staticRenewalRequest;   // a static parking renewal is wanted
extern std::atomic<bool> g_applyMaxLiveRequest;    // MAX_LIVE changed: its removals are due
extern std::atomic<bool> g_navLightsRequest;       // NAV_LIGHTS_WHILE_PARKED switched
extern std::atomic<bool> g_autoRangeRequest;       // AUTO_RANGE switched on or off
// SCAN_LIVERIES switched on during the start-up: the restarted start-up empties
// the livery tables before it scans (kept over the restart).
extern std::atomic<bool> g_clearLiveryTablesRequest;

// A destination set in the window while the main loop runs: its airport goes to
// the front of the park airport list at the loop's next second, so that the
// window's thread never waits for the list (from any thread; the last one wins).
void gf_requestDestinationFirst(const std::string& code, LatLon position);

// What one simulator second runs besides the per-second step, by the seconds
// counter n after its increment (and whether the first half of a static renewal
// has run, which holds back the park airport step).
struct SecondPlan {
    bool fifteen = false;       // reference position, sim time, reserved stand, Re-read, renewal half
    bool thirty = false;        // unmatched flush, automatic range, reader error
    bool sixty = false;         // minutes until the next renewal
    bool twentyMinutes = false; // no-match list, renewal request
    bool daily = false;         // counter to 0, matching summary, matching cache
    bool parkAirport = false;   // the 16 s park airport step
    bool readerRefresh = false; // the 59 s reader indicators
    bool parkedDuplicates = false;  // the 61 s duplicate removal
    friend bool operator==(const SecondPlan&, const SecondPlan&) = default;
};
SecondPlan gf_secondPlan(int n, bool renewalPhase);

// Runs the loop until an exit or restart is requested.
void mainLoop();
// One tick; false ends the loop.
bool lf_tick();
// The tick while the flight is not running.
void lf_flightNotRunning();
// The per-second step.
void lf_everySecond();
// The 30 s task with its 60 s, 20 min and daily parts.
void lf_every30Seconds();
// Serves the "Re-read" request.
void lf_handleReReadRequest();

// The loop's own state back to its start (a restart).
void gf_resetMainLoopState();
// The loop's state, for the status window and tests.
bool gf_flightPaused();
bool gf_renewalPhase();
