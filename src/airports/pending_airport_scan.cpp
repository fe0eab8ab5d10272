// Stand-ins of pending_airport_scan.h.
#include "airports/pending_airport_scan.h"

namespace pending {

bool writeGeneratedAirportFile(const DecodedAirport&, const std::filesystem::path&) { return false; }

std::optional<double> findAirportAltitude(const std::string&) { return std::nullopt; }

bool offlineLearningSuitable(const std::string&) { return false; }

ArchiveIndex archiveIndexFromDbase() { return {}; }

} // namespace pending
