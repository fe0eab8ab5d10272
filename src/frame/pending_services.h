#pragma once
// Stand-ins for the units the frame calls that are not written yet. Each does
// nothing (or the least that keeps a traffic run going) until its unit exists;
// the entry's program:: function (program_calls.cpp) then calls that unit instead
// and the stand-in goes.
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/geometry.h"

namespace pending {

// start-up: liveries
void scanLiveries();
void clearLiveryTables();
void reserveMatchingLists();

// park airports and static parking
void handleParkAirport(bool atStart);
bool parkAirportWithStands();
void parkingAdjustments();
void closeParkAirport();

// livery matching
void flushUnmatched();
void logNoMatchList();
void logMatchingSummary();
void emptyMatchingCache();

} // namespace pending
