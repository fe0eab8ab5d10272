/*
 * Logs into a temporary folder and reads Log.txt afresh from disk on each query.
 */
#include "support/log_capture.h"

#include "foundation/log.h"

#include <fstream>

// The folder must be current before the log opens, so that Log.txt lands in it.
LogCapture::LogCapture() : cwd(dir.path()) { lf_openLog(); }

LogCapture::~LogCapture() { gf_closeLog(); }

std::vector<std::string> LogCapture::lines() const { return readLines(dir.path() / "Log.txt"); }

bool LogCapture::contains(const std::string& part) const {
    for (const auto& line : lines())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

std::vector<std::string> readLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        // The binary read keeps the CR, so it is removed here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}
