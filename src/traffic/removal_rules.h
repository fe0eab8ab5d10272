#pragma once
// Removals that take several of the program's aircraft out of the simulator
// at once (main-loop or exit thread, never both at a time).

#include <string>

// Every live aircraft of the program leaves the simulator: one in the simulator
// is removed, one whose creation is pending is removed as soon as it is created.
void gf_removeProgramAircraft();
// The live aircraft in the simulator under this callsign is removed.
void gf_removeBlockedCallsign(const std::string& callsign);
