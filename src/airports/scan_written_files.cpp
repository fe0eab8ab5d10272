// The list of files written by the add-on airport scans (see scan_written_files.h).
#include "airports/scan_written_files.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <system_error>

#include "airports/airport_file.h"
#include "airports/scan_report.h"
#include "foundation/durable_write.h"
#include "foundation/log.h"
#include "foundation/strings.h"
#include "foundation/text_file.h"
#include "foundation/xml.h"

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxRedirectBytes = 1024;

std::mutex g_writtenMutex;
std::set<std::string> g_written;  // generic relative paths
bool g_deferNotes = false;        // lines of new files wait in g_deferredNotes
std::string g_deferredNotes;

std::string lf_key(const fs::path& file) { return file.lexically_normal().generic_string(); }

// A redirect as the scan writes it: one line naming the archived file of the
// code below "archive/", nothing else.
bool lf_isScanRedirect(const fs::path& file)
{
    std::error_code ec;
    if (fs::file_size(file, ec) > kMaxRedirectBytes || ec) return false;
    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    if (text.ends_with("\r\n")) text.resize(text.size() - 2);
    else if (text.ends_with("\n")) text.pop_back();
    const std::string tail = "/" + file.stem().string() + ".xml";
    return text.starts_with("archive/") && text.ends_with(tail) && text.find_first_of("\r\n") == std::string::npos &&
           text.find("..") == std::string::npos;
}

// A generated airport file: its meta block holds the scan's mark.
bool lf_isScanAirportFile(const fs::path& file)
{
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str())) return false;
    const pugi::xml_node mark = doc.select_node(lf_metaXPath(kScanMarkKey).c_str()).node();
    return std::string_view(mark.attribute("value").as_string()) == kScanMarkValue;
}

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

bool gf_carriesScanMark(const fs::path& file)
{
    const std::string extension = file.extension().string();
    if (gf_upperEquals(".XML", extension)) return lf_isScanAirportFile(file);
    if (gf_upperEquals(".TXT", extension)) return lf_isScanRedirect(file);
    return false;
}

bool gf_mayScanWrite(const fs::path& file)
{
    std::error_code ec;
    if (!fs::exists(file, ec) && !ec) return true;
    {
        const std::lock_guard<std::mutex> lock(g_writtenMutex);
        if (g_written.count(lf_key(file)) != 0) return true;
    }
    return gf_carriesScanMark(file);
}

namespace {

// Appends the lines in one write, forced to the disk; the lock is held.
void lf_appendToList(const std::string& lines)
{
    if (lines.empty()) return;
    std::error_code ec;
    fs::create_directories(g_scanWrittenListPath.parent_path(), ec);
    gf_appendFileDurably(g_scanWrittenListPath, lines);
}

} // namespace

void gf_noteScanWritten(const fs::path& file)
{
    const std::lock_guard<std::mutex> lock(g_writtenMutex);
    if (!g_written.insert(lf_key(file)).second) return;
    const std::string line = lf_key(file) + std::string(kLineEnd);
    if (g_deferNotes) {
        g_deferredNotes += line;
        return;
    }
    // One whole line in one write, forced to the disk before the scan goes on.
    lf_appendToList(line);
}

void gf_deferScanWrittenNotes()
{
    const std::lock_guard<std::mutex> lock(g_writtenMutex);
    g_deferNotes = true;
}

void gf_appendDeferredScanWrittenNotes()
{
    const std::lock_guard<std::mutex> lock(g_writtenMutex);
    lf_appendToList(g_deferredNotes);
    g_deferredNotes.clear();
    g_deferNotes = false;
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
        if (!it->is_regular_file(fileEc) || (g_written.count(key) == 0 && !gf_carriesScanMark(file))) continue;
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
