// Stand-in of pending_airport_scan.h.
#include "airports/pending_airport_scan.h"

namespace pending {

ArchiveIndex archiveIndexFromDbase() { return {}; }

} // namespace pending
