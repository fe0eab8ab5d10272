// Stand-ins for the aircraft data base (see pending_aircraft.h).
#include "aircraft/pending_aircraft.h"

namespace pending {

std::optional<DbaseRegcode> findRegcode(const std::string&) { return std::nullopt; }

} // namespace pending
