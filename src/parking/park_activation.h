#pragma once
// The park airport activation: which airport of the world list is the active
// park airport, whose stands are loaded and on which static parked aircraft
// stand. The park airport step, called by the main loop every 16 seconds,
// looks for an airport while none is active (on the ground the nearest one
// with an airport file; in the air the park airport list's front entry when
// it is in sight), marks it chosen and collects the callsigns heard in the
// feed until the next step loads its airport file and starts the static
// parking calculation. An active airport is left when the user aircraft, in
// the air, no longer has it in sight or a nearer list entry is in sight;
// leaving takes the static parked aircraft and the live aircraft on its
// ground out of the simulator, saves what was learned there and clears the
// stands.
//
// States: none (no code) -> chosen (code set, g_newParkAirport, callsigns
// collected, parking controls disabled) -> active (stands loaded,
// g_staticParkingActive) -> none.
//
// Threads: main loop; the exit thread closes the airport after the main loop
// has ended. The heard callsigns are shared with the Traffic Reader under
// g_trafficQueueMutex.
#include <set>
#include <string>

#include "foundation/geometry.h"

// An airport was chosen and waits for the next step to load it.
extern bool g_newParkAirport;
// The user position at the last distance update of the park airport list.
extern double g_lastUserLat;
extern double g_lastUserLon;
// The callsigns heard in the feed during the last collection window.
extern std::set<std::string> g_heardCallsigns;

// The park airport step; atStart once when the main loop starts.
void gf_handleParkAirport(bool atStart);
// No airport is active: look for one at the user position.
void lf_lookForParkAirport(const LatLon& user, bool atStart);
// An airport is active: leave it when it is out of sight or a nearer list
// entry is in sight.
void lf_checkParkAirport(const LatLon& user);
// The world list's airport becomes the park airport (and the traffic filter's
// and the window's); false for a code the list lacks.
bool lf_setParkAirport(const std::string& icao);
// The collection of heard callsigns starts (parking controls disabled).
void lf_startStaticCollection(bool showMessage);
// The collection ends: g_heardCallsigns holds what the reader heard.
void lf_takeHeardCallsigns();
// Loads the active airport's file; "" on success, else the message to show.
std::string lf_loadParkAirport();
// Leaves the active airport with everything on it (also the exit thread's call).
void gf_closeParkAirport();
// The last step of closing (also after a failed load): the learned data saved
// when something changed, the airport and its stands forgotten.
void lf_leaveParkAirport();
// Saves the stand data learned at the park airport into its learned file.
void gf_saveParkAirportFile();
