// Stand-in answers of the stands and the static parking (see
// pending_airports.h).
#include "airports/pending_airports.h"

#include <algorithm>

namespace pending {

// ---- stands: an airport without stands -----------------------------------

bool parkAirportHasStands() { return false; }
std::optional<LatLon> parkAirportListFront() { return std::nullopt; }
std::optional<StandChoice> findFreeStand(const LatLon&, double, bool) { return std::nullopt; }
void setStandOccupied(std::uint32_t, bool) {}
bool addRealOption(std::uint32_t, const LiveAircraft&, bool, const WeekTime&, bool) { return false; }
void setSoftLearnSlot(std::uint32_t, const WeekTime&) {}
void learnSoftOption(const LiveAircraft&, bool) {}
std::optional<double> standRadius(std::uint32_t) { return std::nullopt; }
std::optional<int> markStandCargo(std::uint32_t) { return std::nullopt; }
std::string standNameText(std::uint32_t standNumber) { return standNumber == 0 ? "sid==0?" : "unknown"; }
bool staticParkingQueued() { return false; }
void parkNextStatic() {}
void dropStaticParkingForStand(std::uint32_t) {}

void sortParkedNewestFirst(std::vector<ParkedAircraft>& parked) {
    // The current time is read once, before sorting, so that every comparison measures against the
    // same moment; a clock moving on during the sort could make the order contradict itself.
    const WeekTime now = gf_weekTime();
    const auto age = [&](const WeekTime& t) {
        // The difference is negative when the week has turned over since parking, hence the second
        // modulo. Now day 1 slot 2, parked day 7 slot 46: -288 - 44 = -332, which becomes 4 half
        // hours. A time one slot ahead of now counts as 335, the oldest.
        const int slots = (now.day - t.day) * 48 + now.slot - t.slot;
        return ((slots % 336) + 336) % 336;
    };
    // Aircraft of equal age come out in no defined order.
    std::sort(parked.begin(), parked.end(),
              [&](const ParkedAircraft& a, const ParkedAircraft& b) { return age(a.parkedAt) < age(b.parkedAt); });
}

void reserveParkingTables() {}
void resetParkingTables() {}

}  // namespace pending
