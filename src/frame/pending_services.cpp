#include "frame/pending_services.h"

#include "frame/services.h"

namespace pending {


void scanLiveries() {}
void clearLiveryTables() {}
void reserveMatchingLists() {}

void handleParkAirport(bool) {}
bool parkAirportWithStands() { return false; }
void parkingAdjustments() {}
void closeParkAirport() {}

void flushUnmatched() {}
void logNoMatchList() {}
void logMatchingSummary() {}
void emptyMatchingCache() {}

} // namespace pending
