// Linking and generation of airport files from the scan (see scan_airport_files.h).
#include "airports/scan_airport_files.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "airports/airport_paths.h"
#include "airports/scan_report.h"
#include "airports/scan_written_files.h"
#include "foundation/log.h"
#include "foundation/strings.h"
#include "foundation/text_file.h"
#include "foundation/xml.h"
#include "platform/durable_file.h"

namespace fs = std::filesystem;

// Turns a decoded airport into a file the program can look up: a redirect when the archive index
// lists the airport, and a generated file when no redirect was made or the archived one has fewer
// stands. The hand-over links first, and that step also sets the publisher and scenery path that
// generation relies on. Linking runs whole under this mutex; generation claims its target in a
// shared map and writes under a lock of that file. The file's lock is taken before
// g_generatedMutex, and that one before the locks of the written list and the report; another
// order could deadlock.
std::mutex g_archiveLinkMutex;

namespace {

constexpr const char* kSimaddon = "simaddon";
constexpr const char* kUnknown = "unknown";

// The publisher and archive path helpers read it without locking, so they must run with the mutex
// held, as they do inside linkToArchive.
ArchiveIndex g_archiveIndex;  // guarded by g_archiveLinkMutex

// What this scan generated into a file: the stands and the scenery file they
// came from. More stands win; equal counts go to the scenery file later in
// path order, so every scan keeps the same one whatever order its tasks end in.
struct Generated {
    std::size_t stands;
    std::string bglPath;
    // Shared, so a task waiting on it keeps it alive when the map entry is replaced or erased. The
    // next claim on the same file takes it over, which makes both tasks meet at one lock.
    std::shared_ptr<std::mutex> writing;  // held while the file is written

    // A claim equal in count and path does not outrank, so a scenery file may generate its airport
    // again. With 40 stands from b.bgl held, 40 from a.bgl are refused and 40 from c.bgl take
    // over.
    bool outranks(std::size_t otherStands, const std::string& otherPath) const
    {
        return stands > otherStands || (stands == otherStands && bglPath > otherPath);
    }
};
void lf_reportKept(const std::string& file, const Generated& kept)
{
    gf_addScanReportLine(
        fmt::format("===> {} was generated from {} with {} positions, kept", file, kept.bglPath, kept.stands));
}

// Guards the map, the batch flag and the folder set below. generate() lets go of it for the write
// itself and takes it again to record the result.
std::mutex g_generatedMutex;
std::map<std::string, Generated> g_generated;  // generated file path -> what it holds, this scan
bool g_batchOpen = false;                      // a GeneratedFilesBatch is open
std::set<fs::path> g_foldersToForce;           // folders written into while it is

// The file may be written by the scan: a file of the user's is kept and reported.
bool lf_scanMayWrite(const fs::path& file)
{
    if (gf_mayScanWrite(file)) return true;
    gf_addScanReportLine(fmt::format("===> {} was not written by a scan: kept, not overwritten", file.string()));
    return false;
}

// The user's own airport file of the code (one not written by a scan) that the
// lookup takes only after `file`; empty when there is none. A scan's file
// there would put the user's out of use.
fs::path lf_usersFileAfter(const fs::path& file, const std::string& icao)
{
    bool after = false;
    for (const LocalAirportFile& local : gf_localAirportFiles(icao)) {
        const fs::path& candidate = local.path;
        std::error_code ec;
        if (after && fs::exists(candidate, ec) && !gf_mayScanWrite(candidate)) return candidate;
        // Set after the test above, so `file` itself is not returned; if the lookup does not list
        // `file`, the result stays empty.
        if (candidate == file) after = true;
    }
    return {};
}

// The redirect file ICAO.txt in the folder, holding the archive path.
bool lf_writeRedirect(const fs::path& folder, const std::string& icao, const std::string& archivePath)
{
    const fs::path file = folder / gf_txtFileName(icao);
    if (!lf_scanMayWrite(file)) return false;
    if (const fs::path users = lf_usersFileAfter(file, icao); !users.empty()) {
        gf_addScanReportLine(fmt::format("===> {} is the user's own airport file: kept in use, {} not linked to {}",
                                         users.string(), icao, archivePath));
        return false;
    }
    // The error is not looked at: a folder that could not be made shows as the failed write below,
    // which is reported.
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!gf_writeTextFile(archivePath, file, true)) {
        gf_addScanReportLine(fmt::format("===> {} could not be written, {} is not linked", file.string(), icao));
        return false;
    }
    gf_noteScanWritten(file);
    return true;
}

} // namespace

void gf_setArchiveIndex(ArchiveIndex index)
{
    const std::lock_guard<std::mutex> lock(g_archiveLinkMutex);
    g_archiveIndex = std::move(index);
}

// Must run between scans: a claim left from the last one would turn away a file that now has fewer
// stands.
void gf_resetGeneratedCodes()
{
    const std::lock_guard<std::mutex> lock(g_generatedMutex);
    g_generated.clear();
}

// Spaces become "%20" in the archive path, so a '%' already in the name would be ambiguous there,
// and a '#' would start a URL fragment.
bool lf_isSafePublisherName(const std::string& name)
{
    return gf_safeFolderName(name) == name && name.find_first_of("%#") == std::string::npos;
}

// Returns the group's first name even when another one matched, because the third-party entries
// are compared with it exactly. The ORBX test comes first, so it wins over a group name in the
// same path.
std::string gf_publisherFromFileName(const std::string& bglPath)
{
    if (bglPath.find("ORBX") != std::string::npos || gf_containsNoCase(bglPath, "ORBX")) {
        gf_addScanReportLine(fmt::format("from filename => publisher  {}", kSimaddon));
        return kSimaddon;
    }
    for (const std::vector<std::string>& group : g_archiveIndex.publishers) {
        if (group.empty()) continue;
        for (const std::string& name : group) {
            if (!name.empty() && gf_containsNoCase(bglPath, name)) return group.front();
        }
    }
    return kUnknown;
}

std::optional<std::string> lf_simaddonArchivePath(const std::string& icao)
{
    if (g_archiveIndex.simaddonAirports.count(icao) != 0) {
        return fmt::format("archive/{}/{}.xml", kSimaddon, icao);
    }
    gf_addScanReportLine(fmt::format("{} does not exist as simaddon", icao));
    return std::nullopt;
}

// Sets archivedPositions only when the airport is found and its number can be read; otherwise the
// caller's value stays.
std::optional<std::string> lf_thirdpartyArchivePath(const std::string& publisher, const std::string& icao,
                                                    int& archivedPositions)
{
    if (!lf_isSafePublisherName(publisher)) {
        gf_addScanReportLine(fmt::format("===> publisher \"{}\" is no safe folder name, {} is not linked", publisher, icao));
        return std::nullopt;
    }
    std::string encoded;
    // The publisher "My Pub" and the code EDDF give archive/thirdparty/My%20Pub/EDDF.xml.
    for (const char c : publisher) encoded += c == ' ' ? std::string("%20") : std::string(1, c);
    const std::string path = fmt::format("archive/thirdparty/{}/{}.xml", encoded, icao);
    for (const ArchiveIndex::ThirdParty& entry : g_archiveIndex.thirdParties) {
        if (entry.publisher != publisher) continue;
        for (const std::string& text : entry.airports) {
            if (text.compare(0, icao.size(), icao) != 0) continue;
            try {
                // The count starts after four characters: "EDDF120" gives 120. A bare "EDDF"
                // leaves an empty text, std::stoi throws, and the airport is still linked with the
                // count unchanged.
                archivedPositions = std::stoi(text.substr(std::min<std::size_t>(4, text.size())));
            } catch (const std::exception& e) {
                gf_logError(fmt::format("{} {} {} {}", publisher, icao, text, e.what()));
            }
            return path;
        }
    }
    gf_addScanReportLine(fmt::format("thirdparty {} {} does not exist", publisher, icao));
    return std::nullopt;
}

bool lf_linkSimaddonAirport(const std::string& icao)
{
    const auto path = lf_simaddonArchivePath(icao);
    if (!path || !lf_writeRedirect(g_simaddonFolder, icao, *path)) return false;
    gf_addScanReportLine(fmt::format("{} airport {} linked to {}", kSimaddon, icao, *path));
    return true;
}

// archivedPositions can be set although the result is false, when the archive has the airport but
// the redirect was not written.
bool lf_linkThirdpartyAirport(const std::string& publisher, const std::string& icao, int& archivedPositions)
{
    const auto path = lf_thirdpartyArchivePath(publisher, icao, archivedPositions);
    if (!path || !lf_writeRedirect(g_thirdPartyFolder, icao, *path)) return false;
    gf_addScanReportLine(fmt::format("thirdparty airport {} linked to {}", icao, *path));
    return true;
}

// Fills in bglPath and publisher even when nothing is linked, since generate() picks its folder by
// the publisher and settles ties by the path. The count is zeroed first, so it stays 0 for
// "simaddon" and unknown publishers.
bool AirportFile::linkToArchive(int& archivedPositions, const fs::path& bglFile)
{
    const std::lock_guard<std::mutex> lock(g_archiveLinkMutex);
    archivedPositions = 0;
    bglPath = gf_xmlSafeText(bglFile.string());
    publisher = gf_publisherFromFileName(bglPath);
    if (publisher == kUnknown) return false;
    const bool linked = publisher == kSimaddon ? lf_linkSimaddonAirport(code)
                                               : lf_linkThirdpartyAirport(publisher, code, archivedPositions);
    if (linked) g_airportScanSucceeded = true;
    return linked;
}

// Runs in three steps: claim the file, wait for its lock and check that the claim still stands,
// then write and record the outcome. An airport without stands leaves no file and no report line.
void AirportFile::generate()
{
    if (stands.empty()) return;
    const fs::path folder = publisher == kSimaddon ? g_simaddonFolder : g_thirdPartyFolder;
    const std::string fileName = gf_xmlFileName(code);
    const std::size_t count = stands.size();
    const auto helipads =
        static_cast<std::size_t>(std::count_if(stands.begin(), stands.end(), [](const Stand& s) { return s.heli; }));
    std::string line = fmt::format("Generated {}: {} position{}", fileName, count, count >= 2 ? "s" : "");
    if (helipads > 0) line += fmt::format(", of which {} helipad{}", helipads, helipads == 1 ? "" : "s");
    gf_addScanReportLine(line);
    std::sort(stands.begin(), stands.end(), [](const Stand& a, const Stand& b) { return a.name < b.name; });

    const fs::path file = folder / fileName;
    const std::string key = file.string();
    // The claim on the file is decided under the scan's lock; the write runs
    // under the file's own lock, so that tasks writing other files do not wait.
    std::shared_ptr<std::mutex> writing;
    FolderForce force = FolderForce::now;
    {
        const std::lock_guard<std::mutex> lock(g_generatedMutex);
        const auto before = g_generated.find(key);
        // Decided before any disk check, so a lower-ranking airport leaves the file and its claim
        // untouched.
        if (before != g_generated.end() && before->second.outranks(count, bglPath)) {
            lf_reportKept(key, before->second);
            return;
        }
        if (!lf_scanMayWrite(file)) return;
        if (const fs::path users = lf_usersFileAfter(file, code); !users.empty()) {
            gf_addScanReportLine(fmt::format("===> {} is the user's own airport file: kept in use, {} not written",
                                             users.string(), key));
            return;
        }
        // If a claim of 20 stands is being written and one of 35 arrives, the second reuses the
        // same mutex, waits, and then writes over the first. A new mutex here would let both write
        // at once.
        writing = before != g_generated.end() ? before->second.writing : std::make_shared<std::mutex>();
        g_generated[key] = Generated{count, bglPath, writing};
        if (g_batchOpen) force = FolderForce::byCaller;
    }
    // Call only with g_generatedMutex held. Count and path together identify the claim, as a
    // higher-ranking one differs in at least one of them.
    const auto stillClaimed = [&] {
        const auto claim = g_generated.find(key);
        return claim != g_generated.end() && claim->second.stands == count && claim->second.bglPath == bglPath;
    };
    fs::create_directories(folder);
    // Taken while g_generatedMutex is free: waiting here with that one held would block the
    // writer, which needs it to finish.
    const std::lock_guard<std::mutex> fileLock(*writing);
    {
        const std::lock_guard<std::mutex> lock(g_generatedMutex);
        if (!stillClaimed()) {  // a file with more stands took it meanwhile
            if (const auto claim = g_generated.find(key); claim != g_generated.end()) lf_reportKept(key, claim->second);
            return;
        }
    }
    const bool written = write(file, generatedFile, false, force);
    const std::lock_guard<std::mutex> lock(g_generatedMutex);
    if (written) {
        // Only a successful write adds the folder, which the closing batch then forces to the
        // disk.
        if (force == FolderForce::byCaller) g_foldersToForce.insert(folder);
        gf_noteScanWritten(file);
        g_airportScanSucceeded = true;
    } else {
        // Dropping the failed claim lets a later file with fewer stands try again. A stronger
        // claim made during the write is left alone, as its task is still waiting to write.
        if (stillClaimed()) g_generated.erase(key);
        gf_addScanReportLine(fmt::format("===> Generating {} did not succeed", key));
    }
}

// The flag is a plain bool, so batches do not nest: closing an inner one would end the outer one
// too.
GeneratedFilesBatch::GeneratedFilesBatch()
{
    const std::lock_guard<std::mutex> lock(g_generatedMutex);
    g_batchOpen = true;
    gf_deferScanWrittenNotes();
}

// Close it after the generating tasks have ended, since a folder noted later would wait for the
// next batch. The folders are forced before the list lines are appended.
GeneratedFilesBatch::~GeneratedFilesBatch()
{
    const std::lock_guard<std::mutex> lock(g_generatedMutex);
    for (const fs::path& folder : g_foldersToForce) gf_forceFolder(folder);
    g_foldersToForce.clear();
    g_batchOpen = false;
    gf_appendDeferredScanWrittenNotes();
}

void gf_handOverScannedAirport(AirportFile& airport, const fs::path& bglPath)
{
    int archived = 0;
    const bool linked = airport.linkToArchive(archived, bglPath);
    const auto count = static_cast<int>(airport.stands.size());
    // "simaddon" is left out because its archived count stays 0, so having any stands would count
    // as more. For a third party archived with 120, 121 stands generate a file beside the redirect
    // and 120 do not.
    const bool more = count > archived && airport.publisher != kSimaddon;
    if (more) {
        gf_addScanReportLine(fmt::format("===> {} has {} parkpos while archived one has {}", airport.code, count, archived));
    }
    if (!linked || more) airport.generate();
}
