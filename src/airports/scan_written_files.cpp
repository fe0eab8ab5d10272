// The list of files written by the add-on airport scans (see scan_written_files.h).
#include "airports/scan_written_files.h"

#include <mutex>
#include <set>
#include <system_error>

#include "airports/scan_report.h"
#include "foundation/durable_write.h"
#include "foundation/log.h"
#include "foundation/text_file.h"

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace {

std::mutex g_writtenMutex;
std::set<std::string> g_written;  // generic relative paths

std::string lf_key(const fs::path& file) { return file.lexically_normal().generic_string(); }

} // namespace

void gf_loadScanWrittenList()
{
    std::vector<std::string> lines;
    std::error_code ec;
    if (fs::exists(g_scanWrittenListPath, ec)) gf_readExtTextFileToStringVector(g_scanWrittenListPath, lines);
    const std::lock_guard<std::mutex> lock(g_writtenMutex);
    g_written.clear();
    for (const std::string& line : lines) {
        if (!line.empty()) g_written.insert(lf_key(line));
    }
}

bool gf_mayScanWrite(const fs::path& file)
{
    std::error_code ec;
    if (!fs::exists(file, ec) && !ec) return true;
    const std::lock_guard<std::mutex> lock(g_writtenMutex);
    return g_written.count(lf_key(file)) != 0;
}

void gf_noteScanWritten(const fs::path& file)
{
    const std::lock_guard<std::mutex> lock(g_writtenMutex);
    if (!g_written.insert(lf_key(file)).second) return;
    std::error_code ec;
    fs::create_directories(g_scanWrittenListPath.parent_path(), ec);
    // One whole line in one write, forced to the disk before the scan goes on.
    gf_appendFileDurably(g_scanWrittenListPath, lf_key(file) + std::string(kLineEnd));
}

int gf_removeScanWrittenFiles(const fs::path& folder)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return 0;
    int removed = 0;
    const std::lock_guard<std::mutex> lock(g_writtenMutex);
    // A file that cannot be removed (in use, no right to it) is reported and
    // kept on the list: the scan goes on without it.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        const std::string key = lf_key(file);
        std::error_code fileEc;
        if (g_written.count(key) == 0 || !it->is_regular_file(fileEc)) continue;
        if (!fs::remove(file, fileEc) && fileEc) {
            gf_addScanReportLine(fmt::format("\"{}\" could not be removed: {}", file.string(), fileEc.message()));
            continue;
        }
        g_written.erase(key);
        ++removed;
    }
    if (ec) gf_addScanReportLine(fmt::format("\"{}\" could not be read: {}", folder.string(), ec.message()));
    return removed;
}

void gf_removeScanFolderIfOwn(const fs::path& folder)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    gf_removeScanWrittenFiles(folder);
    if (fs::is_empty(folder, ec)) fs::remove(folder, ec);
}

void gf_saveScanWrittenList()
{
    std::vector<std::string> lines;
    {
        const std::lock_guard<std::mutex> lock(g_writtenMutex);
        lines.assign(g_written.begin(), g_written.end());
    }
    std::error_code ec;
    fs::create_directories(g_scanWrittenListPath.parent_path(), ec);
    gf_writeLinesToFile(lines, g_scanWrittenListPath);
}
