#pragma once
// The main loop's side of the simulator's news about AI objects: created,
// removed, refused, ground data and the static centre of gravity. A confirmed
// creation loads the flight plan and asks for the static attitude at once,
// toggles all lights 50 and 100 ticks later and sends the first client events
// 200 ticks after it was reported; from then on the aircraft is driven.
//
// Main-loop thread. g_simEventMutex is held for the whole drain and is taken
// before g_simConnectMutex, never after it.
#include <cstdint>
#include <vector>

#include "simlink/sim_events.h"
#include "records/aircraft_records.h"

// One copy of each creation event while its 200-tick countdown runs (also
// handled under g_simEventMutex).
extern std::vector<SimEvent> g_createdCountdowns;

// Handles every queued event, then steps the countdowns. A refused title that
// ends the creations (user error 81) goes to the error line after the drain.
void gf_drainSimEvents();
void lf_handleSimEvent(const SimEvent& event);
// A live aircraft's object was created; true when a countdown follows.
bool lf_onLiveCreated(LiveAircraft& aircraft, const SimEvent& event);
// One tick of a countdown; a finished or orphaned one gets countdown -1.
void lf_stepCreatedCountdown(SimEvent& record);
void lf_onObjectRemoved(std::uint32_t objectId);
// ALL_LIGHTS_TOGGLE to one object at once (not through the event queue).
void gf_allLightsToggle(std::uint32_t objectId);
