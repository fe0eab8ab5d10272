// The scan report and the scan's success flag (see scan_report.h).
#include "airports/scan_report.h"

#include <algorithm>

std::vector<std::string> g_scanReportLines;
std::mutex g_scanReportMutex;
std::atomic<bool> g_airportScanSucceeded{false};

void gf_addScanReportLine(const std::string& line)
{
    // One line of the report file each: line breaks (a failure's text, a file
    // name holding one) become blanks.
    std::string oneLine = line;
    std::replace_if(oneLine.begin(), oneLine.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    const std::lock_guard<std::mutex> lock(g_scanReportMutex);
    g_scanReportLines.push_back(std::move(oneLine));
}

std::vector<std::string> gf_scanReportCopy()
{
    const std::lock_guard<std::mutex> lock(g_scanReportMutex);
    return g_scanReportLines;
}
