#pragma once
// "LiveriesScanned.xml" in output: the scan's hand-over to the livery tables.
// Start-up thread only, while no scan task runs.
#include <pugixml.hpp>

#include "aircraft/livery_data.h"

// Writes g_liveries (nothing when it is empty); false when the file could not
// be saved (the previous file then stays).
bool lf_writeLiveriesScanned();
void lf_appendLiveryElement(pugi::xml_node liveries, const LiveryData& livery);
// Replaces g_liveries by the file's records in livery order (priority 0).
// Throws vtl::UserErrorException 51 (not loaded), 52 (no liveries element),
// 533 (no liv element); g_liveries is empty then.
void lf_readLiveriesScanned();
