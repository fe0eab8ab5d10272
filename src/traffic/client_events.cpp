// The client events of one aircraft (throttle, flaps, gear, the parked
// configuration), queued for the simulator link's next frame, and the purge
// of waiting static creation requests. Main-loop thread.
#include <algorithm>
#include <array>

#include "foundation/options.h"
#include "foundation/random.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_queues.h"
#include "records/aircraft_records.h"
#include "traffic/traffic_step.h"

namespace {

// THROTTLE_SET data by step 0..4 (step 5: none sent).
constexpr std::array<std::uint32_t, 5> kThrottleSteps{0, 4914, 8191, 11468, 16383};
// FLAPS_SET data by step 0..4.
constexpr std::array<std::uint32_t, 5> kFlapsSteps{0, 3072, 10240, 16383, 0};
constexpr uint32_t kRotorcraft = 5;

}  // namespace

// Sends an event only when the step changes. Step 5 is recorded but sends nothing, so a later step
// 0 to 4 counts as a change and is sent again.
void ParkedAircraft::setThrottle(int32_t step) {
    if (step == throttleIndex || step < 0 || step > 5) return;
    if (step != 5) gf_queueClientEvent(objectId, kThrottleSet, kThrottleSteps[static_cast<std::size_t>(step)]);
    throttleIndex = step;
}

void ParkedAircraft::setFlaps(int32_t step) {
    // A rotorcraft gets no flaps event and its flapsIndex stays as it was.
    if (step == flapsIndex || category == kRotorcraft || step < 0 || step > 4) return;
    gf_queueClientEvent(objectId, kFlapsSet, kFlapsSteps[static_cast<std::size_t>(step)]);
    flapsIndex = step;
}

// No last value is kept, so each call queues an event.
void ParkedAircraft::setGear(uint32_t down) {
    if (category == kRotorcraft) return;
    gf_queueClientEvent(objectId, kGearSet, down);
}

void ParkedAircraft::setParkedConfiguration() {
    setThrottle(0);
    setFlaps(0);
    gf_queueClientEvent(objectId, kEngineAutoShutdown, 0);
    std::uint32_t cabin = 1;
    if (cargoStand)
        cabin = 0;
    else if (RANDOM.value && gf_randomEngine()() % 10 == 9)
        cabin = 0;
    gf_setLights(objectId, LightSet{NAV_LIGHTS_WHILE_PARKED.value ? 1u : 0u, 0, 0, 0, 0, 1, cabin});
}

// Removes each waiting request with this callsign, and the parked record that belongs to it. True
// means a request was dropped, even if no record was found.
bool gf_dropStaticCreationRequest(const std::string& callsign) {
    bool dropped = false;
    for (auto it = g_staticCreationQueue.begin(); it != g_staticCreationQueue.end();) {
        if (it->callsign != callsign) {
            ++it;
            continue;
        }
        // Copied first, because erase invalidates the iterator.
        const std::uint32_t hexid = it->hexid;
        it = g_staticCreationQueue.erase(it);
        dropped = true;
        auto parked = std::find_if(g_parkedAircraft.begin(), g_parkedAircraft.end(),
                                   [&](const ParkedAircraft& a) { return a.hexid == hexid; });
        if (parked == g_parkedAircraft.end()) continue;
        // The last record fills the gap, so the order of g_parkedAircraft changes and indexes or
        // references held elsewhere no longer fit. The test avoids moving a record onto itself.
        if (&*parked != &g_parkedAircraft.back()) *parked = std::move(g_parkedAircraft.back());
        g_parkedAircraft.pop_back();
    }
    return dropped;
}
