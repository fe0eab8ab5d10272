#pragma once
// The recount of the status window's aircraft counters (main-loop thread).
#include <vector>

struct LiveAircraft;
struct ParkedAircraft;

// A counter of parked aircraft; with `updateAverage` it also refreshes the
// average the parking band shows.
using ParkedCounter = int (*)(bool updateAverage);

// The counters of the parking rules: parked live aircraft (none counted while
// it is not set) and parked static aircraft (the plain count below while it
// is not set). Set when the units are connected.
void gf_setParkedCounters(ParkedCounter parkedLive, ParkedCounter parkedStatic);

// Live aircraft in the simulator and not parked.
int gf_countLiveFlying(const std::vector<LiveAircraft>& live);
// Plain count: static aircraft in the simulator or being removed.
int gf_countParkedStaticPlain(const std::vector<ParkedAircraft>& parked);

// Recounts liveCount, parkedLiveCount and parkedStaticCount and repaints the
// bands whose counts changed. Called once a second by the main loop.
void gf_updateStatusCounts();
