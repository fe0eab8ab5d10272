// The option controls' state for the airport files (see pending_ui.h).
#include "ui/pending_ui.h"

#include "ui/option_controls.h"

namespace pending {

void clearParkingSettingsChanged() { g_parkingSettingsChanged = false; }

} // namespace pending
