#pragma once
// Stand-ins for the aircraft unit's parts that are not written yet. The
// livery tables unit replaces them with its own functions (prefixed gf_/lf_).

namespace pending {

// Stand-in of the processing of the scanned liveries: reads "LiveriesScanned.xml"
// and shows its number of liveries; builds no tables yet.
void processScannedLiveries();

} // namespace pending
