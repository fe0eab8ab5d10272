#pragma once
// The add-on airport scan's report: the lines the scan, its decoding tasks and
// the linking of airport files add while the scan runs, written to
// output/info/AirportsScanLog.txt at its end; and the scan's success flag.
//
// Threads: lines are added from any scan task under g_scanReportMutex; the scan
// reads and empties the report only when no task runs.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

extern std::vector<std::string> g_scanReportLines;
extern std::mutex g_scanReportMutex;
// Set whenever an airport file was linked or generated; cleared when a scan starts.
extern std::atomic<bool> g_airportScanSucceeded;

// Adds the line, its line breaks turned into blanks.
void gf_addScanReportLine(const std::string& line);
// A copy of the lines so far (tests, the end of the scan).
std::vector<std::string> gf_scanReportCopy();
