// The outgoing queues of the simulator link and their flush at every frame.
#include "simlink/sim_queues.h"

#include <fmt/format.h>

#include "foundation/log.h"
#include "foundation/week_time.h"
#include "simlink/sim_creations.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_internal.h"
#include "simlink/sim_link_state.h"
#include "status/messages.h"

std::mutex g_simConnectMutex;
std::vector<CreationRequest> g_simCreateQueue;
std::vector<ClientEvent> g_clientEventQueue;
std::vector<std::uint32_t> g_simRemoveQueue;
std::vector<SentCreate> g_sentCreates;
std::atomic<float> g_frameRate{0.0f};
std::atomic<int> g_frameCount{0};

namespace {
// Reached through g_positionBack and g_positionFront; the flush sends and empties only the front
// one.
std::vector<PositionUpdate> lf_positionsA;
std::vector<PositionUpdate> lf_positionsB;

constexpr std::size_t kReserved = 256;
constexpr int kFramesPerSample = 30;

// Needs g_simConnectMutex held. A request the call rejects is logged, counted and dropped, not
// tried again.
void lf_createAiObject(const CreationRequest& request)
{
    const std::string title(request.title);
    const std::uint32_t requestId = lf_nextCreationRequestId();
    if (FAILED(SimConnect_AICreateNonATCAircraft(g_hSimConnect, title.c_str(), request.callsign.c_str(),
                                                 request.initPosition, requestId))) {
        gf_log(fmt::format("! Simcon call to create ac in sim failed, hexid:{}, liv: \"{}\", callsign: {}",
                           request.hexid, title, request.callsign));
        gf_countSimConnectError();
        return;
    }
    // Has to follow the creation directly: the call reports the last packet sent, so any other
    // SimConnect call in between would give a wrong id and lf_onException could not match a
    // refusal.
    DWORD packetId = 0;
    if (FAILED(SimConnect_GetLastSentPacketID(g_hSimConnect, &packetId))) gf_logError("GetLastSentPacketID");
    // Object id 0 means not assigned yet; the time stamp is what the withdrawal of unpaired
    // creations measures from.
    g_sentCreates.push_back(SentCreate{packetId, requestId, request.hexid, request.callsign, 0,
                                       std::chrono::steady_clock::now()});
}

// Needs the mutex held. The queue is emptied even when a removal fails, so a failed one is not
// repeated from here.
void lf_sendRemovals()
{
    for (std::uint32_t id : g_simRemoveQueue) lf_removeAiObject(id);
    g_simRemoveQueue.clear();
}

// Sends everything queued since the last frame; called with the mutex held.
void lf_flush()
{
    if (g_simConnectFailed) {
        // After repeated errors only the removals still go out, so that the
        // program's objects leave the simulator before the restart.
        g_positionFront->clear();
        g_clientEventQueue.clear();
        g_simCreateQueue.clear();
        lf_sendRemovals();
        return;
    }
    const std::uint32_t userId = g_userObjectId;
    for (PositionUpdate& update : *g_positionFront) {
        // Updates for the user aircraft or lower ids are skipped, so the program never moves the
        // user's own aircraft.
        if (update.objectId > userId)
            SimConnect_SetDataOnSimObject(g_hSimConnect, kDefPosition, update.objectId, 0, 0, sizeof(SimPosition),
                                          &update.position);
    }
    g_positionFront->clear();

    for (const ClientEvent& e : g_clientEventQueue) {
        const bool flaps = e.eventId == kFlapsSet;
        // For flaps, AI control is released before the event and, when it was transmitted, once
        // more after it.
        if (flaps) SimConnect_AIReleaseControl(g_hSimConnect, e.objectId, kReqReleaseControl);
        if (FAILED(SimConnect_TransmitClientEvent(g_hSimConnect, e.objectId, e.eventId, e.value, kNotificationGroup,
                                                  SIMCONNECT_EVENT_FLAG_DEFAULT)))
            gf_showMessage(fmt::format("SimConnect TransmitClientEvent: {} fails", e.eventId), true);
        else if (flaps)
            SimConnect_AIReleaseControl(g_hSimConnect, e.objectId, kReqReleaseControl);
    }
    g_clientEventQueue.clear();

    for (const CreationRequest& request : g_simCreateQueue) lf_createAiObject(request);
    g_simCreateQueue.clear();
    // Removals go last, so positions and events queued for the same object in this frame are sent
    // while it still exists.
    lf_sendRemovals();
}

// Takes no lock itself: std::mutex is not recursive, and callers such as gf_setLights already hold
// it.
void lf_append(std::uint32_t objectId, std::uint32_t eventId, std::uint32_t value)
{
    g_clientEventQueue.push_back(ClientEvent{objectId, eventId, value});
}

} // namespace

void lf_removeAiObject(std::uint32_t objectId)
{
    // Guards the user aircraft, also before its real id is known, when ids up to 2 are refused.
    if (objectId <= g_userObjectId) {
        gf_log(fmt::format("{}!Simconnect call to remove AI ac with objectId {}", gf_utcNowHms(), objectId));
        return;
    }
    if (FAILED(SimConnect_AIRemoveObject(g_hSimConnect, objectId, kReqRemoveObject))) {
        gf_log(fmt::format("{}!Simconnect call to remove AI ac from sim failed, id {}?", gf_utcNowHms(), objectId));
        gf_countSimConnectError();
        return;
    }
    // Reached only after the call was accepted. A failed removal leaves the object in
    // g_programObjects, where the clean-up at a stop still finds it.
    lf_forgetProgramObject(objectId);
}

std::vector<PositionUpdate>* g_positionBack = &lf_positionsA;
std::vector<PositionUpdate>* g_positionFront = &lf_positionsB;

// Reserves room up front; as clear() keeps the capacity, a queue reallocates only when it grows
// beyond 256 entries.
void gf_initSimConnectQueues(int p3dVersion)
{
    g_p3dVersion = p3dVersion;
    lf_positionsA.reserve(kReserved);
    lf_positionsB.reserve(kReserved);
    g_simCreateQueue.reserve(kReserved);
    g_simRemoveQueue.reserve(kReserved);
    g_sentCreates.reserve(kReserved);
    g_addedObjectIds.reserve(kReserved);
    g_simConnectFailed = false;
}

void gf_queueCreation(CreationRequest&& request)
{
    std::lock_guard lock(g_simConnectMutex);
    g_simCreateQueue.push_back(std::move(request));
}

void gf_queueRemoval(std::uint32_t objectId)
{
    std::lock_guard lock(g_simConnectMutex);
    g_simRemoveQueue.push_back(objectId);
}

void gf_queueClientEvent(std::uint32_t objectId, std::uint32_t eventId, std::uint32_t value)
{
    std::lock_guard lock(g_simConnectMutex);
    lf_append(objectId, eventId, value);
}

// One lock spans all seven events, so a flush sends the whole set or none of it, never half the
// lights.
void gf_setLights(std::uint32_t objectId, const LightSet& lights)
{
    std::lock_guard lock(g_simConnectMutex);
    lf_append(objectId, kNavLightsSet, lights.nav);
    lf_append(objectId, kBeaconLightsSet, lights.beacon);
    lf_append(objectId, kLandingLightsSet, lights.landing);
    lf_append(objectId, kTaxiLightsSet, lights.taxi);
    lf_append(objectId, kStrobesSet, lights.strobes);
    lf_append(objectId, kLogoLightsSet, lights.logo);
    lf_append(objectId, kCabinLightsSet, lights.cabin);
}

void gf_setNavLights(std::uint32_t objectId, int value)
{
    gf_queueClientEvent(objectId, kNavLightsSet, static_cast<std::uint32_t>(value));
}

void gf_setCabinLights(std::uint32_t objectId, int value)
{
    gf_queueClientEvent(objectId, kCabinLightsSet, static_cast<std::uint32_t>(value));
}

// The release goes out at once, while the three freezes wait in the queue for the next flush, so
// they reach the simulator after it. Must be called without g_simConnectMutex, which it locks
// itself.
void gf_freezeAndRelease(std::uint32_t objectId)
{
    std::lock_guard lock(g_simConnectMutex);
    SimConnect_AIReleaseControl(g_hSimConnect, objectId, kReqReleaseControl);
    lf_append(objectId, kFreezeLatLonSet, 1);
    lf_append(objectId, kFreezeAltitudeSet, 1);
    lf_append(objectId, kFreezeAttitudeSet, 1);
}

void lf_onFrameEvent(float frameRate)
{
    {
        // Never wait for the main loop: when it holds the lock, everything
        // stays queued for the next frame.
        std::unique_lock lock(g_simConnectMutex, std::try_to_lock);
        if (lock.owns_lock()) lf_flush();
    }
    // Runs after the block above has given the lock back, because it must be called without
    // g_simConnectMutex.
    lf_withdrawUnpairedCreations(std::chrono::steady_clock::now());
    // fetch_add returns the old count: at the 30th frame 29 + 1 reaches the limit, the count
    // restarts and that frame's rate is published. The 29 rates before it are not averaged in.
    if (g_frameCount.fetch_add(1) + 1 >= kFramesPerSample) {
        g_frameCount = 0;
        g_frameRate = frameRate;
    }
}

// Takes no lock, so the caller must hold g_simConnectMutex. Waiting creations are discarded first;
// only removals still go out.
void lf_dropCreationsAndSendRemovals()
{
    g_simCreateQueue.clear();
    lf_sendRemovals();
}

// Empties both position buffers, whichever is front at the moment, and the creations still waiting
// for pairing. It sends nothing, so removals still queued are lost; they have to go out before
// this call.
void gf_clearSimConnectQueues()
{
    std::lock_guard lock(g_simConnectMutex);
    lf_positionsA.clear();
    lf_positionsB.clear();
    g_simCreateQueue.clear();
    g_clientEventQueue.clear();
    g_simRemoveQueue.clear();
    g_sentCreates.clear();
    gf_clearProgramObjects();
    g_frameCount = 0;
}
