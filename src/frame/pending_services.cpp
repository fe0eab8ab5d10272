#include "frame/pending_services.h"

#include "frame/services.h"

#include "traffic/aircraft_records.h"
#include "traffic/placement.h"

namespace pending {


// No static aircraft to compare with yet: the id of the newly placed aircraft
// is taken off the list, one per second, as the comparison would.
void compareNewLiveWithStatics() {
    if (!g_newLiveToCompare.empty()) g_newLiveToCompare.pop_front();
}
void avoidCollisionUserGnd() {}
void avoidCollisionUserAir() {}
void avoidLiveParkedCollisions() {}
void removeParkedDuplicates() {}


} // namespace pending
