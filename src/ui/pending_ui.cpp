// Stand-ins for the option controls' state (see pending_ui.h).
#include "ui/pending_ui.h"

namespace pending {

void clearParkingSettingsChanged() {}

} // namespace pending
