#pragma once
// Stand-in for the data base tables the scan links with, before the data base
// unit exists: its publisher groups, simaddon airports and third-party lists.
#include "airports/scan_airport_files.h"

namespace pending {

// The data base's publisher groups, simaddon airports and third-party lists: empty.
ArchiveIndex archiveIndexFromDbase();

} // namespace pending
