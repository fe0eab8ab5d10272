// Stand-ins of the traffic unit (see pending_traffic.h).
#include "traffic/pending_traffic.h"

#include "foundation/options.h"
#include "traffic/aircraft_records.h"

namespace pending {

void removeGhostOf(const std::string&) {}

bool realTwinExists(const std::string&) { return false; }

void prepareRecreation(LiveAircraft& aircraft) { aircraft.simStatus = recreate; }

bool dropLiveCreationRequest(const std::string&) { return false; }

void autoRange() {}

void setLateralRange(int nm) { gf_setRange(nm); }

void removeAircraftAtReservedStand() {}

} // namespace pending
