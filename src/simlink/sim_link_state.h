#pragma once
// The state the simulator link keeps about the user aircraft and the
// connection, and the main-loop requests for the user aircraft.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/geometry.h"
#include "platform/simconnect.h"
#include "simlink/sim_data.h"

// The connection handle (written by the link thread under g_simConnectMutex).
extern HANDLE g_hSimConnect;
// The link thread: started by the run phase, asked to stop by the exit thread.
extern std::jthread g_simClientThread;
extern std::atomic<bool> g_simRunning;  // the simulation runs
extern int g_p3dVersion;                // P3D_VERSION for the open check

// The main thread's copy of the user aircraft data (main thread only).
extern UserAircraftData g_userAircraft;
// The last answer to the user aircraft request and the position before it
// (link thread; copied by the main thread under g_simConnectMutex).
extern UserAircraftData g_userAircraftSim;
extern LatLon g_previousUserPosition;

extern std::atomic<std::uint32_t> g_userObjectId;  // 2 until the first answer
extern std::atomic<bool> g_userOnGround;
extern std::atomic<bool> g_userOnGroundKnown;
extern std::atomic<bool> g_newSecond;       // set by each once-per-second answer
extern std::atomic<std::int64_t> g_simTimeUtc;  // seconds since 1970, while RealTraffic is professional
extern std::string g_userTitle;             // link thread; at most 48 characters
extern std::string g_lastUserStand;         // link thread
extern std::vector<std::uint32_t> g_addedObjectIds;  // link thread
extern std::atomic<int> g_simConnectErrors;
extern std::atomic<bool> g_simConnectFailed;

// The half wing span of the user aircraft in nautical miles, or the largest
// span of the data base while the user's model has not been reported.
double gf_userHalfSpan();

// Main thread: asks for the user aircraft data (unless the link failed) and
// returns a copy of the previous answer.
UserAircraftData gf_requestUserPosition();
// Main thread: asks once for the user aircraft's title and model.
void gf_requestUserTitleAndModel();
// Counts a failed request; from the third on the link is marked failed and a
// restart is requested. Returns the count.
int gf_countSimConnectError();

// A copy of g_userAircraftSim taken under g_simConnectMutex (any thread but
// one already holding the mutex).
UserAircraftData gf_lastUserAircraftSim();

// Seconds from 1970-01-01 00:00 UTC for the simulator's zulu year, day of
// year (1 = January 1) and seconds of the day; nothing for values outside the
// simulator's calendar.
std::optional<std::int64_t> gf_simTimeFromZulu(std::int64_t year, std::int64_t dayOfYear,
                                               std::int64_t secondsOfDay);

// Starts the link thread in g_simClientThread (joining a previous one first).
void gf_startSimClient();
// Asks the link thread to stop and waits for it; the connection is closed.
void gf_stopSimClient();
// Restart: the link state of this unit back to its start values (link thread stopped).
void gf_resetSimConnectState();

// What the link asks of the stands above it, handed down at start-up
// (gf_connectAirports): the name of the stand nearest the user aircraft (link
// thread), and the reserved stand taken from where the user aircraft stands
// (when the link ends and when a flight or file is loaded). Unset: no stand
// name, no reserved stand.
struct LinkStandCalls {
    std::string (*nearestStandName)(const LatLon& position) = nullptr;
    void (*updateReservedStand)() = nullptr;
};
void gf_setLinkStandCalls(const LinkStandCalls& calls);
