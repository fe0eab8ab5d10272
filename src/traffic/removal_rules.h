#pragma once
// The rules that take aircraft out of the simulator apart from the motion:
// ghosts giving way to their real twins, static parked aircraft that are the
// same aircraft as a live one, the reserved stand, the limits on parked and
// live aircraft, the aging of parked live aircraft, and the removals of many
// aircraft at once. Each removal goes through ParkedAircraft::removeAircraft.
//
// Threads: the main loop owns every table used here; the exit thread runs the
// bulk removals after the main loop has ended (never both at a time).
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/week_time.h"
#include "records/aircraft_records.h"

// A live aircraft parked at the park airport that keeps its stand through a
// static parking renewal.
struct LiveStayer {
    std::string callsign;
    std::int32_t standNumber = 0;  // its standId
    std::int32_t minutes = 0;      // parked without reports; 0 while reports still arrive
};
// Collected by gf_collectLiveStayers, shortest parked first; emptied by the
// renewal before each collection.
extern std::vector<LiveStayer> g_liveStayers;

// ---- ghosts: a callsign with "_" appended is the same flight reported twice ----
// The ghost (callsign + "_") of a live aircraft with this callsign gives way:
// it is recorded in g_ghostCallsigns (once) and removed; a ghost whose
// creation still waits has its request dropped instead.
void gf_removeGhostOf(const std::string& callsign);
// A live aircraft under the ghost's callsign without its last character is
// there and not on its way out.
bool gf_realTwinExists(const std::string& ghostCallsign);
// Restart and final exit: the replaced ghosts are forgotten.
void gf_emptyGhostCallsigns();

// ---- static parked aircraft that are the same aircraft as a live one ----
// The test of the comparison of a new live aircraft L (its callsign stem s:
// the callsign without its last character) with one static parked aircraft:
// P in the simulator with L's registration, or with a callsign coupled to L's.
bool gf_parkedMatchesNewLive(const LiveAircraft& live, const std::string& stem, bool onGround,
                             const ParkedAircraft& parked);
// Once a second: the first id of g_newLiveToCompare is taken off the list; its
// live aircraft, when still there, has its coupled callsigns looked up once and
// removes the first static parked aircraft that matches it.
void gf_compareNewLiveWithStatics(WeekTime now);
// A live aircraft on the ground in the simulator removes the first static
// parked aircraft in the simulator that is its static copy (callsign + "*")
// or has its registration.
void gf_removeParkedDuplicate(const LiveAircraft& live);
// Every 61 seconds: gf_removeParkedDuplicate for each live aircraft in order.
void gf_removeParkedDuplicates();
// The reserved stand of the park airport is cleared: its static parked
// aircraft in the simulator, else its parked live aircraft, is removed.
void gf_removeAircraftAtReservedStand();
// Every static parked aircraft leaves: one in the simulator is removed, one
// whose creation waits has its request dropped (which erases it), one whose
// creation went out is removed as soon as it is created.
void gf_removeAllParkedStatic();

// ---- parked live aircraft ----
// The live aircraft parked in the simulator; with updateAverage the window's
// average parked time (hours) follows, the parking band repainted on a change.
int gf_countParkedLive(bool updateAverage);
// The renewal's live stayers: parked live aircraft still reporting stay with
// 0 minutes, the others with their minutes since they parked, unless parked
// longer than 90 minutes (180 for a heavy) without INITIAL_LOAD_ONLY: those
// are removed. Appended to g_liveStayers, then sorted by minutes.
void gf_collectLiveStayers();
// The window's maxPark with `extra` places about to be taken: the live aircraft
// parked longest, and the earliest parked static aircraft, make room.
void gf_enforceMaxPark(int extra);
// The n live aircraft parked longest are removed.
void gf_removeOldestLiveParked(std::int64_t n);

// ---- live aircraft in the simulator ----
// The live aircraft in the simulator farthest from the user aircraft, when it
// is more than 0.1 nm farther than minNm (and than any earlier one within
// 0.1 nm of it), is removed: false. True when there is none, so that the one
// at minNm is the farthest.
bool lf_removeFarthestLive(double minNm);
// MAX_LIVE set: the farthest live aircraft go until MAX_LIVE are left.
void gf_applyMaxLive();

// ---- creation requests and bulk removals ----
// Every waiting creation request of a live aircraft with this callsign is
// taken out (the others keep their order), and its aircraft erased from
// g_liveAircraft (the last record moves into its place). An aircraft placed
// whose request is not made yet counts as waiting. True when one was found.
bool gf_dropLiveCreationRequest(const std::string& callsign);
// Every live aircraft of the program leaves the simulator: one in the simulator
// is removed, one whose creation waits is dropped, one whose creation went out
// is removed as soon as it is created.
void gf_removeProgramAircraft();
// The live aircraft in the simulator under this callsign is removed.
void gf_removeBlockedCallsign(const std::string& callsign);
