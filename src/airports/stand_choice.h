#pragma once
// Stands for live aircraft at the active park airport: a stand by name, the
// stand the user aircraft stands on, the free stand at a reported position,
// and the choice of a suitable stand for an aircraft without one, ranked by
// learned use and by size.
//
// Threads: everything on the main loop, which owns g_stands, except
// gf_nearestStandName: it reads only the stand snapshot (names and positions,
// published by the main loop whenever a stand list is loaded or cleared) and
// its cache, both under a mutex of their own, so the simulator link asks it
// on its own thread.
//
// Units: nautical miles (a stand's radius, an aircraft's half span, distances).
#include <string>
#include <vector>

#include "airports/airport_file.h"
#include "foundation/geometry.h"
#include "foundation/week_time.h"
#include "records/aircraft_records.h"

inline constexpr double kStandFitToleranceNm = 1.8 / kMetersPerNauticalMile;  // a stand may be this much too small
inline constexpr double kSmallStandNm = 20.0 / kMetersPerNauticalMile;  // a too small stand this near is grown
inline constexpr double kLearnedStandNm = 85.0 / kMetersPerNauticalMile;  // a learned stand this near is taken
inline constexpr double kNearestStandNm = 55.0 / kMetersPerNauticalMile;  // the user's stand is this near
inline constexpr double kPlacementStandNm = 55.0 / kMetersPerNauticalMile;  // the first placement's search radius
inline constexpr std::size_t kReservedCandidates = 256;

// One candidate of a stand choice.
struct alignas(64) StandCandidate {
    std::string name;        // the stand's name
    int sizeDifference = 0;  // size steps the stand is larger than the aircraft
    int score = 0;           // 1: the stand has a real learned use by the aircraft's callsign or model
};

// The first stand with exactly that name; end when none.
std::vector<Stand>::iterator gf_findStandByName(const std::string& name);

// The name of the stand nearest the position within 55 m, "" when none or
// while the user aircraft is not on the ground. A repeated position is
// answered from the cache. Any thread.
std::string gf_nearestStandName(const LatLon& position);
// Main loop: publishes the names and positions of g_stands for
// gf_nearestStandName (and empties its cache); after every load or clearing.
void gf_publishStandSnapshot();
// Main loop: empties g_stands and publishes the empty snapshot.
void gf_clearStands();

// The free stand at a reported position: the nearest free stand within maxNm
// that fits (a too small one within 20 m is taken and grown to the half span
// less 1 m), else, when allowed, a fitting stand within 85 m with a real
// learned use by the aircraft. Helipads for helicopters only, and helicopters
// on helipads only. End when none.
std::vector<Stand>::iterator gf_findFreeStand(const LatLon& position, const AircraftData& ac, double maxNm,
                                              bool allowLearnedStand);

// A suitable free stand at t for an aircraft without one: ranked by learned
// use, then by size. With tryNextSlot and at most 10 stands, an airport full
// at t is asked once more for the next half hour. End when none. A slot
// outside 0..47 throws std::out_of_range.
std::vector<Stand>::iterator gf_chooseStand(WeekTime t, const AircraftData& ac, bool tryNextSlot);

// The collectors of gf_chooseStand: every stand meeting a pass's conditions,
// the next pass only while none was found.
void lf_collectStandCandidates(WeekTime t, bool nonRamp, const AircraftData& ac, std::vector<StandCandidate>& out);
void lf_collectCargoCandidates(WeekTime t, const AircraftData& ac, std::vector<StandCandidate>& out);
void lf_collectHeliCandidates(WeekTime t, const AircraftData& ac, std::vector<StandCandidate>& out);

// The half hour after t (Sunday 47 is followed by Monday 0), and the one before.
WeekTime gf_nextHalfHour(WeekTime t);
WeekTime gf_previousHalfHour(WeekTime t);
