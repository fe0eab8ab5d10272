#pragma once
// Stand-ins for the livery tables and the livery matching the traffic code
// calls before those units exist. The matching picks a title the simulator
// has installed (read from the aircraft.cfg and sim.cfg files below
// SIM_INSTALL_PATH), so that aircraft do appear. Main-loop thread only.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "traffic/aircraft_records.h"

namespace pending {

// ---- livery tables ----
// Stand-in of the processing of the scanned liveries: reads "LiveriesScanned.xml"
// and shows its number of liveries; builds no tables yet.
void processScannedLiveries();

// ---- livery matching ----
// The matching unit's lists: the title chosen per aircraft id, the keys of
// aircraft without a match, and the titles the simulator refused.
struct MatchingLists {
    std::map<std::uint32_t, std::string_view> titleCache;
    std::set<std::string> unmatched;
    std::vector<std::string_view> uncreatableTitles;
};
MatchingLists& matchingLists();
// Sets `title` of the aircraft, or leaves it empty when nothing matches.
// Stand-in: the installed titles of the simulator folder (SIM_INSTALL_PATH,
// its aircraft.cfg and sim.cfg files), first the same type and airline, then
// the same type, then the same type family (first three characters).
void matchLivery(LiveAircraft& aircraft);
// A creation the simulator refused: the title is remembered and never chosen
// again; from the 20th refused title vtl::UserErrorException 81.
void liveryNotCreated(const AircraftData& aircraft);
// The installed titles the stand-in chooses from (read on first use).
void setInstalledTitlesForTest(std::vector<std::pair<std::string, std::string>> titleAndModel);

}  // namespace pending
