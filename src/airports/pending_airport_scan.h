#pragma once
// Stand-ins for the airport units the scan calls that are not built yet (the
// airport file writer, the world airport list, the offline-learning test and
// the data base tables). Each does the least, as its comment says; the scan
// calls the real function once that unit exists.
#include <filesystem>
#include <optional>
#include <string>

#include "airports/scan_airport_files.h"

namespace pending {

// AirportFile::write in its generated-file mode: writes nothing and answers false.
bool writeGeneratedAirportFile(const DecodedAirport& airport, const std::filesystem::path& path);
// The elevation of the code in the world airport list: none known.
std::optional<double> findAirportAltitude(const std::string& code);
// gf_offlineLearningSuitable: no airport is suitable.
bool offlineLearningSuitable(const std::string& icao);
// The data base's publisher groups, simaddon airports and third-party lists: empty.
ArchiveIndex archiveIndexFromDbase();

} // namespace pending
