#include "aircraft/pending_aircraft.h"

#include "aircraft/liveries_file.h"
#include "ui/main_window.h"
#include "ui/status_texts.h"
#include "ui/window_layout.h"

namespace pending {

void processScannedLiveries()
{
    lf_readLiveriesScanned();
    g_mainWindow.liveryCount = static_cast<std::int64_t>(g_liveries.size());
    gf_repaint(kStatusBand);
    g_liveries.clear();
}

} // namespace pending
