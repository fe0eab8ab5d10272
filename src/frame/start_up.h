#pragma once
// The start-up thread: checks the program folder, loads the options, creates the
// folders, reads the data it needs, scans when asked, and then becomes the run
// phase and the main loop.
//
// The folders of the program folder are in foundation/program_folders.h, what
// the start-up finds for the other units in foundation/run_state.h.
#include <atomic>
#include <filesystem>

#include "foundation/program_folders.h"
#include "foundation/run_state.h"

extern std::atomic<bool> g_dbaseRead;  // the data base was read (once per process)

// The thread body.
void lf_startUpVNTR();
// Options, folders, version check, data base, simulator and RealTraffic detection,
// world airport list.
void lf_initialise();
// Removes the leftovers of writes cut short by the end of the previous process
// (see foundation/durable_write.h) from the program's own folders.
void lf_removeInterruptedWrites();
// Creates the missing folders of the program folder.
void lf_createFolders();
// Sets the stock airports path and reports a missing one.
void lf_setStockAirportsPath();
