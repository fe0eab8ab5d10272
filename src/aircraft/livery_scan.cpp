/*
 * Runs the livery scan and passes its result on through the scan file. gf_scanLiveries gathers the
 * folders, and lf_scanLiveryFolders has them walked one by one into the shared g_liveries, then
 * corrects, thins, sorts and saves the list and empties it. lf_scanSaved carries the outcome of
 * the save back, and the scan option is switched off only when it is true. An exit request is
 * checked before each walk and after the last folder, and ends the scan without a file. Without a
 * scan request only the last step, gf_processScannedLiveries, runs.
 */
#include "aircraft/livery_scan.h"

#include "aircraft/addon_packages.h"
#include "aircraft/cfg_reader.h"
#include "aircraft/liveries_file.h"
#include "aircraft/livery_data.h"
#include "aircraft/livery_tables.h"
#include "aircraft/livery_walk.h"
#include "aircraft/regcode_merge.h"
#include "aircraft/scan_reports.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/program_folders.h"
#include "foundation/run_state.h"
#include "foundation/worker_pool.h"
#include "platform/folders.h"
#include "status/main_window.h"
#include "status/messages.h"
#include "status/status_texts.h"
#include "status/window_layout.h"

#include <fmt/format.h>

#include <exception>
#include <map>

namespace fs = std::filesystem;

namespace {

// Whether the last scan's livery file was saved (a failed save keeps the scan asked for).
bool lf_scanSaved = false;

std::list<LiveryData> lf_readLiveryFile(int priority, const fs::path& file, bool ivao, const FolderEntries& entries)
{
    return ivao ? lf_searchIvaoLiveriesInFile(priority, file, &entries)
                : lf_searchLiveriesinFile(priority, file, &entries);
}

// A function-local static, so the default reader is in place at first use, whatever the order of
// static initialisation. The reference lets gf_setLiveryFileTask replace it.
LiveryFileTask& lf_fileTask()
{
    static LiveryFileTask task = &lf_readLiveryFile;
    return task;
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
        // The order of the parameters is the order of the scan and so of the priorities; empty
        // ones leave no gap in the list.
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
    // Two passes, because the smallest number of a group is known only after the whole list was
    // seen. Priorities 1, 1 and 3 for one airline and type keep both records of 1 and drop that of
    // 3.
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
    // One try covers all removals: the first failure skips the rest, is logged, and the scan goes
    // on.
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
    lf_walkLiveryFolder(priority, folder, folderText, lf_fileTask(), gf_scanPool(), g_liveries);
}

// Returns the task in use before, so that a caller can put it back later; an empty task restores
// the built-in reader.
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
    // Counted only for a folder that exists, so a missing one does not use up a number. Past the
    // tenth, min(10 + 1, 10) keeps 10, and those folders share the lowest rank.
    counters.lastPriority = std::min(counters.lastPriority + 1, 10);
    if (gf_exitPending()) return;
    lf_searchLiveriesInFolder(counters.lastPriority, folder, folderText);
    const std::size_t n = g_liveries.size();
    const std::string where = "found in " + folderText;
    if (n == 0) {
        gf_log(fmt::format("No liveries {}", where));
        return;
    }
    // g_liveries grows over all folders, so this folder's share is the difference: with 120
    // records before and 150 now, 30 were added.
    const std::size_t added = n - counters.previousSize;
    gf_log(fmt::format("{} liverie{} {}", added, lf_plural(added), where));
    counters.total += added;
    counters.previousSize = n;
}

bool lf_scanLiveryFolders(const std::vector<std::string>& folders)
{
    // Reset first, so that an aborted or empty scan cannot pass for a saved one.
    lf_scanSaved = false;
    g_liveries.clear();
    lf_removePreviousScanFiles();
    gf_collectDontUseTitles();
    ScanCounters counters;
    for (const std::string& folder : folders) lf_scanLiveryFolder(counters, folder);
    // Tested before the empty check, so an exit during the scan is not taken for a scan without
    // results. The caller gets true and has to test for the exit itself.
    if (gf_exitPending()) {
        g_liveries.clear();
        lf_clearScanReports();
        return true;
    }
    // False leads gf_scanLiveries to throw, so the window and the reports are put in order here.
    if (g_liveries.empty()) {
        g_mainWindow.liveryCount = 0;
        gf_repaint(kStatusBand);
        lf_clearScanReports();
        gf_clearMessage();
        return false;
    }
    if (folders.size() >= 2) gf_log(fmt::format("{} in total", counters.total));
    // Comes before the thinning, sorting and comparing, which go by the record's fields and should
    // see the corrected values.
    for (LiveryData& livery : g_liveries) lf_applyDbaseCorrections(livery);
    if (LIG_PRIORITIZE.value) lf_keepBestPriorities();
    g_liveries.sort(lf_liveryLess);
    // std::list::unique removes only equal neighbours, hence the sort before it. Of equal records
    // the first stays, even if their priorities differ.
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
        // Only a manual scan is stopped here. An automatic one with no folders goes on, finds
        // nothing and ends in error 43 below.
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
        if (gf_exitPending()) return;
        // After a failed save the option stays on, so the next start scans again, while this run
        // still goes on to build the tables.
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
