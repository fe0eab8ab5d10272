// The registration tables of the matching and the don't-use titles.
#include "aircraft/regcode_merge.h"

#include "aircraft/aircraft_paths.h"
#include "foundation/folder_files.h"
#include "foundation/log.h"
#include "foundation/text_file.h"
#include "status/messages.h"
#include "update/downloads.h"

#include <fmt/format.h>

namespace fs = std::filesystem;

std::unordered_map<std::string, std::string_view> g_regcodeTitles;
std::vector<std::string_view> g_specialLiveryTitles;
std::vector<std::string> g_regcodeReportLines;
std::vector<std::string> g_dontUseTitles;

const fs::path g_inlineRegcodesPath{fs::path("output") / "errors" / "InlineRegcodes.txt"};
const fs::path g_offlineRegcodesPath{fs::path("output") / "info" / "OfflineRegcodes.txt"};

namespace {

const char* lf_plural(std::size_t count) { return count == 1 ? "" : "s"; }

std::string lf_myRegcodesErrorLine()
{
    return fmt::format("There were errors in processing the regcode files in folder \"{}\", see the Log.txt",
                       g_myRegcodesFolder.string());
}

void lf_removeFile(const fs::path& path)
{
    if (fs::exists(path)) fs::remove(path);
}

} // namespace

// First come, first served: emplace leaves an existing registration alone, so of two liveries with
// the same atcid the earlier one in g_liveries keeps it and the later one becomes a clash line.
void lf_addInlineRegcode(const LiveryData& livery, const LiveryTitleLookup& find, std::list<std::string>& clashes)
{
    if (livery.atcid.empty()) return;
    // The table stores the view that find returns, not one into livery.title, so its lifetime is
    // that of the livery tables.
    const std::string_view title = find(livery.title);
    if (title.empty()) {
        clashes.push_back(fmt::format("==> [{:3} {:4}] {} \"{}\" not available, system error, should not happen?",
                                      livery.airl, livery.type, livery.atcid, livery.title));
        return;
    }
    const auto [it, added] = g_regcodeTitles.emplace(livery.atcid, title);
    // The same registration with the same title again is no clash and is passed over without a
    // line.
    if (added || it->second == livery.title) return;
    clashes.push_back(fmt::format("{} \"{}\" => already in use by \"{}\"", livery.atcid, livery.title, it->second));
}

void lf_collectInlineRegcodes(const LiveryTitleLookup& find)
{
    std::list<std::string> clashes;
    for (const LiveryData& livery : g_liveries) lf_addInlineRegcode(livery, find, clashes);
    if (clashes.empty()) return;
    // create_directory makes a single level, so "output" itself must exist by now or this throws.
    if (!fs::exists(g_inlineRegcodesPath.parent_path())) fs::create_directory(g_inlineRegcodesPath.parent_path());
    if (gf_writeListToFile(clashes, g_inlineRegcodesPath))
        gf_log(fmt::format("{} in-line regcode clashes, see \"{}\"", clashes.size(), g_inlineRegcodesPath.string()));
    else
        gf_logError(fmt::format("could not write {}", g_inlineRegcodesPath.string()));
}

// Unlike the in-line step, an existing registration is taken over by the new title. This is what
// lets a later source override an earlier one.
void lf_mergeOneRegcode(const std::string& registration, std::string_view title, int& added, int& replaced)
{
    const auto [it, inserted] = g_regcodeTitles.emplace(registration, title);
    if (!inserted && it->second != title) {
        // The line is built before the assignment below, since it->second must still hold the
        // title being displaced.
        g_regcodeReportLines.push_back(
            fmt::format("   regcode {} for \"{}\", instead of the same for \"{}\"", registration, title, it->second));
        it->second = title;
        ++replaced;
        return;
    }
    ++added;
}

// Entries whose title no scanned livery has are dropped without a line. The counters differ in
// unit: added and replaced grow per registration, special per entry, so one special entry with
// three new registrations gives 3 and 1. An entry without registrations adds nothing to the table.
void lf_mergeRegcodes(std::list<RegcodeEntry> entries, const LiveryTitleLookup& find)
{
    int added = 0, replaced = 0, special = 0;
    for (const RegcodeEntry& entry : entries) {
        const std::string_view title = find(entry.title);
        if (title.empty()) continue;
        for (const std::string& registration : entry.regcodes) lf_mergeOneRegcode(registration, title, added, replaced);
        if (entry.special) {
            g_specialLiveryTitles.push_back(title);
            ++special;
        }
    }
    std::string line = fmt::format("{} new regcode{} added", added, added == 1 ? "" : "s");
    if (replaced > 0) line += fmt::format(", {} regcode{} replaced", replaced, replaced > 1 ? "s" : "");
    if (special > 0) line += fmt::format(", {} regcode{} defined as special", special, special > 1 ? "s" : "");
    g_regcodeReportLines.push_back(std::move(line));
}

// A failed reading adds an error line but still goes on to the merge, which then works on whatever
// entries were read and reports its counts as usual.
void lf_mergeAigRegcodes(const fs::path& path, const LiveryTitleLookup& find)
{
    g_regcodeReportLines.push_back("Processing file " + path.string());
    std::list<RegcodeEntry> entries;
    if (!gf_readAigRegcodes(path, entries))
        g_regcodeReportLines.push_back(fmt::format(
            "There were errors in processing the AIG-regcode file \"{}\", see the Log.txt", path.string()));
    lf_mergeRegcodes(std::move(entries), find);
}

void lf_mergeMyRegcodes(const LiveryTitleLookup& find)
{
    if (gf_countFilesInFolder(g_myRegcodesFolder) == 0) return;
    g_regcodeReportLines.push_back("Processing files in " + g_myRegcodesFolder.string());
    std::list<RegcodeEntry> entries;
    // Wrong lines do not stop the merge: the user is told, and the entries that could be read are
    // still used.
    if (!gf_readRegcodeFiles(g_myRegcodesFolder, entries)) gf_showMessage(lf_myRegcodesErrorLine(), true);
    lf_mergeRegcodes(std::move(entries), find);
}

// The order decides who wins. The AIG file is merged over the in-line registrations, then the
// user's files over both, so lf_collectInlineRegcodes has to run first. A failed download costs
// only the AIG part; the user's files are merged all the same.
void lf_processRegcodes(const LiveryTitleLookup& find)
{
    g_regcodeReportLines.clear();
    if (gf_downloadAigRegcodes(g_aigRegcodesPath)) {
        lf_mergeAigRegcodes(g_aigRegcodesPath, find);
        lf_removeFile(g_aigRegcodesPath);
    } else {
        gf_logError("reading AIG-regcodes failed?");
    }
    lf_mergeMyRegcodes(find);
    // Last run's report goes first, so that a run with nothing to report does not leave an old
    // file behind that looks current.
    lf_removeFile(g_offlineRegcodesPath);
    if (g_regcodeReportLines.empty()) return;
    if (!gf_writeLinesToFile(g_regcodeReportLines, g_offlineRegcodesPath)) {
        gf_logError(fmt::format("could not write {}", g_offlineRegcodesPath.string()));
        return;
    }
    gf_log(fmt::format("Offline regcode files processed, results can be found in \"{}\"",
                       g_offlineRegcodesPath.string()));
    if (!g_specialLiveryTitles.empty()) gf_log(fmt::format("{} special liveries", g_specialLiveryTitles.size()));
}

namespace {
// An entry without registrations marks a title that must not be used; the other entries are for
// the regcode merge and are ignored here.
void lf_appendDontUseTitles(const std::list<RegcodeEntry>& entries)
{
    for (const RegcodeEntry& entry : entries) {
        if (entry.regcodes.empty()) g_dontUseTitles.push_back(entry.title);
    }
}
} // namespace

void lf_readAigDontUseTitles(const fs::path& path)
{
    // Both readers append to the same global list, so the count logged is the growth since this
    // point and not the full size.
    const std::size_t before = g_dontUseTitles.size();
    std::list<RegcodeEntry> entries;
    if (!gf_readAigRegcodes(path, entries))
        g_regcodeReportLines.push_back(
            fmt::format("There were errors in processing the file \"{}\", see the Log.txt", path.string()));
    lf_appendDontUseTitles(entries);
    const std::size_t n = g_dontUseTitles.size() - before;
    gf_log(fmt::format("{} don't use title{} read", n, lf_plural(n)));
}

void lf_readMyDontUseTitles()
{
    const std::size_t before = g_dontUseTitles.size();
    std::list<RegcodeEntry> entries;
    if (!gf_readRegcodeFiles(g_myRegcodesFolder, entries)) g_regcodeReportLines.push_back(lf_myRegcodesErrorLine());
    lf_appendDontUseTitles(entries);
    const std::size_t n = g_dontUseTitles.size() - before;
    gf_log(fmt::format("{} don't use title{} read from files in {}", n, lf_plural(n), g_myRegcodesFolder.string()));
}

// Appends without clearing, so it relies on lf_clearScanReports having emptied the list after the
// previous scan. Either source may be absent without affecting the other; the downloaded file is
// removed after reading, as in lf_processRegcodes.
void gf_collectDontUseTitles()
{
    if (gf_downloadAigRegcodes(g_aigRegcodesPath)) {
        lf_readAigDontUseTitles(g_aigRegcodesPath);
        lf_removeFile(g_aigRegcodesPath);
    } else {
        gf_logError(fmt::format("reading {} failed?", g_aigRegcodesPath.string()));
    }
    if (gf_countFilesInFolder(g_myRegcodesFolder) > 0) lf_readMyDontUseTitles();
}
