#pragma once
// Static parked aircraft at the active park airport: the queue of positions
// found for them, the number of stands to fill, the search of the learned
// stand uses that fit now (widening the fit one half hour at a time, real
// uses first, then soft ones), the first calculation for a newly loaded
// airport, the count of static parked aircraft with their average fit, and
// the creation of one static aircraft from the queue per creation turn.
//
// A learned use fits now with a fit of n when it was on its stand n half
// hours ago (0: at the current half hour).
//
// Threads: main loop only; g_stands, g_parkedAircraft, g_liveAircraft, the
// queue and the heard callsigns belong to it. The user aircraft record of the
// simulator link is copied under g_simConnectMutex.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/week_time.h"
#include "records/aircraft_records.h"

// One queued position of a static parked aircraft.
struct StaticParking {
    std::int32_t standNumber = 0;  // Stand::number of the stand to fill
    std::int32_t fitSlots = 0;     // half hours from the use's arrival to now (0: it covers now)
    AirlineModel model;            // airline and type of the use
    std::string cs;                // the use's arrival callsign
    std::string cs2;               // its coupled (departure) callsign
    std::string reg;               // its registration
    bool useCs = true;             // the aircraft is called by cs (true) or by cs2
};

inline constexpr std::size_t kReservedStaticParkings = 512;

// Positions waiting for their static aircraft; taken from the back (after a
// calculation the smallest fits stand at the back and are created first).
extern std::vector<StaticParking> g_staticParkingQueue;
// The fit at which the last real pass stopped, and the last soft pass (-1
// after a real pass).
extern int g_realFitReached;
extern int g_softFitReached;
// The last aircraft id given to a static parked aircraft (ids 1..9999, then 1 again).
extern int g_staticIdCounter;

// t moved back by n half hours (before slot 0 comes slot 47 of the day before;
// Monday is preceded by Sunday).
WeekTime gf_weekTimeBefore(WeekTime t, int halfHours);

// ---- the stand search ----
// One search pass at now - fitSlots half hours over the uses of kind `real`
// (1 real, 0 soft): at most one use per free stand is appended to found and
// its stand taken. A use passed over (its aircraft is heard live, queued
// already or a live stayer) is marked for the rest of this calculation.
void lf_searchStands(WeekTime now, int real, int fitSlots, std::vector<StaticParking>& found);
// Static parked aircraft in the simulator or being removed; with
// updateAverageFit the parking band's average fit follows (WEEK off).
int gf_countParkedStatic(bool updateAverageFit);
// The counting test of gf_countParkedStatic: in the simulator or being
// removed; when `fitSum` is given, the aircraft's fit (half hours since its
// parkedAt, nothing when now lies before it) is added to it.
bool lf_parkedStaticFit(const ParkedAircraft& aircraft, WeekTime now, int* fitSum = nullptr);

// ---- the calculation ----
// The stands that should hold a parked aircraft (sets maxPark and
// maxParkPercent of the window): the percentage of the stands, at least one
// at small airports (none at 0 %), capped by CUSTOM_MAX_PARK.
std::int64_t gf_wantedStaticCount();
// The first calculation for a newly loaded park airport.
void lf_calculateStaticParking();
// Fills the queue with up to wanted - already new positions: a real pass,
// then (PARK_SOFT or PARK_FAKE) a soft pass while positions are missing.
void lf_findStaticPositions(WeekTime now, std::int64_t wanted, int already);
// One pass with widening fit 0..MAX_FIT; true when the taken stands reached
// wanted (the last fit's entries are then left in found).
bool lf_searchStaticPositions(WeekTime now, bool real, std::int64_t wanted, std::vector<StaticParking>& found);
// RANDOM: found shuffled; then up to count entries removed from its back.
void lf_shuffleAndTrim(std::int64_t count, std::vector<StaticParking>& found);
// Up to count entries removed from the back of the queue.
void lf_dropLastStaticParkings(std::int64_t count);
// Logs the week time of now and returns it.
WeekTime lf_logWeekTimeNow();
// The active reserved stand and the stand the user aircraft stands on stay free.
void lf_markReservedStands();
// Every stand free of the marks of the last search (taken, reserved, blocked
// by a neighbour), and its uses free to be searched again.
void lf_clearStaticMarks();

// ---- the creation ----
// The last queued position becomes a static parked aircraft with a livery and
// a creation request, unless a live aircraft parks on its stand or next to it.
// Nothing without stands. The caller tests that the queue is not empty.
void gf_parkNextStatic();
// A live aircraft parked on the stand: its queued positions go.
void gf_dropStaticParkingForStand(std::uint32_t standNumber);

// ---- the tables ----
// Once per process: the room of the queue, the stayers and the remove list.
void gf_reserveParkingTables();
// A restart: the queue, the remove list and the activation state emptied.
void gf_resetParkingTables();
// Hands the static parking's steps down to the traffic below it
// (traffic/traffic_step.h). At start-up (the frame), and in tests that run the
// traffic with static parking.
void gf_connectStaticParking();
