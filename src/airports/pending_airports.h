#pragma once
// Stand-ins for the stand and static parking units, called by the traffic
// code on the main-loop thread and by the simulator link on its thread. They
// answer as a park airport without stands would ("no stand", nothing
// queued); the stand units replace them and delete theirs here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/week_time.h"
#include "traffic/aircraft_records.h"

namespace pending {

// ---- stands and static parking ----
struct StandChoice {
    std::uint32_t number = 0;
    double lat = 0.0;
    double lon = 0.0;
    double heading = 0.0;  // radians
    bool cargo = false;
    std::string name;
};
bool parkAirportHasStands();
// The front entry of the park airport list (the nearest, or the destination).
std::optional<LatLon> parkAirportListFront();
std::optional<StandChoice> findFreeStand(const LatLon& at, double radiusNm, bool allowLearned);
void setStandOccupied(std::uint32_t standNumber, bool occupied);
// Learns the stand as a real option of the aircraft's airline at the week
// time (its departure when leaving); true when the stand's options changed.
bool addRealOption(std::uint32_t standNumber, const LiveAircraft& aircraft, bool fillGap, const WeekTime& weekTime,
                   bool leaving);
// The half-hour slot of the week time for the aircraft's soft learning.
void setSoftLearnSlot(std::uint32_t hexid, const WeekTime& weekTime);
// Soft stand learning of an aircraft that leaves the traffic.
void learnSoftOption(const LiveAircraft& aircraft, bool onGround);
// The radius of the stand (nautical miles); nothing for an unknown number.
std::optional<double> standRadius(std::uint32_t standNumber);
// Marks the stand as a cargo stand; the count of stand updates, or nothing
// for an unknown number.
std::optional<int> markStandCargo(std::uint32_t standNumber);
// "sid==0?" for 0, "unknown" for a number no stand has.
std::string standNameText(std::uint32_t standNumber);
bool staticParkingQueued();
void parkNextStatic();
void dropStaticParkingForStand(std::uint32_t standNumber);
// The static parked aircraft newest first by parkedAt: ascending by the age
// in half hours from now, taken around the week (0..335).
void sortParkedNewestFirst(std::vector<ParkedAircraft>& parked);

// ---- tables of the unwritten units, reserved and cleared with the traffic ----
void reserveParkingTables();
void resetParkingTables();

}  // namespace pending
