#pragma once
// The traffic step of the main loop: every 10 ms tick it drains the
// simulator's events, moves the live aircraft and publishes their positions,
// meters removals (one per 10 ticks) and creations (one per 50 ticks, live
// before static) onto the simulator link's queues, takes at most two feed
// records, turns the most recently placed aircraft into a creation request
// and asks the simulator for the aircraft within the injection radius.
//
// Everything here belongs to the main-loop thread; g_trafficQueueMutex is
// held while the records of a tick are handled, g_simConnectMutex for each
// push onto a link queue, the range request and the position swap.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "simlink/sim_queues.h"
#include "records/aircraft_records.h"

// Creation requests waiting for their turn (main-loop thread only).
extern std::deque<CreationRequest> g_liveCreationQueue;
extern std::deque<CreationRequest> g_staticCreationQueue;
// Ids of placed live aircraft waiting for their creation request; the last
// one is served first.
extern std::vector<std::uint32_t> g_newLiveIds;
// The range request runs every 20 ticks instead of 100 (an aircraft lands).
extern bool g_fastRangeRequest;

// One traffic step (main-loop thread).
void gf_trafficTick();

// Hands one feed record to the live aircraft it belongs to, or to the
// creation of a new one.
void lf_takeTrafficRecord(TrafficRecord& record);
// True when the record belongs to this aircraft (it is then used or dropped).
bool lf_matchesRecord(LiveAircraft& aircraft, const TrafficRecord& record);
// Advances every live aircraft by one tick and publishes their positions.
void lf_moveLiveAircraft();
// The radius of the range request in metres: the injection radius, widened
// to every aircraft whose creation waits for its object (at most 200 km).
double gf_rangeCoveringCreations();

// Drops every waiting static creation request with this callsign and erases
// its static parked aircraft; true when one was dropped.
bool gf_dropStaticCreationRequest(const std::string& callsign);

// What the static parking above the traffic does inside the traffic's steps,
// handed down at start-up (gf_connectStaticParking): the next static aircraft
// parked (every 50 ticks, after the creations), the static parking queued for
// a stand dropped when a live aircraft parks on it, and the parking tables
// reserved and emptied with the traffic's. Unset: none of it.
struct StaticParkingSteps {
    void (*parkNext)() = nullptr;
    void (*dropForStand)(std::uint32_t standNumber) = nullptr;
    void (*reserveTables)() = nullptr;
    void (*resetTables)() = nullptr;
};
void gf_setStaticParkingSteps(const StaticParkingSteps& steps);
// A live aircraft parked on the stand: its queued static parking is dropped.
void gf_dropStaticParkingFor(std::uint32_t standNumber);

// Hands the traffic's calls down to the airports below it: the park airport's
// elevation for the traffic reader and the removal at a newly reserved stand.
// At start-up (the frame), and in tests that need them.
void gf_connectTraffic();

// Once per process: the capacity of the traffic tables.
void gf_reserveTrafficContainers();
// A restart: every piece of traffic state cleared (readers and link stopped).
void gf_resetTraffic();
