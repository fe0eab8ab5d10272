// Finding and downloading airport files (see airport_lookup.h).
#include "airports/airport_lookup.h"

#include <fmt/format.h>

#include "airports/airport_paths.h"
#include "foundation/log.h"
#include "foundation/text_file.h"
#include "update/downloads.h"

namespace fs = std::filesystem;

// Resolves an airport code to a source text by trying the local files in their fixed order and
// then the update server. The code is checked before it becomes part of a file name or URL. A
// redirect file yields its target text instead of its own path, and one that gives no usable
// target lets the search go on. The server is asked by a trial download, so a lookup without a
// local hit costs network time.
bool lf_readRedirectFile(const fs::path& path, std::string& target)
{
    TextFile file{path, {}};
    const std::vector<std::string>* lines = file.readLines(1);
    if (lines == nullptr || lines->empty()) return false;
    const std::string& line = lines->front();
    const std::size_t lastL = line.rfind('l');
    // Whatever follows the last 'l' is dropped, such as trailing blanks: "archive/stock/EDDF.xml
    // " gives "archive/stock/EDDF.xml". A line without an 'l' gives an empty text and is refused.
    std::string cut = lastL == std::string::npos ? std::string() : line.substr(0, lastL + 1);
    if (cut.empty()) return false;
    if (!gf_isSafeRelativePath(cut)) {
        gf_logError(fmt::format("redirect file \"{}\" names an unsafe path, ignored: \"{}\"", path.string(), cut));
        return false;
    }
    target = std::move(cut);
    return true;
}

std::string lf_downloadAirportFile(const std::string& source, const fs::path& localPath)
{
    const std::string url = gf_p3dDownloadUrl() + source;
    // An empty text means success here, so callers test for empty and not for a true value.
    if (downloader(gf_curlEasyInit().get(), url, localPath, false)) return {};
    std::string message = fmt::format("failed to download: \"{}\"", url);
    gf_log(message);
    return message;
}

bool gf_archiveHasAirportFile(const std::string& icao)
{
    if (!gf_isSafeAirportCode(icao)) return false;
    const fs::path local = gf_xmlFileName(icao);
    const std::string url = gf_p3dDownloadUrl() + kArchiveStockPrefix + gf_xmlFileName(icao);
    if (!downloader(gf_curlEasyInit().get(), url, local, false)) return false;
    fs::remove(local);
    return true;
}

bool gf_airportFileAvailable(const std::string& icao)
{
    if (!gf_isSafeAirportCode(icao)) return false;
    // A redirect counts by its mere presence, so this can be true while gf_findAirportFile returns
    // "" for an unreadable redirect with nothing else to fall back on.
    for (const LocalAirportFile& file : gf_localAirportFiles(icao))
        if (fs::exists(file.path)) return true;
    return gf_archiveHasAirportFile(icao);
}

std::string gf_findAirportFile(const std::string& icao)
{
    if (!gf_isSafeAirportCode(icao)) {
        gf_logError(fmt::format("airport code \"{}\" cannot name an airport file", icao));
        return {};
    }
    for (const LocalAirportFile& file : gf_localAirportFiles(icao)) {
        if (!fs::exists(file.path)) continue;
        if (!file.redirect) return file.path.string();
        std::string target;
        // The target is returned without a look at whether it exists.
        if (lf_readRedirectFile(file.path, target)) return target;
    }
    if (gf_archiveHasAirportFile(icao)) return kArchiveStockPrefix + gf_xmlFileName(icao);
    return {};
}
