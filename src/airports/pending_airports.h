#pragma once
// Stand-ins for the static parking unit, called by the traffic code on the
// main-loop thread. They answer as a park airport without stands would
// (nothing queued); the static parking unit replaces them and deletes them here.
#include <cstdint>

namespace pending {

// ---- static parking ----
bool parkAirportHasStands();
bool staticParkingQueued();
void parkNextStatic();
void dropStaticParkingForStand(std::uint32_t standNumber);

// ---- tables of the unwritten units, reserved and cleared with the traffic ----
void reserveParkingTables();
void resetParkingTables();

}  // namespace pending
