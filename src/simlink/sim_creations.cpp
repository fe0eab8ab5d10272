// The program's own objects in the simulator (see sim_creations.h).
#include "simlink/sim_creations.h"

#include <algorithm>

#include <fmt/format.h>

#include "foundation/log.h"
#include "simlink/sim_events.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_internal.h"
#include "simlink/sim_link_state.h"

// Follows each creation from its request to its object. An entry of g_sentCreates starts with
// object id 0, gets its id in lf_onAssignedObjectId and leaves when it is taken or expires. The
// object is also listed in g_programObjects, which outlasts the pairing, so that a stop can still
// remove it. Calls that send to the simulator hold g_simConnectMutex.
std::vector<std::uint32_t> g_programObjects;
std::atomic<std::chrono::milliseconds> g_unpairedCreationLimit{std::chrono::seconds(60)};

namespace {

// Creation request ids run from kReqCreateFirst up and start again there.
constexpr std::uint32_t kReqCreateLast = 0x7fffffff;
// Not atomic, so calls that draw an id must not overlap.
std::uint32_t s_nextRequestId = kReqCreateFirst;

// How long a stop waits for the ids of creations still on their way.
constexpr auto kAssignWait = std::chrono::seconds(2);
constexpr DWORD kAssignPollMs = 50;

bool lf_isCreationRequest(std::uint32_t requestId) {
    return requestId >= kReqCreateFirst && requestId <= kReqCreateLast;
}

// Object id 0 marks a creation the simulator has not answered yet.
bool lf_anyUnassigned() {
    return std::any_of(g_sentCreates.begin(), g_sentCreates.end(), [](const SentCreate& s) { return s.objectId == 0; });
}

}  // namespace

std::uint32_t lf_nextCreationRequestId() {
    const std::uint32_t id = s_nextRequestId;
    s_nextRequestId = id == kReqCreateLast ? kReqCreateFirst : id + 1;
    return id;
}

void lf_onAssignedObjectId(std::uint32_t requestId, std::uint32_t objectId) {
    // Answers to other requests are ignored, as are object ids up to and including the user's own.
    if (!lf_isCreationRequest(requestId) || objectId <= g_userObjectId) return;
    auto sent = std::find_if(g_sentCreates.begin(), g_sentCreates.end(),
                             [&](const SentCreate& s) { return s.requestId == requestId; });
    // The entry stays in the list with its id, where lf_takeCreationOfObject finds it.
    if (sent != g_sentCreates.end()) {
        sent->objectId = objectId;
        g_programObjects.push_back(objectId);
        return;
    }
    // A creation withdrawn before its object came: the program does not want it.
    gf_logError(fmt::format("object {} of a creation given up, removed", objectId));
    std::lock_guard lock(g_simConnectMutex);
    lf_removeAiObject(objectId);
}

std::optional<SentCreate> lf_takeCreationOfObject(std::uint32_t objectId) {
    auto it = std::find_if(g_sentCreates.begin(), g_sentCreates.end(),
                           [&](const SentCreate& s) { return s.objectId == objectId; });
    // Id 0 is refused because it would match any creation still unanswered.
    if (objectId == 0 || it == g_sentCreates.end()) return std::nullopt;
    SentCreate taken = std::move(*it);
    g_sentCreates.erase(it);
    return taken;
}

bool lf_isProgramObject(std::uint32_t objectId) {
    return std::find(g_programObjects.begin(), g_programObjects.end(), objectId) != g_programObjects.end();
}

void lf_forgetProgramObject(std::uint32_t objectId) {
    std::erase(g_programObjects, objectId);
}

// With a limit of 60 s, an entry aged 59.9 s stays and one aged exactly 60 s is withdrawn. One
// without an object id has nothing to remove yet; if its object comes later, lf_onAssignedObjectId
// finds no entry and removes it.
void lf_withdrawUnpairedCreations(std::chrono::steady_clock::time_point now) {
    const auto limit = g_unpairedCreationLimit.load();
    std::vector<SentCreate> expired;
    for (auto it = g_sentCreates.begin(); it != g_sentCreates.end();) {
        if (now - it->sentAt < limit) {
            ++it;
            continue;
        }
        expired.push_back(std::move(*it));
        it = g_sentCreates.erase(it);
    }
    if (expired.empty()) return;
    {
        std::lock_guard lock(g_simConnectMutex);
        for (const SentCreate& e : expired) {
            if (e.objectId != 0) lf_removeAiObject(e.objectId);
        }
    }
    for (const SentCreate& e : expired) {
        gf_logError(fmt::format("{} (hexid {}) not paired within {:.1f} s, creation withdrawn, oid: {}", e.callsign,
                                e.hexid, std::chrono::duration<double>(limit).count(), e.objectId));
        gf_queueSimEvent(SimEvent{e.objectId, e.hexid, 0, kSimEventCreationWithdrawn, 0.0, 0.0});
    }
}

void lf_removeProgramObjects() {
    {
        // Released before the dispatch loop, because lf_onAssignedObjectId may lock the same
        // mutex.
        std::lock_guard lock(g_simConnectMutex);
        lf_dropCreationsAndSendRemovals();
    }
    // The simulator answers each creation with its object id or a refusal.
    const auto deadline = std::chrono::steady_clock::now() + kAssignWait;
    while (lf_anyUnassigned() && std::chrono::steady_clock::now() < deadline) {
        // With the link gone no removal can be sent, so the lists are left as they are.
        if (FAILED(SimConnect_CallDispatch(g_hSimConnect, lf_dispatch, nullptr)) || lf_quitReceived()) return;
        if (lf_anyUnassigned()) gf_simWaitForMessage(g_hSimConnect, kAssignPollMs);
    }
    std::lock_guard lock(g_simConnectMutex);
    // Nothing more goes out but the removals.
    lf_dropCreationsAndSendRemovals();
    // Queued events and positions could otherwise still go to objects being removed.
    g_clientEventQueue.clear();
    g_positionFront->clear();
    // Looping over a copy stays valid even if a removal changes g_programObjects.
    const std::vector<std::uint32_t> objects = g_programObjects;
    for (std::uint32_t id : objects) lf_removeAiObject(id);
    g_programObjects.clear();
    g_sentCreates.clear();
}

// Only forgets the ids; nothing is removed in the simulator.
void gf_clearProgramObjects() {
    g_programObjects.clear();
}
