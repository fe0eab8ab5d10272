#include "frame/pending_services.h"

#include "frame/services.h"

#include "traffic/aircraft_records.h"
#include "traffic/placement.h"

namespace pending {

void removeAllParkedStatic() {
    for (ParkedAircraft& aircraft : g_parkedAircraft) {
        if (aircraft.simStatus == inSim)
            aircraft.removeAircraft();
        else if (aircraft.simStatus == createRequested)
            aircraft.removeWhenCreated = true;
    }
}

// No static aircraft to compare with yet: the id of the newly placed aircraft
// is taken off the list, one per second, as the comparison would.
void applyMaxLive() {}

void compareNewLiveWithStatics() {
    if (!g_newLiveToCompare.empty()) g_newLiveToCompare.pop_front();
}
void avoidCollisionUserGnd() {}
void avoidCollisionUserAir() {}
void avoidLiveParkedCollisions() {}
void removeParkedDuplicates() {}

void handleParkAirport(bool) {}
bool parkAirportWithStands() { return false; }
void parkingAdjustments() {}
void closeParkAirport() {}

} // namespace pending
