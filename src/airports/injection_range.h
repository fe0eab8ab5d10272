#pragma once
// The injection radius around the user aircraft: the option LATERAL_RANGE or,
// while AUTO_RANGE is on, chosen from the user's situation (small on the
// ground and near the park airport, large in cruise). The radius in nautical
// miles filters the feed; in metres it is the search radius of the request
// for the aircraft within range. Main-loop and start-up threads; the feed
// reads g_rangeNm as an atomic.

// Recomputes the radius from the user aircraft (AUTO_RANGE on).
void gf_autoRange();
// Sets the radius (a learned airport file's range); the edit box is left alone.
void gf_setLateralRange(int nm);
