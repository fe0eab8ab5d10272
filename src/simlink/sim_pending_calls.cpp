// Stand-in answers for the stand calls of the link; the airports unit takes
// these definitions over (and removes them here) when its stand code lands.
#include "simlink/sim_pending_calls.h"

std::string gf_nearestStandName(const LatLon& /*position*/)
{
    return {};
}

void gf_updateReservedStand() {}
