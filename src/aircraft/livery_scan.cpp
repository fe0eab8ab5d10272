#include "aircraft/livery_scan.h"

#include "aircraft/addon_packages.h"
#include "aircraft/cfg_reader.h"
#include "aircraft/liveries_file.h"
#include "aircraft/livery_data.h"
#include "aircraft/livery_tables.h"
#include "aircraft/regcode_merge.h"
#include "aircraft/scan_reports.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/program_folders.h"
#include "foundation/run_state.h"
#include "foundation/strings.h"
#include "foundation/worker_pool.h"
#include "platform/folders.h"
#include "status/main_window.h"
#include "status/messages.h"
#include "status/status_texts.h"
#include "status/window_layout.h"

#include <fmt/format.h>

#include <exception>
#include <map>
#include <memory>
#include <string_view>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxDescendLength = 250;

// Whether the last scan's livery file was saved (a failed save keeps the scan asked for).
bool lf_scanSaved = false;

// What one file task found (shared, so that the walk can take the records
// out of the task's shared result).
using FileResult = std::shared_ptr<std::list<LiveryData>>;

std::list<LiveryData> lf_readLiveryFile(int priority, const fs::path& file, bool ivao)
{
    return ivao ? lf_searchIvaoLiveriesInFile(priority, file) : lf_searchLiveriesinFile(priority, file);
}

LiveryFileTask& lf_fileTask()
{
    static LiveryFileTask task = &lf_readLiveryFile;
    return task;
}

bool lf_exitRequested() { return g_exiting.load() || g_finalExit.load(); }

// Appends the liveries of a finished task to g_liveries (in the order the
// tasks were started; the scan sorts the whole list once at its end).
void lf_mergeResult(const std::shared_future<FileResult>& result, const char* where)
{
    try {
        g_liveries.splice(g_liveries.end(), *result.get());
    } catch (const std::future_error&) {
        // Not run: an exit request stopped the pool first.
        if (!lf_exitRequested()) gf_logError(fmt::format("liveries search aborted, futs {}, task not run", where));
    } catch (const std::exception& e) {
        gf_logError(fmt::format("liveries search aborted, futs {}, {}", where, e.what()));
    }
}

bool lf_isConfigurationFile(const fs::directory_entry& entry)
{
    if (!entry.is_regular_file()) return false;
    const fs::path& path = entry.path();
    if (!gf_upperEquals(".CFG", path.extension().string())) return false;
    const std::string stem = path.stem().string();
    return gf_upperEquals("AIRCRAFT", stem) || gf_upperEquals("SIM", stem);
}

// The entry's path below the walked folder, as text after the folder's own text.
std::string lf_entryText(const std::string& folderText, std::string_view folder, const fs::path& entry)
{
    std::string_view rest = entry.native();
    if (rest.substr(0, folder.size()) == folder) {
        rest.remove_prefix(folder.size());
        while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    } else {
        rest = {};
    }
    std::string text;
    text.reserve(folderText.size() + 1 + rest.size());
    text += folderText;
    text += '/';
    text += rest;
    return text;
}

const char* lf_plural(std::size_t count) { return count == 1 ? "" : "s"; }

std::vector<std::string> lf_liveryFolderList()
{
    std::vector<std::string> folders;
    folders.reserve(10);
    if (LIG_AUTOMATIC.value) {
        lf_readAddOnsCfg(folders);
        lf_readSimObjectsCfg(folders);
    } else {
        for (const Parameter<std::string>* folder : {&lfolder0, &lfolder1, &lfolder2, &lfolder3, &lfolder4, &lfolder5,
                                                     &lfolder6, &lfolder7, &lfolder8, &lfolder9}) {
            std::string text = folder->getValue();
            if (!text.empty()) folders.push_back(std::move(text));
        }
    }
    return folders;
}

// Of each airline and type only the liveries of the smallest priority number stay.
void lf_keepBestPriorities()
{
    std::map<std::pair<std::string, std::string>, int> best;
    for (const LiveryData& livery : g_liveries) {
        auto [it, added] = best.emplace(std::pair(livery.airl, livery.type), livery.priority);
        if (!added) it->second = std::min(it->second, livery.priority);
    }
    g_liveries.remove_if(
        [&](const LiveryData& livery) { return livery.priority > best.at({livery.airl, livery.type}); });
}

} // namespace

void lf_removePreviousScanFiles()
{
    try {
        for (const fs::path& path : {g_noFltsimSectionPath, g_infoFolder / "LiveriesSkippedOnPriority.txt",
                                     g_inlineRegcodesPath, g_invalidAirlineCodesPath, g_invalidAircraftCodesPath,
                                     g_fixesPath, g_invalidAircraftCfgFilesPath, g_incompleFltsimSectionsPath}) {
            if (fs::exists(path)) fs::remove(path);
        }
        if (fs::exists(g_scanErrorsFolder)) fs::remove(g_scanErrorsFolder);
    } catch (const std::exception& e) {
        gf_log(fmt::format("problems with removing previous files: {}", e.what()));
    }
}

void lf_searchLiveriesInFolder(int priority, const fs::path& folder, const std::string& folderText)
{
    // The file tasks run on the scan pool (g_workerLimit threads). The walk
    // goes on while they run: it waits only when the pool holds as many
    // tasks as it takes, and takes the results in the walk's order as they
    // are ready.
    WorkerPool& pool = gf_scanPool();
    const LiveryFileTask task = lf_fileTask();
    InOrder<FileResult> results;
    const auto inner = [](const std::shared_future<FileResult>& result) { lf_mergeResult(result, "inner"); };
    try {
        const std::string_view folderNative = folder.native();
        fs::recursive_directory_iterator it(folder);
        for (; it != fs::recursive_directory_iterator(); ++it) {
            const fs::directory_entry& entry = *it;
            try {
                // The folder's text as listed, and the path below it.
                const std::string text = lf_entryText(folderText, folderNative, entry.path());
                if (text.find("airport") != std::string::npos || text.size() >= kMaxDescendLength)
                    it.disable_recursion_pending();
                if (!lf_isConfigurationFile(entry)) continue;
                if (lf_exitRequested()) break;
                const bool ivao =
                    text.find("ivao_x-csl") != std::string::npos || text.find("IVAO_MTL") != std::string::npos;
                results.add(pool.submit([&task, priority, ivao, file = entry.path()] {
                    return std::make_shared<std::list<LiveryData>>(task(priority, file, ivao));
                }));
                results.takeReady(inner);
            } catch (const std::exception& e) {
                gf_logError(fmt::format("liveries search in {} aborted, cause: {}", entry.path().string(), e.what()));
            }
        }
    } catch (const std::exception& e) {
        gf_logError(fmt::format("liveries search in folder {} aborted because of iterator problem: {}",
                                folder.string(), e.what()));
    }
    // Also after a failed walk: no task outlives it, and what the tasks found is kept.
    results.takeAll([](const std::shared_future<FileResult>& result) { lf_mergeResult(result, "outer"); });
}

LiveryFileTask gf_setLiveryFileTask(LiveryFileTask task)
{
    LiveryFileTask before = lf_fileTask();
    lf_fileTask() = task ? std::move(task) : LiveryFileTask(&lf_readLiveryFile);
    return before;
}

void lf_scanLiveryFolder(ScanCounters& counters, const std::string& folderText)
{
    if (folderText.empty()) return;
    const fs::path folder = gf_localPath(folderText);
    if (!fs::exists(folder)) {
        gf_log(folderText + " does not exist, skipped!");
        return;
    }
    if (!fs::is_directory(folder)) {
        gf_log(folderText + " is not a folder name, skipped!");
        return;
    }
    counters.lastPriority = std::min(counters.lastPriority + 1, 10);
    if (lf_exitRequested()) return;
    lf_searchLiveriesInFolder(counters.lastPriority, folder, folderText);
    const std::size_t n = g_liveries.size();
    const std::string where = "found in " + folderText;
    if (n == 0) {
        gf_log(fmt::format("No liveries {}", where));
        return;
    }
    const std::size_t added = n - counters.previousSize;
    gf_log(fmt::format("{} liverie{} {}", added, lf_plural(added), where));
    counters.total += added;
    counters.previousSize = n;
}

bool lf_scanLiveryFolders(const std::vector<std::string>& folders)
{
    lf_scanSaved = false;
    g_liveries.clear();
    lf_removePreviousScanFiles();
    gf_collectDontUseTitles();
    ScanCounters counters;
    for (const std::string& folder : folders) lf_scanLiveryFolder(counters, folder);
    if (lf_exitRequested()) {
        g_liveries.clear();
        lf_clearScanReports();
        return true;
    }
    if (g_liveries.empty()) {
        g_mainWindow.liveryCount = 0;
        gf_repaint(kStatusBand);
        lf_clearScanReports();
        gf_clearMessage();
        return false;
    }
    if (folders.size() >= 2) gf_log(fmt::format("{} in total", counters.total));
    for (LiveryData& livery : g_liveries) lf_applyDbaseCorrections(livery);
    if (LIG_PRIORITIZE.value) lf_keepBestPriorities();
    g_liveries.sort(lf_liveryLess);
    g_liveries.unique();
    const std::size_t count = g_liveries.size();
    lf_scanSaved = lf_writeLiveriesScanned();
    if (!lf_scanSaved)
        gf_logError(fmt::format("{} liveries could not be saved to {}, the scan is asked for again", count,
                                g_liveriesScannedPath.string()));
    g_liveries.clear();
    lf_reportScanErrors();
    lf_clearScanReports();
    gf_clearMessage();
    return true;
}

void gf_scanLiveries()
{
    if (SCAN_LIVERIES.value) {
        const bool automatic = LIG_AUTOMATIC.value;
        gf_showMessage(fmt::format("Scanning {}for liveries ...", LIG_PRIORITIZE.value && !automatic ? "prioritized " : ""),
                       false);
        gf_log(fmt::format("\n++++++++++++++++++++++++ liveries scan {} starts ++++++++++++++++++++++++++++++++",
                           automatic ? "automatic" : "manual"));
        std::vector<std::string> folders = lf_liveryFolderList();
        if (!automatic && folders.empty())
            throw vtl::UserErrorException(
                48, "Set lfolder parameter(-s) to your liveries first, see Manual 5.1 (or check Liveries automatic)");
        if (!lf_scanLiveryFolders(folders)) {
            if (automatic)
                throw vtl::UserErrorException(43, "Automatic scan has not found any liveries, switch off automatic and "
                                                  "set lfolder parameter(-s), Manual 5.1");
            throw vtl::UserErrorException(53, "no liveries found");
        }
        // An exit request cut the scan short: it stays asked for, and the tables are not built now.
        if (lf_exitRequested()) return;
        if (lf_scanSaved) {
            SCAN_LIVERIES.store(false);
            SCAN_LIVERIES.save();
            SCAN_LIVERIES.showValue();
            gf_repaint(kOptionsBand);
        }
        gf_log("\n++++++++++++++++++++++++ liveries scan ends ++++++++++++++++++++++++++++++++\n");
    }
    gf_processScannedLiveries();
}
