#pragma once
// New live aircraft and their first placement: whether a feed record for an
// unknown id becomes a live aircraft, and, tick by tick, when and where the
// new aircraft is first put into the simulator (on a free stand, at the start
// of its reported path, or not at all). Placement ends with the aircraft's id
// in g_newLiveIds, waiting for its creation request. Main-loop thread only.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "records/aircraft_records.h"

// Ids of newly placed live aircraft, compared once a second with the static
// parked aircraft (duplicates of the same aircraft).
extern std::deque<std::uint32_t> g_newLiveToCompare;
// Ghost callsigns already replaced by their real aircraft; never placed.
extern std::vector<std::string> g_ghostCallsigns;

// A record that matched no live aircraft: its type is made sure of, then it
// may become a new live aircraft.
void lf_newLiveFromRecord(TrafficRecord& record);
// Builds the live aircraft (category options, airport level) and appends it
// to g_liveAircraft.
void lf_createLive(TrafficRecord& record);
// The placement gate of an aircraft not created yet: waits, drops the first
// point of its path, erases it (eraseNow) or places it.
void lf_tryPlaceLive(LiveAircraft& aircraft);
