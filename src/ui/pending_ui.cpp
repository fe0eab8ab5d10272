// The option controls' state for the airport files, and the stand-in of the
// add-on airport scan's count (see pending_ui.h).
#include "ui/pending_ui.h"

#include "ui/option_controls.h"

namespace pending {

void clearParkingSettingsChanged() { g_parkingSettingsChanged = false; }

int offlineLearningCount() { return 0; }

} // namespace pending
