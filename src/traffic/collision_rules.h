#pragma once
// Collision avoidance and stand conflicts: the simulator keeps no AI aircraft
// apart, so an aircraft that would overlap another or the user aircraft is
// removed. Live aircraft against static parked ones, the user aircraft in the
// air and on the ground against both, and the claims on a stand and on the
// stands next to it when a live aircraft takes it.
//
// Threads: main loop only; the user aircraft is the main loop's copy
// (g_userAircraft) and its half span gf_userHalfSpan().
//
// Units: nautical miles (distances, half spans), feet (heights and the
// distances from heading lines).
#include <cstdint>

#include "airports/airport_file.h"
#include "records/aircraft_records.h"

// The user position of the last static check on the ground (degrees; both 0
// after a restart).
extern double g_lastUserCheckLat;
extern double g_lastUserCheckLon;

// The stand of g_stands with this number; nullptr when there is none.
Stand* gf_standOfNumber(std::int64_t number);

// User airborne: a live aircraft in the simulator is removed when it flies
// within 4 nm, 1000 ft in height and 700 ft of its heading line from the user,
// or, while the user is below 500 ft above ground, stands within 1 nm and 50 ft
// of the user's heading line. True when it was removed.
bool gf_avoidCollisionUserAir(LiveAircraft& live);
// Once a second with COLLISION_USER_AIR: gf_avoidCollisionUserAir on each live
// aircraft until one is removed.
void gf_avoidUserAirCollisions();
// User on the ground: the first live aircraft on the ground within 1.15 half
// spans is removed; when none is and the user moved since the last check, the
// first static parked aircraft within 1.1 half spans.
void gf_avoidCollisionUserGnd();
// Once a second with COLLISION_LIVE_PARKED_GND: each live aircraft taxiing or
// parking in the simulator that moved since its last check removes the first
// static parked aircraft it overlaps.
void gf_avoidLiveParkedCollisions();

// Claims on a stand S that the live aircraft L parks on: the first live
// aircraft parked on S, and every live aircraft parked or pushing back on an
// adjacent stand that L would touch, are removed.
void lf_liveParkedOnClaimedStand(const LiveAircraft& claimer, const Stand& stand);
void lf_adjacentLiveConflict(const LiveAircraft& claimer, const Stand& stand);
// Both claims, as the end of a taxi path takes a stand.
void gf_claimStandForLive(const LiveAircraft& claimer, const Stand& stand);
// The static parked aircraft on S makes way (a waiting creation is dropped),
// and on each adjacent stand the first one L would touch is removed.
void gf_clearStandForLive(const LiveAircraft& claimer, const Stand& stand);
// Whether the new live aircraft N may take S at its first placement: the live
// occupant of S gives way or keeps it (ghosts give way to real aircraft, an
// aircraft still reporting at its stand keeps it), and no live aircraft on an
// adjacent stand would be touched. An occupant that gives way is removed.
bool gf_standLiveConflicts(const LiveAircraft& newLive, const Stand& stand);
