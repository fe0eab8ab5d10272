#pragma once
// The parking controls of the options band as the static parking sees them:
// greyed out while a fill or renewal runs, and the mark of a changed parking
// setting. Any thread (the window shell serialises the enabling with the GUI
// thread); not called while a lock is held that the main loop or a save takes.
#include <atomic>

// A static parking renewal runs (set and cleared by the two calls below).
extern std::atomic<bool> g_staticRenewalBusy;
// A parking setting of the active park airport changed: its learned file is
// saved when the park airport closes (read and cleared there).
extern std::atomic<bool> g_parkingSettingsChanged;

// Start and end of a static fill or renewal: the nine parking controls
// (parking_percentage, INITIAL_LOAD_ONLY, PARK_FAKE, PARK_SOFT, CUSTOM_MAX_PARK,
// MAX_FIT_FL, WEEK, "Flush static", "Re-read") disabled / enabled again.
void gf_disableParkingControls();
void gf_enableParkingControls();
// Enables "Re-read" unless a destination is set: a re-read rebuilds the park
// airport list in its file's order, which would put the destination behind
// the first airport of the file. Emptying the destination enables it.
void gf_enableReRead();
