// The scan report and the scan's success flag (see scan_report.h).
#include "airports/scan_report.h"

std::vector<std::string> g_scanReportLines;
std::mutex g_scanReportMutex;
std::atomic<bool> g_airportScanSucceeded{false};

void gf_addScanReportLine(const std::string& line)
{
    const std::lock_guard<std::mutex> lock(g_scanReportMutex);
    g_scanReportLines.push_back(line);
}

std::vector<std::string> gf_scanReportCopy()
{
    const std::lock_guard<std::mutex> lock(g_scanReportMutex);
    return g_scanReportLines;
}
