#include "airports/pending_airports.h"

namespace pending {

int offlineLearningCount() { return 0; }

} // namespace pending
