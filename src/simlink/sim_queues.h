#pragma once
// What the main loop hands to the simulator: creations, removals, client
// events and the positions of the live aircraft. The main loop never waits
// for the simulator: it fills these queues (and the back half of the position
// double buffer) under g_simConnectMutex, and the link thread sends all of it
// on the next simulator frame.
//
// g_simConnectMutex also guards every simulator call made off the link thread
// and the user aircraft record the link thread writes. While it is held only
// the log and message mutexes may be taken.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/simconnect.h"
#include "records/aircraft_records.h"

struct CreationRequest {
    SIMCONNECT_DATA_INITPOSITION initPosition{};
    std::string callsign;    // tail number of the new object; the key it is recognised by
    std::string_view title;  // livery title (a view into the livery tables)
    std::uint32_t hexid = 0; // above 10000 for live aircraft, 0..9999 for static parked ones
};

struct ClientEvent {
    std::uint32_t objectId = 0;
    std::uint32_t eventId = 0;  // one of the client events 207..223
    std::uint32_t value = 0;
};

struct PositionUpdate {
    SimPosition position;
    std::uint32_t objectId = 0;
};

// A creation sent and not yet paired with its new object or its refusal.
struct SentCreate {
    std::uint32_t packetId = 0;   // packet id of the creation call (a refusal names it)
    std::uint32_t requestId = 0;  // request id of the creation call (the assigned object names it)
    std::uint32_t hexid = 0;
    std::string callsign;
    std::uint32_t objectId = 0;   // assigned by the simulator; 0 until then
    std::chrono::steady_clock::time_point sentAt{};
};

// One value per light, 1 on and 0 off.
struct LightSet {
    std::uint32_t nav = 0;
    std::uint32_t beacon = 0;
    std::uint32_t landing = 0;
    std::uint32_t taxi = 0;
    std::uint32_t strobes = 0;
    std::uint32_t logo = 0;
    std::uint32_t cabin = 0;
};

extern std::mutex g_simConnectMutex;
extern std::vector<CreationRequest> g_simCreateQueue;
extern std::vector<ClientEvent> g_clientEventQueue;
extern std::vector<std::uint32_t> g_simRemoveQueue;
// The main loop fills *g_positionBack and swaps the two pointers under the
// mutex; the link thread sends *g_positionFront at each frame.
extern std::vector<PositionUpdate>* g_positionBack;
extern std::vector<PositionUpdate>* g_positionFront;
// Link thread only.
extern std::vector<SentCreate> g_sentCreates;

extern std::atomic<float> g_frameRate;  // frames per second, sampled every 30th frame
extern std::atomic<int> g_frameCount;   // frames since the last sample

// Run phase, before the link thread starts: stores the simulator version for
// the open check, reserves the queues and clears the failed mark. No lock.
void gf_initSimConnectQueues(int p3dVersion);

// Main-loop thread; each locks g_simConnectMutex for its work.
void gf_queueCreation(CreationRequest&& request);
void gf_queueRemoval(std::uint32_t objectId);
void gf_queueClientEvent(std::uint32_t objectId, std::uint32_t eventId, std::uint32_t value);
// NAV, BEACON, LANDING, TAXI, STROBES, LOGO, CABIN in this order, one lock hold.
void gf_setLights(std::uint32_t objectId, const LightSet& lights);
void gf_setNavLights(std::uint32_t objectId, int value);
void gf_setCabinLights(std::uint32_t objectId, int value);

// Link thread, for a new object of the program: releases it from AI control
// and queues the three freezes.
void gf_freezeAndRelease(std::uint32_t objectId);

// The frame event: flush of every queue (link thread).
void lf_onFrameEvent(float frameRate);

// Link thread, under g_simConnectMutex: the removal call for one object (a
// failed call is logged and counted).
void lf_removeAiObject(std::uint32_t objectId);

// At a stop (link thread, under g_simConnectMutex): creations not sent yet are
// dropped and the queued removals go out.
void lf_dropCreationsAndSendRemovals();

// Restart: empties every queue and buffer of this unit (link thread stopped).
void gf_clearSimConnectQueues();
