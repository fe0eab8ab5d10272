#pragma once
// The removal rules of ghosts (a second copy of an aircraft under a
// provisional callsign ending in '_').

#include <string>

// Removes the live aircraft flying under callsign + "_" (the ghost of the
// aircraft with this callsign), if there is one not being removed yet.
void gf_removeGhostOf(const std::string& callsign);
// A live aircraft with the ghost's callsign without its last character exists
// and is not being removed.
bool gf_realTwinExists(const std::string& ghostCallsign);
