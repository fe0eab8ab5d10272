// What the simulator link shows in the status window, and the few values it
// takes from the aircraft data base and the RealTraffic link.
#include <algorithm>
#include <array>

#include "simlink/sim_internal.h"
#include "traffic/aircraft_services.h"

void lf_showSimConnected(bool /*connected*/) {}
void lf_showFlightRunning(bool /*running*/) {}
void lf_showSimText(const std::string& /*text*/) {}
void lf_showUserStandName(const std::string& /*name*/) {}
void lf_showUserAircraftTitle(const std::string& /*title*/) {}
void lf_showWingSpanKnown(bool /*known*/) {}

double lf_maxHalfWingspan()
{
    double largest = 0.0;
    for (const auto& [type, span] : g_halfWingspans) largest = std::max(largest, span);
    return largest;
}

std::string lf_categoryName(int category)
{
    static constexpr std::array<const char*, 6> kNames = {"Light", "Buzjets", "Large", "Heavy", "HighPerf", "Rotorcraft"};
    return category >= 0 && category < 6 ? kNames[static_cast<std::size_t>(category)] : "";
}

bool lf_rtProfessional()
{
    return false;
}
