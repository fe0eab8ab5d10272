#include "frame/pending_services.h"

#include "frame/services.h"

#include "simlink/sim_events.h"
#include "traffic/aircraft_records.h"
#include "traffic/traffic_filter.h"
#include "traffic/traffic_queue.h"

#include <atomic>
#include <mutex>

namespace pending {

void scanLiveries() {}
void clearLiveryTables() {}
bool createFlightPlanFolder() { return true; }
bool removeFlightPlanFolder() { return true; }
void reserveMatchingLists() {}

// The least of the traffic step: the simulator's events and the feed's records
// are taken (and dropped, as nothing creates aircraft from them yet), the user
// position goes to RealTraffic every 100 ticks, and the tick count advances.
void trafficTick() {
    drainSimEvents();
    {
        std::lock_guard lock(g_trafficQueueMutex);
        for (int i = 0; i < 2 && !g_trafficQueue.empty(); ++i) g_trafficQueue.pop_front();
    }
    const int tick = g_tickCounter;
    if (tick % 100 == 0) {
        auto& services = gf_frameServices();
        services.sendUserPosition();
        services.requestUserPosition();
    }
    g_tickCounter = tick + 1;
}

void drainSimEvents() {
    std::lock_guard lock(g_simEventMutex);
    g_simEvents.clear();
}

void removeAllParkedStatic() {
    for (ParkedAircraft& aircraft : g_parkedAircraft) {
        if (aircraft.simStatus == inSim)
            aircraft.removeAircraft();
        else if (aircraft.simStatus == createRequested)
            aircraft.removeWhenCreated = true;
    }
}

void applyMaxLive() {}
void compareNewLiveWithStatics() {}
void avoidCollisionUserGnd() {}
void avoidCollisionUserAir() {}
void avoidLiveParkedCollisions() {}
void removeParkedDuplicates() {}
void emptyGhostCallsigns() {}

void resetTraffic() {
    gf_setParkAirportFilter({});
    {
        std::lock_guard lock(g_simEventMutex);
        g_simEvents.clear();
    }
    g_removalQueue.clear();
    g_parkedAircraft.clear();
    {
        std::lock_guard lock(g_trafficQueueMutex);
        g_trafficQueue.clear();
    }
    g_liveAircraft.clear();
}

void handleParkAirport(bool) {}
bool parkAirportWithStands() { return false; }
void parkingAdjustments() {}
void closeParkAirport() {}

void flushUnmatched() {}
void logNoMatchList() {}
void logMatchingSummary() {}
void emptyMatchingCache() {}

} // namespace pending
