#pragma once
// What the log tells of the livery matching: the titles the simulator refused
// (shown, remembered and avoided; the 20th refusal stops the main loop with
// error 81), the summary of matches per step with the refused types, and the
// aircraft that found no livery. Main-loop thread, or the exit thread after
// the main loop has stopped.
#include <list>
#include <string>
#include <vector>

#include "records/aircraft_records.h"

// "TYPE AIRLINE" of every refused creation, newest first.
extern std::list<std::string> g_failedLiveries;

// The simulator refused to create the aircraft. Throws
// vtl::UserErrorException 81 from the 20th refusal on.
void gf_liveryNotCreated(const AircraftData& aircraft);
// g_failedLiveries sorted and without repeats (in place), each indented by two blanks.
std::vector<std::string> gf_failedLiveryLines();
// Once a day and at a final exit; written whatever LOG says.
void gf_logMatchingSummary();
// Every 20 minutes and at a final exit, when LOG is on.
void gf_logNoMatchList();
