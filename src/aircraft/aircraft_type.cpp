// The modelled aircraft's size, category and per-category constants, taken
// from its type through the data base's model tables.
#include <utility>

#include "aircraft/dbase_queries.h"
#include "foundation/geometry.h"
#include "foundation/random.h"
#include "records/aircraft_records.h"

AircraftData::AircraftData(TrafficRecord&& record)
    : AircraftIdentity(std::move(static_cast<AircraftIdentity&>(record))) {
    applyType();
}

void AircraftData::applyType() {
    halfSpan = gf_halfWingspanNm(type);
    int cat = gf_modelCategory(type);
    category = (cat >= 0 && cat <= 5) ? static_cast<uint32_t>(cat) : 0;
    const CategoryMotion& motion = gf_categoryMotion(category);
    flareTicks = motion.flareTicks;
    touchdownTicks = motion.touchdownTicks;
    rotationTicks = motion.rotationTicks;
    climbTransitionTicks = motion.climbTransitionTicks;
    rotationPitch = gf_randomVariation(motion.rotationPitchDeg, 2.5) * kDegToRad;
    climbPitch = gf_randomVariation(motion.climbPitchDeg, 5.0) * kDegToRad;
}
