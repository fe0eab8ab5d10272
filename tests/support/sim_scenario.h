#pragma once
// Simulator scenarios for tests that run the simulator stand-in
// (tools/simulator): named places of the user aircraft and a scenario (where
// the user is, whether the flight runs, which other aircraft are about) put
// onto a stand-in in one call. Header only: usable by every test that links
// vntr_simulator.
#include <cstdint>
#include <string>
#include <vector>

#include "simulator.h"

// A place of the user aircraft.
struct SimPlace {
    double lat = 0;         // [deg]
    double lon = 0;         // [deg]
    double altitudeFt = 0;  // [ft]
    double headingDeg = 0;  // [deg]
};

namespace places {
inline constexpr SimPlace kFrankfurtStand{50.0379, 8.5622, 364.0, 250.0};  // at EDDF, on the ground
inline constexpr SimPlace kFrankfurtApproach{50.0, 8.0, 1000.0, 0.0};      // airborne west of EDDF
inline constexpr SimPlace kHeathrowStand{51.47, -0.46, 83.0, 270.0};       // at EGLL, on the ground
// What a simulator reports before a flight is loaded.
inline constexpr SimPlace kNoPosition{0.0, 0.0, 0.0, 0.0};
}  // namespace places

// An aircraft of the simulator's own traffic.
struct SimTraffic {
    std::string title = "Vantrell Demo 737-800 House";
    std::string tailNumber = "N123AB";
    SimPlace place = places::kFrankfurtStand;
    bool onGround = true;
};

struct SimScenario {
    SimPlace user = places::kFrankfurtStand;
    bool simRunning = true;
    std::vector<SimTraffic> traffic;

    // Puts the scenario onto the stand-in; returns the object ids of `traffic`.
    std::vector<std::uint32_t> applyTo(vsim::Simulator& sim) const {
        sim.moveUser(user.lat, user.lon, user.altitudeFt, user.headingDeg);
        sim.setSimRunning(simRunning);
        std::vector<std::uint32_t> ids;
        for (const SimTraffic& t : traffic)
            ids.push_back(sim.addAircraft(t.title, t.tailNumber, t.place.lat, t.place.lon, t.place.altitudeFt,
                                          t.place.headingDeg, t.onGround));
        return ids;
    }
};
