#pragma once
// Stand learning from live traffic at the active park airport: which aircraft
// used which stand at which half hour of which weekday. Real learning records
// what was seen (an aircraft placed on a stand, arriving at it, leaving it);
// soft learning guesses a stand for an aircraft that disappears near the
// airport without one. An aircraft seen again within five half hours has the
// half hours in between filled in, also across midnight, always into the one
// use of its registration on that day. Every change is one stand-data update.
//
// And the user aircraft's stand as the reserved stand of the park airport
// list's first airport, which the simulator link asks for on its own thread.
//
// Threads: the learning on the main loop, which owns g_stands,
// g_softLearnSlots and g_standUpdates. gf_updateReservedStand on any thread:
// it reads only the stand snapshot, the link's user aircraft copy and the park
// airport filter, and changes the park airport list under its mutex.
#include <cstdint>
#include <vector>

#include "airports/airport_file.h"
#include "foundation/week_time.h"
#include "records/aircraft_records.h"

// The half-hour slot of the last soft-learning attempt (or real learning) of an aircraft.
struct SoftLearnSlot {
    std::uint32_t hexid = 0;
    int slot = 0;
};
extern std::vector<SoftLearnSlot> g_softLearnSlots;

// Soft learning is allowed at the loaded park airport (set by its activation).
extern bool g_softLearningAllowed;

// Changes to the park airport's stand data since it was loaded or saved.
extern std::int32_t g_standUpdates;
// One stand-data update: counted, and the window's count follows.
void gf_countStandUpdate();
// Stores t's slot as the aircraft's last learning slot (updating or appending).
void gf_storeSoftLearnSlot(std::uint32_t hexid, int slot);

// Real learning on the stand with that number at t; true when the stand data
// changed. Placement (false, now, false), arrival (false, parkedAt, false),
// leaving (true, now, true). Never throws (a failure is logged, false).
bool gf_addRealOption(int standNumber, LiveAircraft& ac, bool fillGap, WeekTime t, bool leaving);
// Soft learning on the stand with that number at t; true when the stand data changed.
bool lf_addSoftOption(int standNumber, LiveAircraft& ac, bool fillGap, WeekTime t);
// A guessed stand for a live aircraft that leaves the feed near the park airport
// without a stand (on the ground, or below 2500 ft above it).
void gf_learnSoftOption(LiveAircraft& ac, bool onGround);
// False when the aircraft's last attempt was less than three half hours ago;
// else stores t's slot for it and true.
bool lf_softLearningDue(WeekTime t, std::uint32_t hexid);

// On the stand with that number: the span - 1 half hours before t and t itself
// into the use seq, with the aircraft's callsign; stops at the first failure.
void lf_fillSameDay(WeekTime t, const AircraftIdentity& ac, int span, int standNumber, int seq);
// On the stand with that number: the span - 1 half hours before t, those of
// the previous day into oldSeq (callsigns unchanged), those after midnight into
// newSeq with the aircraft's callsign; t itself is not touched.
void lf_fillAcrossMidnight(WeekTime t, const AircraftIdentity& ac, int newSeq, int span, int standNumber,
                           int oldSeq);

// The stand the user aircraft stands still on becomes the reserved stand of
// the park airport list's first airport when that is the active park airport;
// the list file is rewritten when it changed. Any thread.
void gf_updateReservedStand();
// Hands the stand calls down to the simulator link below (gf_setLinkStandCalls):
// the nearest stand's name and the reserved stand update. At start-up (the
// frame), and in tests that run the link with stands.
void gf_connectAirports();
