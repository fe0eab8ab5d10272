#pragma once
// Between the removal rules' files (main-loop thread).
#include "records/aircraft_records.h"

// A live aircraft whose creation request waits (queued, or placed with its
// request not made yet) has the request taken away, its stand freed and its
// record marked eraseNow, so that no walk over g_liveAircraft loses its
// place; false when nothing of it waited.
bool lf_withdrawOwnCreation(LiveAircraft& aircraft);

// A callsign without its last character ("" for an empty one).
std::string lf_stem(const std::string& callsign);
// A callsign ending in "_": the same flight reported a second time.
bool lf_isGhostCallsign(const std::string& callsign);
