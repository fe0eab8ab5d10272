#pragma once
// The reset of the run-time state before a restart.

// Empties and resets everything a traffic run built up, in the restart's order;
// the scan options stay on for reason 3 (a rescan or a new install path).
void lf_resetForRestart(int reason);
