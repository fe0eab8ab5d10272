/*
 * Gathers what a livery scan finds wrong or noteworthy and turns it into text files and log lines.
 * The lf_report functions for single findings may be called from several threads, since each
 * appends to its list under that list's own mutex. lf_applyDbaseCorrections overwrites livery
 * fields with database values and notes each change without a lock. lf_reportScanErrors then reads
 * the lists unlocked, so the scan's threads must be done by then, and lf_clearScanReports empties
 * them for the next scan.
 */
#include "aircraft/scan_reports.h"

#include "aircraft/dbase_queries.h"
#include "aircraft/regcode_merge.h"
#include "foundation/log.h"
#include "foundation/text_file.h"

#include <fmt/format.h>

#include <exception>

namespace fs = std::filesystem;

std::list<std::string> g_invalidAircraftCfgFiles;
std::mutex g_invalidAircraftCfgFilesMutex;
std::list<std::string> g_incompleFltsimSections;
std::mutex g_incompleFltsimSectionsMutex;
std::list<std::string> g_invalidAirlineCodes;
std::mutex g_invalidAirlineCodesMutex;
std::list<std::string> g_invalidAircraftCodes;
std::mutex g_invalidAircraftCodesMutex;
// Kept in order of arrival: as a vector it is not sorted before writing, unlike the list reports.
std::vector<std::string> g_fixes;
std::mutex g_fixesMutex;
std::list<std::string> g_aircraftCfgWithNoFltsimSection;
std::mutex g_aircraftCfgWithNoFltsimSectionMutex;
// Has no mutex, so lf_applyDbaseCorrections must not run on two threads at once.
std::vector<std::string> g_dbaseCorrections;

// The two folders must stay above the paths below, which are built from them: globals of one
// source file are initialised in the order they are defined.
const fs::path g_scanErrorsFolder{fs::path("output") / "errors"};
const fs::path g_scanInfoFolder{fs::path("output") / "info"};
const fs::path g_invalidAirlineCodesPath{g_scanErrorsFolder / "InvalidAirlineCodes.txt"};
const fs::path g_invalidAircraftCodesPath{g_scanErrorsFolder / "InvalidAircraftCodes.txt"};
const fs::path g_fixesPath{g_scanErrorsFolder / "Fixes.txt"};
const fs::path g_invalidAircraftCfgFilesPath{g_scanErrorsFolder / "InvalidAircraftCfgFiles.txt"};
const fs::path g_incompleFltsimSectionsPath{g_scanErrorsFolder / "IncompleFltsimSections.txt"};
const fs::path g_noFltsimSectionPath{g_scanInfoFolder / "AircraftCfgWithNoFltsimSection.txt"};
const fs::path g_dbaseCorrectionsPath{g_scanInfoFolder / "AirlineModelConversions.txt"};

namespace {

// The caller formats the line before the call, so the lock is held only for the push and scan
// threads hardly wait for each other.
template <typename List>
void lf_append(List& list, std::mutex& mutex, std::string line)
{
    std::lock_guard lock(mutex);
    list.push_back(std::move(line));
}

const char* lf_plural(std::size_t count) { return count == 1 ? "" : "s"; }

// Two overloads, so that the template below can pass either container and reach the writer that
// fits it.
bool lf_writeReport(const std::list<std::string>& lines, const fs::path& path)
{
    return gf_writeListToFile(lines, path);
}
bool lf_writeReport(const std::vector<std::string>& lines, const fs::path& path)
{
    return gf_writeLinesToFile(lines, path);
}

// Sorts a list report, writes it and logs the count line, or an error line when
// the file could not be written.
template <typename List>
void lf_writeErrorReport(List& lines, const fs::path& path, const std::string& countLine)
{
    if (lines.empty()) return;
    // std::vector has no sort() member, so the branch must be dropped at compile time; a plain if
    // would not compile for g_fixes. Sorting also makes the report independent of the order in
    // which threads added their lines.
    if constexpr (std::is_same_v<List, std::list<std::string>>) lines.sort();
    // Creates the last level only, so "output" must exist; otherwise this throws and the catch in
    // lf_reportScanErrors ends the reporting.
    if (!fs::exists(path.parent_path())) fs::create_directory(path.parent_path());
    if (lf_writeReport(lines, path))
        gf_log(countLine);
    else
        gf_logError(fmt::format("could not write {}", path.string()));
}

} // namespace

void lf_reportInvalidCfgFile(const std::string& line)
{
    lf_append(g_invalidAircraftCfgFiles, g_invalidAircraftCfgFilesMutex, line);
}
void lf_reportIncompleteSection(const std::string& line)
{
    lf_append(g_incompleFltsimSections, g_incompleFltsimSectionsMutex, line);
}
void lf_reportFix(const std::string& line) { lf_append(g_fixes, g_fixesMutex, line); }
void lf_reportInvalidAirline(const std::string& code, const fs::path& file, const std::string& header)
{
    // The code comes first and is padded to 12 characters, so "KLX" is followed by nine blanks.
    // The file names line up, and sorting brings lines with the same code together.
    lf_append(g_invalidAirlineCodes, g_invalidAirlineCodesMutex, fmt::format("{:12} in {} ", code, file.string()) + header);
}
void lf_reportInvalidModel(const std::string& code, const fs::path& file)
{
    lf_append(g_invalidAircraftCodes, g_invalidAircraftCodesMutex, fmt::format("{:16} in {}", code, file.string()));
}
void lf_reportNoFltsimSection(const fs::path& file)
{
    lf_append(g_aircraftCfgWithNoFltsimSection, g_aircraftCfgWithNoFltsimSectionMutex, file.string());
}

// Looks the registration up under its variants and lets the database overrule cargo flag, airline
// and type, each on its own. A livery without a registration, or with one the database does not
// hold, stays as it is.
void lf_applyDbaseCorrections(LiveryData& livery)
{
    if (livery.atcid.empty()) return;
    std::optional<DbaseRegcode> entry;
    for (const std::string& variant : gf_regcodeVariants(livery.atcid)) {
        // The first variant found wins, so the order given by gf_regcodeVariants matters. The
        // check after the loop counts on `entry` staying empty when no lookup succeeds.
        if (gf_lookupRegcode(entry, variant)) break;
    }
    if (!entry) return;
    if (entry->cargo != livery.cargo) {
        // Noted before the assignment, because the line shows the old value and the new one. The
        // same order holds for airline and type below, so one livery can give up to three lines.
        g_dbaseCorrections.push_back(
            fmt::format("{:80} {} cargo {} => {}", livery.title, livery.atcid, livery.cargo, entry->cargo));
        livery.cargo = entry->cargo;
    }
    // An empty airline would make the record the empty one; an unknown type no livery of the tables.
    const std::string& airline = entry->opr.empty() ? entry->airlineModel.airl : entry->opr;
    // opr takes precedence and the airline of airlineModel is used only when opr is empty. With
    // livery "KLM", opr empty and airlineModel.airl "KLC", the livery becomes "KLC"; with both
    // empty it keeps "KLM".
    if (!airline.empty() && airline != livery.airl) {
        g_dbaseCorrections.push_back(
            fmt::format("{:80} {} airl {} => {}", livery.title, livery.atcid, livery.airl, airline));
        livery.airl = airline;
    }
    const std::string& type = entry->airlineModel.type;
    if (gf_isValidModel(type) && type != livery.type) {
        g_dbaseCorrections.push_back(
            fmt::format("{:80} {} model {} => {}", livery.title, livery.atcid, livery.type, type));
        livery.type = type;
    }
}

// Writes the error reports first and the informational ones after. An exception is logged and not
// passed on, so the caller continues, but the reports that would have followed are not written.
void lf_reportScanErrors()
{
    try {
        // Only the five error lists decide the heading; files without a section and database
        // corrections are information and can follow "No errors".
        const bool errors = !g_invalidAirlineCodes.empty() || !g_invalidAircraftCodes.empty() || !g_fixes.empty() ||
                            !g_invalidAircraftCfgFiles.empty() || !g_incompleFltsimSections.empty();
        gf_log(errors ? "\nErrors:" : "\nNo errors");
        // The count line is formatted before the call, even for an empty list, which
        // lf_writeErrorReport then leaves without a file or log line.
        lf_writeErrorReport(g_invalidAirlineCodes, g_invalidAirlineCodesPath,
                            fmt::format("{} invalid airline code{}, see {}", g_invalidAirlineCodes.size(),
                                        lf_plural(g_invalidAirlineCodes.size()), g_invalidAirlineCodesPath.string()));
        lf_writeErrorReport(g_invalidAircraftCodes, g_invalidAircraftCodesPath,
                            fmt::format("{} invalid model code{}, see {}", g_invalidAircraftCodes.size(),
                                        lf_plural(g_invalidAircraftCodes.size()), g_invalidAircraftCodesPath.string()));
        lf_writeErrorReport(g_fixes, g_fixesPath, fmt::format("{} code fixes, see {}", g_fixes.size(), g_fixesPath.string()));
        lf_writeErrorReport(g_invalidAircraftCfgFiles, g_invalidAircraftCfgFilesPath,
                            fmt::format("{} invalid aircraft.cfg files, see {}", g_invalidAircraftCfgFiles.size(),
                                        g_invalidAircraftCfgFilesPath.string()));
        lf_writeErrorReport(g_incompleFltsimSections, g_incompleFltsimSectionsPath,
                            fmt::format("{} incomplete [fltsim.x] sections, see {}", g_incompleFltsimSections.size(),
                                        g_incompleFltsimSectionsPath.string()));
        gf_log("\nInformation:");
        if (!g_aircraftCfgWithNoFltsimSection.empty()) {
            g_aircraftCfgWithNoFltsimSection.sort();
            if (gf_writeListToFile(g_aircraftCfgWithNoFltsimSection, g_noFltsimSectionPath))
                gf_log(fmt::format("{} empty aircraft.cfg files, see {}", g_aircraftCfgWithNoFltsimSection.size(),
                                   g_noFltsimSectionPath.string()));
            else
                gf_logError(fmt::format("could not write {}", g_noFltsimSectionPath.string()));
        }
        if (!g_dbaseCorrections.empty()) {
            if (gf_writeLinesToFile(g_dbaseCorrections, g_dbaseCorrectionsPath))
                gf_log(fmt::format("{} liveries updated with real live data from dbase, see {}",
                                   g_dbaseCorrections.size(), g_dbaseCorrectionsPath.string()));
            else
                gf_logError(fmt::format("could not write {}", g_dbaseCorrectionsPath.string()));
        }
    } catch (const std::exception& e) {
        gf_log(fmt::format("exception in lf_reportScanErrors: {}", e.what()));
    }
}

// Run it after lf_reportScanErrors, or the findings are lost unwritten. The report lists are
// cleared without their mutexes, so no scan thread may still be adding to them.
void lf_clearScanReports()
{
    g_dbaseCorrections.clear();
    g_invalidAirlineCodes.clear();
    g_invalidAircraftCodes.clear();
    g_aircraftCfgWithNoFltsimSection.clear();
    g_invalidAircraftCfgFiles.clear();
    g_incompleFltsimSections.clear();
    g_fixes.clear();
    {
        // The inner block releases the lock as soon as the titles are cleared.
        std::lock_guard lock(g_scannedTitlesMutex);
        g_scannedTitles.clear();
    }
    // gf_collectDontUseTitles only appends, so without this the next scan would hold every title
    // twice and keep those since removed from the sources.
    g_dontUseTitles.clear();
}
