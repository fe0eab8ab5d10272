#pragma once
// The renewal of the static parked aircraft, every 20 minutes and after a
// parking setting changed: an aircraft whose learned use still fits now stays;
// one whose callsign flies live now, whose use no longer fits or whose stand a
// newer use wants is removed; one whose arrival use ends now is replaced by
// its departure (the coupled callsign); and new positions fill the stands that
// became free, so that live and static parked aircraft together make up the
// wanted number again. Live aircraft parked at the airport count towards it and
// keep their stands; the longest parked go when there are too many.
//
// Week-time order: "t earlier than T" compares days by number, but a Sunday t
// is earlier than a Monday T and a Monday t never earlier than a Sunday T;
// "newest first" sorts by the age of a week time, the half hours from it to
// now taken round the week (0..335).
//
// Threads: main loop only.
#include <cstdint>
#include <string>
#include <vector>

#include "airports/airport_file.h"
#include "foundation/week_time.h"
#include "records/aircraft_records.h"

// A static parked aircraft that keeps its place in this renewal.
struct alignas(128) StaticStayer {
    std::string callsign;
    std::string cs;
    std::string cs2;
    std::string reg;
    AirlineModel model;
    WeekTime parkedAt;
    std::int32_t standNumber = 0;
    bool renew = false;  // replaced by its departure
};

// A static parked aircraft to remove at the end of the renewal (found by its stand).
struct alignas(64) RemoveEntry {
    std::string callsign;
    std::int32_t standNumber = 0;
};

inline constexpr std::size_t kReservedStaticStayers = 256;
inline constexpr std::size_t kReservedRemoveEntries = 256;

extern std::vector<StaticStayer> g_staticStayers;
extern std::vector<RemoveEntry> g_removeList;

// The renewal (the second phase; the park airport has stands).
void gf_parkingAdjustments();
// Stayer or removal for one static parked aircraft in the simulator.
void lf_judgeStaticParked(const ParkedAircraft& aircraft, WeekTime now);
// A queued position on the adjacent stand m overlapping the aircraft (half
// span h): the newer of the two keeps its place. False when there is none.
bool lf_judgeAdjacentNewPosition(std::int32_t m, const ParkedAircraft& aircraft, double h, WeekTime now);
void lf_addStaticStayer(const std::string& callsign, const std::string& cs, const std::string& cs2,
                        const std::string& reg, const AirlineModel& model, WeekTime parkedAt,
                        std::int32_t standNumber, bool renew);
// Stayers standing under their arrival callsign whose use ends with the
// current half hour are marked for renewal.
void lf_rotateStayers(WeekTime now);
// One use of the stayer's stand; true when it was the stayer's own use.
bool lf_rotateStayer(StaticStayer& stayer, const StandOption& use, const Stand& stand, WeekTime now);
// Newest first by parkedAt.
void lf_sortStayersNewestFirst();
