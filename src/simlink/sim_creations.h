#pragma once
// The program's own objects in the simulator. Every creation goes out with a
// request id of its own, so the object id the simulator assigns to it is
// known at once; the link keeps that id until the object is removed. A
// creation the range answers never pair is withdrawn after a while (its
// object removed, the main loop told), and when the connection ends on a
// stop, every object the program created and has not removed yet is removed,
// also those whose creation was still on its way. Link thread only, unless
// said otherwise.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "simlink/sim_queues.h"

// Objects the simulator assigned to the program's creations and that no
// removal has been sent for yet.
extern std::vector<std::uint32_t> g_programObjects;

// How long a creation waits for its pairing before it is withdrawn (any
// thread may set it; tests shorten it).
extern std::atomic<std::chrono::milliseconds> g_unpairedCreationLimit;

// The request id for the next creation call, under g_simConnectMutex.
std::uint32_t lf_nextCreationRequestId();

// The simulator assigned `objectId` to the creation sent with `requestId`. An
// object of a creation no longer waited for (withdrawn meanwhile) is removed
// at once (under g_simConnectMutex).
void lf_onAssignedObjectId(std::uint32_t requestId, std::uint32_t objectId);

// Takes the sent creation whose assigned object is `objectId`.
std::optional<SentCreate> lf_takeCreationOfObject(std::uint32_t objectId);

// An object the simulator assigned to one of the program's creations.
bool lf_isProgramObject(std::uint32_t objectId);
// The object left the simulator, or its removal went out.
void lf_forgetProgramObject(std::uint32_t objectId);

// Every frame, without g_simConnectMutex: creations sent longer ago than the
// limit and still unpaired are forgotten, their objects removed and the main
// loop told (kSimEventCreationWithdrawn).
void lf_withdrawUnpairedCreations(std::chrono::steady_clock::time_point now);

// At a stop, with the connection still open: waits a little for the ids of
// creations still on their way, then removes every object of the program
// still in the simulator.
void lf_removeProgramObjects();

// Restart: forgets every object (link thread stopped).
void gf_clearProgramObjects();
