#pragma once
// Stand-ins for the units the frame calls that are not written yet. Each does
// nothing (or the least that keeps a traffic run going) until its unit exists;
// the entry's program:: function (program_calls.cpp) then calls that unit instead
// and the stand-in goes.
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/geometry.h"

namespace pending {

// the traffic step and the aircraft tables
void compareNewLiveWithStatics();
void avoidCollisionUserGnd();
void avoidCollisionUserAir();
void avoidLiveParkedCollisions();
void removeParkedDuplicates();


} // namespace pending
