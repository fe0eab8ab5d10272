// The add-on airport scan (see airport_scan.h).
#include "airports/airport_scan.h"

#include <future>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "airports/airport_paths.h"
#include "airports/bgl_decoder.h"
#include "aircraft/dbase.h"
#include "airports/quality.h"
#include "airports/scan_airport_files.h"
#include "airports/scan_report.h"
#include "airports/scan_written_files.h"
#include "airports/scenery_config.h"
#include "foundation/durable_write.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/run_state.h"
#include "foundation/strings.h"
#include "foundation/text_file.h"
#include "foundation/worker_pool.h"
#include "foundation/workers.h"
#include "platform/folders.h"
#include "status/main_window.h"
#include "status/messages.h"
#include "status/status_texts.h"
#include "status/window_layout.h"

namespace fs = std::filesystem;

// Runs a scan from the choice of folders to the copies for off line learning. gf_scanAddonAirports
// gathers the folders, clears away what earlier scans wrote and calls lf_scanAirportFolders, which
// walks each folder on the calling thread and gives suitable BGL files to the worker pool. Tasks
// return failures as text, and these join the shared report, which is guarded by a mutex and
// written to the log after the walks. The count here is reset for each scan and then filled by the
// copying step.
std::atomic<int> g_offlineLearningCount{0};

namespace {

std::string lf_installPath() { return SIM_INSTALL_PATH.getValue(); }

std::string lf_zipAndMailLine()
{
    return fmt::format("Please zip the folder \"{}\" and mail it to {}, so that its airports can be learned off line",
                       fs::absolute(g_offlineLearningFolder).string(), kOfflineLearningContact);
}

// The airport file ICAO.xml of the folder (its extension in any case).
fs::path lf_airportFileIn(const fs::path& folder, const std::string& code)
{
    const fs::path found = gf_findNoCase(folder, gf_xmlFileName(code));
    // When nothing is found, the expected name is returned all the same, so the copy fails and the
    // log can name the file.
    return found.empty() ? folder / gf_xmlFileName(code) : found;
}

// Copies the folder's airport files worth learning off line into TBLO; the
// generated ICAO.xml beside a redirect ICAO.txt goes once copied. Returns the
// number copied; `unsuitable` counts the codes not worth it.
int lf_copyForOfflineLearning(const fs::path& folder, const std::vector<std::string>& codes, int& unsuitable,
                              bool quotedFailure)
{
    int copied = 0;
    for (const std::string& code : codes) {
        // Codes that are kept back or fail to copy enter neither count. The caller relies on this
        // to see whether the folder is finished.
        if (!gf_offlineLearningSuitable(code)) {
            ++unsuitable;
            continue;
        }
        const fs::path source = lf_airportFileIn(folder, code);
        const fs::path target = g_offlineLearningFolder / gf_xmlFileName(code);
        // A file in the target folder that a scan may not overwrite is reported and left alone,
        // and the source stays too.
        if (!gf_mayScanWrite(target)) {
            gf_addScanReportLine(fmt::format("===> {} was not written by a scan: kept, not overwritten", target.string()));
            continue;
        }
        if (gf_copyFileDurably(source, target)) {
            gf_log(fmt::format("{} copied to {}", code, target.string()));
            // The target is noted only after the copy succeeded, so a failed copy claims no file
            // as the scan's own.
            gf_noteScanWritten(target);
            ++copied;
            std::error_code ec;
            // The source is removed only when its copy exists, a redirect of the same code stands
            // beside it and gf_mayScanWrite allows it. The existence test reports errors through
            // ec, but remove throws, which would end the copying of the remaining codes.
            if (fs::exists(folder / gf_txtFileName(code), ec) && gf_mayScanWrite(source)) fs::remove(source);
        } else if (quotedFailure) {
            gf_logError(fmt::format("\"{}\" failed to copy \"{}\"", source.string(), target.string()));
        } else {
            gf_logError(fmt::format("failed to copy {}", source.string()));
        }
    }
    return copied;
}

void lf_offlineLearningCopies()
{
    // Both lists are taken before any copying, because copying can delete files from these
    // folders.
    const std::vector<std::string> third = gf_airportCodesInFolder(g_thirdPartyFolder);
    const std::vector<std::string> orbx = gf_airportCodesInFolder(g_simaddonFolder);
    g_mainWindow.orbxAirportsDone = orbx.empty();
    gf_repaint(kStatusBand);
    // The folder is cleared before new copies are made, so those of an earlier scan are not mailed
    // again.
    gf_removeScanFolderIfOwn(g_offlineLearningFolder);

    if (!orbx.empty()) {
        fs::create_directories(g_offlineLearningFolder);
        int unsuitable = 0;
        const int copied = lf_copyForOfflineLearning(g_simaddonFolder, orbx, unsuitable, false);
        // With 5 codes, 3 copied and 1 unsuitable, the sum is 4 and the airports are not done: one
        // was kept back or failed. Only when each code is accounted for does the flag become true.
        g_mainWindow.orbxAirportsDone = copied + unsuitable == static_cast<int>(orbx.size());
        gf_repaint(kStatusBand);
        if (copied == 0) {
            gf_log("All your ORBX airports are done, no off line learning needed.");
            gf_removeScanFolderIfOwn(g_offlineLearningFolder);
        } else {
            // This part runs first and sets the count; the third-party part below adds to it, so
            // the total covers both folders.
            g_offlineLearningCount = copied;
            gf_log("\n");
            gf_logError(lf_zipAndMailLine());
        }
    }
    if (!third.empty()) {
        fs::create_directories(g_offlineLearningFolder);
        int unsuitable = 0;
        const int copied = lf_copyForOfflineLearning(g_thirdPartyFolder, third, unsuitable, true);
        if (copied > 0) {
            g_offlineLearningCount += copied;
            gf_log("\n");
            gf_logError(lf_zipAndMailLine());
        } else {
            gf_log("All your third party airports are done, no off line learning needed.");
            // Both parts share the folder, so it may go only if the ORBX part has put nothing into
            // it either.
            if (g_offlineLearningCount == 0) gf_removeScanFolderIfOwn(g_offlineLearningFolder);
        }
    }
}

} // namespace

bool lf_isBglFile(const std::string& extension) { return extension == ".BGL" || extension == ".bgl"; }

// Looks only at the folder itself, not below it, and takes regular files whose name without
// extension has exactly four characters. The codes keep their spelling on disk and come in no
// fixed order. A missing folder gives an empty list.
std::vector<std::string> gf_airportCodesInFolder(const fs::path& folder)
{
    std::vector<std::string> codes;
    codes.reserve(512);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return codes;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string stem = entry.path().stem().string();
        if (gf_upperEquals(".XML", entry.path().extension().string()) && stem.size() == 4) codes.push_back(stem);
    }
    return codes;
}

// The stock test uses the resolved folder, but the option's raw text is what goes into the list;
// lf_scanConfiguredFolder resolves it again. The first option that points into stock scenery ends
// the whole scan by an exception.
void lf_addonFoldersFromOptions(std::vector<std::string>& folders)
{
    const std::string install = lf_installPath();
    for (Parameter<std::string>* option : gf_airportFolderOptions()) {
        const std::string value = option->getValue();
        if (value.empty()) continue;
        if (lf_inStockScenery(lf_localFolderText(value, install))) {
            throw vtl::UserErrorException(
                42, fmt::format("parameter {} points to stock airports instead of add-on airports!", option->name));
        }
        folders.push_back(value);
    }
    if (folders.empty()) {
        throw vtl::UserErrorException(49, "Set afolder parameter(-s) to your add-on airports first, see Manual 6.1");
    }
}

void lf_scanConfiguredFolder(const std::string& folder)
{
    if (folder.empty()) return;
    const fs::path local = lf_localFolderText(folder, lf_installPath());
    std::error_code ec;
    const fs::file_status status = fs::status(local, ec);
    // The error code may be set for a missing path as well, so the type is tested too: a missing
    // folder leads to a message and the next folder, while any other failure throws.
    if (ec && status.type() != fs::file_type::not_found) throw fs::filesystem_error("status", local, ec);
    if (status.type() == fs::file_type::not_found) {
        gf_showMessage(folder + " does not exist, skipped!", true);
    } else if (fs::is_directory(status)) {
        // Stock scenery is passed over without a message here, which covers folders that did not
        // go through the check of the options.
        if (!lf_inStockScenery(local.string())) lf_scanFolder(local);
    } else {
        gf_showMessage(folder + " is not a folder name, skipped!", true);
    }
}

namespace {

// What a decoding task of the walk gives back: its file, and the failure's
// text (empty when it ended normally).
struct DecodingOutcome {
    fs::path file;
    std::string failure;
};

DecodingOutcome lf_decodeOnWorker(const fs::path& file)
{
    ++g_runningWorkers;  // the task counts itself done at its end
    // The exception is turned into text on the worker so that the file's path can travel with it;
    // an exception passed through the future would arrive without it.
    try {
        lf_toParkingPositions(file);
        return {file, {}};
    } catch (const std::exception& e) {
        return {file, e.what()};
    }
}

} // namespace

// Walks the tree and submits one decoding task per suitable file. Outcomes met during the walk go
// to inner, the remaining ones to outer at the end. Both report only failures and stay silent
// about normal ends.
void lf_scanFolder(const fs::path& folder)
{
    gf_addScanReportLine("Scanning for addon airports in " + folder.string());
    WorkerPool& pool = gf_scanPool();
    InOrder<DecodingOutcome> outcomes;
    // A task dropped at an exit request has no outcome (a broken promise).
    const auto inner = [&](const std::shared_future<DecodingOutcome>& f) {
        try {
            const DecodingOutcome& o = f.get();
            if (o.failure.empty()) return;
            gf_addScanReportLine(fmt::format("===> airports search aborted, futs inner, {}, {}, {}", o.failure,
                                             outcomes.size(), o.file.string()));
        } catch (const std::future_error&) {
        }
    };
    const auto outer = [&](const std::shared_future<DecodingOutcome>& f) {
        try {
            const DecodingOutcome& o = f.get();
            if (o.failure.empty()) return;
            gf_addScanReportLine(fmt::format("===> airports search in {} aborted, futs outer error: {}, in {}",
                                             folder.string(), o.failure, o.file.string()));
        } catch (const std::future_error&) {
        }
    };
    const auto iteratorProblem = [&](const std::error_code& ec) {
        gf_addScanReportLine(fmt::format("===> airports search in folder {} aborted because of iterator problem: {}",
                                         folder.string(), ec.message()));
    };
    std::error_code ec;
    // Subfolders without read permission are skipped instead of ending the walk.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) iteratorProblem(ec);
    // The step sits in the loop header, so it also follows a continue and a caught exception. If
    // it fails, ec is set and the loop ends.
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        // The try is inside the loop, so an entry that throws costs only itself: it is reported
        // and the walk goes on with the next one.
        try {
            const fs::path path = it->path();
            if (lf_inStockScenery(path.string())) {
                // Skipping the entry alone would still let the iterator descend into the folder;
                // this call keeps it out of the whole stock tree.
                it.disable_recursion_pending();
                continue;
            }
            std::error_code sec;
            const fs::file_status status = it->status(sec);
            // An entry that has vanished since it was listed, or whose type cannot be told, is not
            // an error; the test for a regular file below drops it.
            if (sec && status.type() != fs::file_type::not_found && status.type() != fs::file_type::unknown) {
                throw fs::filesystem_error("status", path, sec);
            }
            if (!fs::is_regular_file(status) || !lf_isBglFile(path.extension().string())) continue;
            const std::string text = path.string();
            // The search covers the whole path and minds case, so a folder named "statics"
            // excludes everything beneath it. These name tests come before lf_hasAirportSection,
            // which is thus asked only about the files left.
            if (text.find("statics") != std::string::npos || text.find("_heliports") != std::string::npos) continue;
            if (!lf_hasAirportSection(path)) continue;
            // An exit request stops further submissions, but the outcomes of tasks already
            // submitted are still collected after the loop.
            if (gf_exitPending()) break;
            // The path is captured by value because the loop's variable is gone by the time the
            // task runs on another thread.
            outcomes.add(pool.submit([path] { return lf_decodeOnWorker(path); }));
            outcomes.takeReady(inner);
        } catch (const std::exception& e) {
            gf_addScanReportLine(
                fmt::format("===> airports search in folder {} aborted, cause: {}", folder.string(), e.what()));
        }
    }
    if (ec) iteratorProblem(ec);
    // outer calls get, which waits for a task still running. This must come before the return, as
    // the caller writes the report once the walks are over.
    outcomes.takeAll(outer);
}

// Returns g_airportScanSucceeded, which it never sets itself, so a caller has to clear the flag
// beforehand; otherwise the result of an earlier scan would show through.
bool lf_scanAirportFolders(const std::vector<std::string>& folders)
{
    std::error_code ec;
    if (fs::exists(g_scanLogPath, ec)) {
        // A log that cannot be removed, for example because it is open elsewhere, is only logged
        // and does not stop the scan.
        fs::remove(g_scanLogPath, ec);
        if (ec) gf_log("problems with removing previous files (maybe still open?)");
    }
    g_offlineLearningCount = 0;
    {
        // The lock is held just for this block and is released before the walks, during which
        // report lines are added.
        const std::lock_guard<std::mutex> lock(g_scanReportMutex);
        g_scanReportLines.clear();
        g_scanReportLines.reserve(2048);
    }
    {
        // The braces set the batch's lifetime: it spans all folders and ends before the report is
        // copied and written.
        const GeneratedFilesBatch batch;
        for (const std::string& folder : folders) lf_scanConfiguredFolder(folder);
    }

    // An error here is not examined; if the folder is missing, the write below fails and the
    // "written" line stays out of the log.
    fs::create_directories(g_scanLogPath.parent_path(), ec);
    if (gf_writeLinesToFile(gf_scanReportCopy(), g_scanLogPath)) gf_log(g_scanLogPath.string() + " written");
    gf_clearMessage();
    {
        const std::lock_guard<std::mutex> lock(g_scanReportMutex);
        g_scanReportLines.clear();
    }
    lf_offlineLearningCopies();
    if (g_airportScanSucceeded) gf_log("Airports scan successful");
    return g_airportScanSucceeded;
}

namespace {
// The data base's publisher groups, simaddon airports and third-party lists.
ArchiveIndex lf_archiveIndexFromDbase()
{
    ArchiveIndex index{g_publishers, g_simaddonAirports, {}};
    for (const ThirdPartyAirports& party : g_thirdParties) index.thirdParties.push_back({party.publisher, party.airports});
    return index;
}
} // namespace

// Takes the index from the data base; the other overload does the work with any index handed to
// it.
void gf_scanAddonAirports() { gf_scanAddonAirports(lf_archiveIndexFromDbase()); }

// The success flag is cleared first and the scan option last. An exception in between, such as the
// one for missing folder options, leaves through this function and skips the closing steps, so the
// option keeps its value.
void gf_scanAddonAirports(const ArchiveIndex& index)
{
    g_airportScanSucceeded = false;
    gf_showMessage("Scanning for addon airports ...", false);
    // Read once, so the log line and the choice of folders below agree even if the option changes
    // meanwhile.
    const bool automatic = AFG_AUTOMATIC.value;
    gf_log(fmt::format("\n++++++++++++++++++++++++ airports scan {}starts +++++++++++++++++++++++++++++",
                       automatic ? "automatic " : "manual "));
    std::vector<std::string> folders;
    folders.reserve(10);
    if (automatic) {
        lf_readSceneryCfg(folders);
        lf_readSceneryAddOnsXml(folders);
    } else {
        // This can throw, and it runs before any old file is removed, so a wrong setting leaves
        // the results of the previous scan in place.
        lf_addonFoldersFromOptions(folders);
    }

    gf_setArchiveIndex(index);
    gf_resetGeneratedCodes();
    // The list must be loaded before the removals, which go by what earlier scans wrote, and is
    // saved after them so that it matches the folders again. Both folders are cleared before the
    // walk, so new files do not mix with old ones.
    gf_loadScanWrittenList();
    gf_removeScanWrittenFiles(g_simaddonFolder);
    gf_removeScanWrittenFiles(g_thirdPartyFolder);
    gf_saveScanWrittenList();

    // Finding nothing is only a warning; the closing steps below still run.
    if (!lf_scanAirportFolders(folders)) gf_showMessage("Warning: Scan has not found any add-on airports", true);

    // The request is used up: the option is switched off first, then saved and shown, so that both
    // take the new value.
    SCAN_AIRPORTS.store(false);
    SCAN_AIRPORTS.save();
    SCAN_AIRPORTS.showValue();
    gf_repaint(kOptionsBand);
    gf_log("-------------------------- airports scan ends    ----------------------------\n");
}
