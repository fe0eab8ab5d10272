#pragma once
// The park airport list: the airports around which static parked aircraft are
// placed, read from the user's "airports/my_park_airports.txt" (one ICAO code
// a line, optionally followed by a comma and the user's reserved stand)
// followed by every airport with a file in "airports/my_thirdparty". The
// front entry is the one the activation tests while the user flies; it is
// written back into the file when it changes.
//
// Threads: the list and its file are guarded by g_parkAirportsMutex, taken by
// the main loop, the destination input (window thread) and the reserved-stand
// update (simulator link thread). No window call is made while it is held:
// messages are shown after it is released. Callers that read g_parkAirports
// directly take the mutex.
#include <list>
#include <mutex>
#include <string>
#include <vector>

// One entry of the park airport list.
struct ParkAirport {
    std::string icao;
    std::string reservedStand;  // the user's stand at this airport; empty when none
    double lat = 0.0;           // degrees, from the world airport list
    double lon = 0.0;
    double distanceNm = 0.0;    // from the user aircraft, kept by the park airport step
};

extern std::list<ParkAirport> g_parkAirports;  // guarded by g_parkAirportsMutex
extern std::mutex g_parkAirportsMutex;

// The reserved stand of the active park airport (main loop).
extern std::string g_activeReservedStand;

inline constexpr std::size_t kManyParkAirports = 3000;

// Rebuilds the list from the file and the my_thirdparty folder; false when an
// airport is unknown to the world list or the read failed (what was read stays).
bool lf_readMyParkAirports();
// One line of the file (the mutex held): appended when its airport is known
// and not listed yet. An unknown airport makes result false and adds the
// message it shows to messages.
void lf_parseParkAirportLine(bool& result, const std::string& line, std::vector<std::string>& messages);
// An entry with this code exists (the mutex held).
bool lf_inParkAirportList(const std::string& icao);
// Appends the airports that have a file in airports/my_thirdparty (the mutex held).
void lf_addThirdPartyParkAirports();
// When the line is the front entry's airport: the line becomes
// "ICAO,reservedStand" and true.
bool lf_updateParkAirportLine(std::string& line, const ParkAirport& front);
// Writes the front entry into the file (through a temporary file and a
// rename; a failure is logged and the old file stays). The list must not be empty.
void gf_updateMyParkAirportsFile();
// Puts the airport at the front: a listed one is moved (the file stays), a new
// one inserted and written into the file.
void gf_putParkAirportFirst(const std::string& icao, double lat, double lon);
// Re-reads the list; when asked, a changed reserved stand of the active park
// airport is applied. message is what the message line shows.
bool gf_rereadParkAirports(bool checkReservedStand, std::string& message);
// What the re-read does to the aircraft at a newly reserved stand (the removal
// rules take them out); the traffic hands it down at start-up
// (gf_connectTraffic). Unset, nothing is removed.
using ReservedStandRemoval = void (*)();
void gf_setReservedStandRemoval(ReservedStandRemoval removal);
// The active reserved stand, with the window's copy of it (main loop).
void gf_setActiveReservedStand(const std::string& name);
// The park airport just loaded (its reservedStand: the stand the user stands
// on, or empty) comes to the front of the list, behind the destination while
// one is set and in front; a listed entry is moved and keeps its reserved
// stand unless the user stands on another. The file is written when the
// entry is new or its stand changed. Returns the entry's reserved stand.
std::string gf_noteLoadedParkAirport(const ParkAirport& airport, const std::string& destination);
// Any thread: when the front entry is the active park airport `activeCode`
// and its reserved stand is another, the stand becomes its reserved stand and
// the file is rewritten.
void gf_reserveStandAtFirstParkAirport(const std::string& activeCode, const std::string& stand);
