// Stand-ins for the injection radius (see pending_traffic.h).
#include "traffic/pending_traffic.h"

#include "foundation/options.h"

namespace pending {

void autoRange() {}
void setLateralRange(int nm) { gf_setRange(nm); }

} // namespace pending
