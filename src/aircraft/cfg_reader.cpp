// The reader of one aircraft configuration file and its section rules.
#include "aircraft/cfg_reader.h"

#include "aircraft/cfg_keys.h"
#include "aircraft/dbase.h"
#include "aircraft/dbase_queries.h"
#include "aircraft/regcode_merge.h"
#include "aircraft/scan_reports.h"
#include "base/ascii.h"
#include "foundation/log.h"
#include "foundation/strings.h"
#include "foundation/text_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

namespace fs = std::filesystem;

// Turns one aircraft configuration file into livery records. Each of the two search functions
// settles the aircraft type, from the atc_model line or from the folder name, cuts the lines into
// [fltsim.N] sections and hands them one by one to its section function. That function collects
// the keys, checks the files on disk, decides on the airline and only then makes a record, because
// making it claims the title. One FolderListing per file serves all its sections. The tables of
// the data base must be filled before, as models and airlines are checked against them.
FolderEntries gf_listFolderEntries(const fs::path& folder, std::error_code& ec)
{
    FolderEntries entries;
    // Both the opening and each step report through ec instead of throwing, and an error ends the
    // loop with the entries read so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    return entries;
}

namespace {

// The entries of the folder of one configuration file, listed once for all
// its sections' case-insensitive look-ups of model, texture and sim files
// (or as the walk listed them).
class FolderListing {
public:
    // `listed` is not owned and must outlive this object. Null means that the folder is listed at
    // the first look-up, so a file refused earlier costs no listing.
    FolderListing(fs::path folder, const FolderEntries* listed) : folder_(std::move(folder)), entries_(listed) {}

    // Whether the entry of that name in any letter case (the exact name
    // first) is a folder / a regular file; "model." and "texture." name the
    // folders "model" and "texture". `path` is set to the entry's path, or to
    // the name in the folder when there is no such entry.
    bool isFolder(const std::string& name, fs::path& path) { return lf_test(name, path, true); }
    bool isFile(const std::string& name, fs::path& path) { return lf_test(name, path, false); }

private:
    // The name is taken by value because a trailing dot is cut from it. Only the one entry that
    // lf_find returns is tested for its kind; an entry of the wrong kind gives false and no other
    // candidate is tried.
    bool lf_test(std::string name, fs::path& path, bool folder)
    {
        // An empty model key arrives here as "model." and becomes "model". One dot at most goes,
        // and the ".air" names are never touched.
        if (!name.empty() && name.back() == '.') name.pop_back();
        if (const fs::directory_entry* entry = name.empty() ? nullptr : lf_find(name)) {
            path = entry->path();
            return folder ? entry->is_directory() : entry->is_regular_file();
        }
        // Not listed: the name as it stands (its status may still fail, as
        // for a name too long for the file system).
        path = folder_ / name;
        // These overloads return false for a missing path but throw on other errors. Such an
        // exception leaves the section function and ends the work on the whole file.
        return folder ? fs::is_directory(path) : fs::is_regular_file(path);
    }
    // The returned pointer leads into the listing in use and stays good as long as that listing is
    // not changed.
    const fs::directory_entry* lf_find(const std::string& name)
    {
        // After this, entries_ may point at the object's own member, so the object is handed on by
        // reference; a copy would still point into the original. An error of the listing is not
        // looked at, since lf_test asks the file system directly for a name that is not found.
        if (!entries_) {
            std::error_code ec;
            own_ = gf_listFolderEntries(folder_, ec);
            entries_ = &own_;
        }
        // The names are taken out of the paths once, as every section does up to three look-ups.
        // Index i in names_ belongs to index i in the listing.
        if (names_.empty()) {
            names_.reserve(entries_->size());
            for (const fs::directory_entry& entry : *entries_) names_.push_back(entry.path().filename().native());
        }
        // The exact pass runs over all names before the second one starts. With both "Texture.KL"
        // and "texture.KL" in a folder, the one spelled as asked wins, wherever it stands in the
        // listing.
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (names_[i] == name) return &(*entries_)[i];
        }
        // Among names that differ only in letter case, the first in listing order is taken.
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (gf_equalsNoCase(names_[i], name)) return &(*entries_)[i];
        }
        return nullptr;
    }

    fs::path folder_;
    const FolderEntries* entries_;    // in the listing's order; null until listed
    FolderEntries own_;               // the listing made here
    std::vector<std::string> names_;  // their names
};

// Counted in bytes, so a character outside ASCII uses up more than one of the 12 in UTF-8.
constexpr std::size_t kMaxRegcodeBytes = 12;
// This and the next value only save reallocations; longer sections and files are read in full.
constexpr std::size_t kSectionReserve = 48;
constexpr std::size_t kLinesReserve = 4096;

bool lf_isHeader(const std::string& line) { return !lf_fltsimHeaderNumber(line).empty(); }

// Only "//" in the first two bytes counts, so a line with blanks before it is no comment here.
bool lf_commentLine(const std::string& line) { return line.size() >= 2 && line.compare(0, 2, "//") == 0; }

// The section's three file checks in the given order; the missing path, or empty.
std::string lf_missingFile(FolderListing& listing, const std::string& model, const std::string& sim,
                           const std::string& texture, bool ivaoOrder)
{
    fs::path path;
    // The first missing item ends the check, so one section reports one path at most. The order
    // decides which path that is when several are missing. An empty sim value looks for a file
    // named ".air".
    if (!listing.isFolder("model." + model, path)) return path.string();
    if (ivaoOrder) {
        if (!listing.isFile(sim + ".air", path)) return path.string();
        if (!listing.isFolder("texture." + texture, path)) return path.string();
    } else {
        if (!listing.isFolder("texture." + texture, path)) return path.string();
        if (!listing.isFile(sim + ".air", path)) return path.string();
    }
    return {};
}

// The registration of an atc_id value: one item of at most 12 bytes without '*'.
std::string lf_registration(const std::string& value, const std::string& title, bool ivao)
{
    // Outside IVAO the text from the first ';' on is cut off: "PH-ABC;PH-ABD" leaves "PH-ABC".
    // Without a ';' find gives npos and substr keeps the whole value.
    const std::string cut = ivao ? value : value.substr(0, value.find(';'));
    const std::vector<std::string> items = gf_splitComma(cut);
    if (items.empty()) {
        if (!ivao) gf_log(fmt::format("invalid atc_id={} ==> in: {}", cut, title));
        return {};
    }
    // Every item is checked before the count matters, so a bad second item is logged even though a
    // list of two would give no registration anyway. None of these cases refuses the section; it
    // goes on without a registration.
    for (const std::string& item : items) {
        if (item.empty()) {
            gf_log(ivao ? fmt::format(" empty regcode in: {}", value) : fmt::format("empty regcode in {} {}", title, value));
            return {};
        }
        if (item.size() > kMaxRegcodeBytes) {
            gf_log(ivao ? fmt::format("regcode: {}, has more than 12 chars in title: {}", item.size(), title)
                        : fmt::format("regcode: {}, has more than 12 chars or contains UTF16 chars in \"{}\"?", item,
                                      title));
            return {};
        }
        if (item.find('*') != std::string::npos) {
            gf_logError(fmt::format("{} {} wild cards no longer supported, atc_id skipped ", title, item));
            return {};
        }
    }
    // With several registrations none can be picked for the livery: "PH-ABC" is returned as it is,
    // "PH-ABC,PH-ABD" gives an empty string.
    return items.size() == 1 ? items.front() : std::string();
}

// The keys of one section, each from the first line that sets it.
struct SectionValues {
    // An empty string means not set yet. A key with an empty value therefore leaves its field open
    // for a later line.
    std::string title, airline, parkingTypes, registration, model, sim, texture;
};

// Works from the end only; blank lines and comments between the keys stay. The section can end up
// empty, so both callers test for that before they take the header with front().
void lf_dropTrailingLines(std::vector<std::string>& section)
{
    while (!section.empty() && (section.back().empty() || lf_commentLine(section.back()))) section.pop_back();
}

// Reads the keys; false when the section is refused or dropped.
bool lf_readSectionKeys(const std::vector<std::string>& section, const fs::path& file, const fs::path& folder,
                        bool ivao, SectionValues& v)
{
    // The section must not be empty here. When false is returned, `v` may already be partly filled
    // and must not be used.
    const std::string& header = section.front();
    const std::string where = folder.string();
    std::string value;
    for (const std::string& line : section) {
        if (lf_titleLine(line, value)) {
            if (!v.title.empty()) {
                lf_reportIncompleteSection(fmt::format("{} {} has more than one title key", where, header));
                return false;
            }
            v.title = value;
            continue;
        }
        // An IVAO section gets its airline from the title later, so its atc_parking_codes lines
        // are passed over.
        if (!ivao) {
            // Once an airline is accepted, the bare key name anywhere in a later line refuses the
            // section, even inside a comment. The same kind of test guards atc_parking_types and
            // atc_id below.
            if (!v.airline.empty() && line.find("atc_parking_codes") != std::string::npos) {
                lf_reportIncompleteSection(fmt::format("{} {} has more than one ", where, header) +
                                           "atc_parking_codes key");
                return false;
            }
            if (v.airline.empty() && lf_atcParkingCodesLine(line, value)) {
                // A fourth letter X or C is dropped before the look-up, so "KLMX" and "KLMC" are
                // both looked up as "KLM".
                if (value.size() == 4 && (value[3] == 'X' || value[3] == 'C')) value.resize(3);
                if (!value.empty() && g_icaoAirlines.contains(value)) {
                    v.airline = value;
                } else if (value == "RFO") {
                    // The only case that drops a section without a report. It is reached only when
                    // the code is not in the airline table.
                    return false;
                } else {
                    // The section is kept with an empty airline. A later atc_parking_codes line
                    // may still set it, otherwise the registration or the aircraft category
                    // decides.
                    lf_reportInvalidAirline(value, file, header);
                }
                continue;
            }
        }
        if (!v.parkingTypes.empty() && line.find("atc_parking_types") != std::string::npos) {
            lf_reportIncompleteSection(fmt::format("{} {} has more than one atc_parking_types key", where, header));
            return false;
        }
        if (v.parkingTypes.empty() && lf_atcParkingTypesLine(line, value)) {
            // Upper case lets the later search for "CARGO" match any spelling.
            v.parkingTypes = gf_toUpper(value);
            continue;
        }
        if (!v.registration.empty() && line.find("atc_id=") != std::string::npos) {
            lf_reportIncompleteSection(fmt::format("{}, {}, has more than one atc_id key", where, header));
            return false;
        }
        if (v.registration.empty() && lf_atcIdLine(line, value)) {
            // The title is used for the log messages only and is still empty when atc_id stands
            // above the title line. A rejected value leaves the field empty, so the next atc_id
            // line is tried.
            v.registration = lf_registration(value, v.title, ivao);
            continue;
        }
        // One line sets one field at most. A second model, sim or texture line does not refuse the
        // section; the first value that is not empty stays.
        if (v.model.empty() && lf_modelLine(line, value))
            v.model = value;
        else if (v.sim.empty() && lf_simLine(line, value))
            v.sim = value;
        else if (v.texture.empty() && lf_textureLine(line, value))
            v.texture = value;
    }
    return true;
}

// The whole title must match, letter case included.
bool lf_dontUse(const std::string& title)
{
    return std::find(g_dontUseTitles.begin(), g_dontUseTitles.end(), title) != g_dontUseTitles.end();
}

// The lines of a file, read with one open; false when it is too large or
// cannot be read.
bool lf_readCfgLines(const fs::path& file, std::vector<std::string>& lines, bool ivao)
{
    std::string bytes;
    bool tooLarge = false;
    if (!gf_readFileBytes(file, bytes, kMaxCfgFileBytes, tooLarge)) {
        // An unreadable file outside the IVAO library is passed over without a message from here;
        // a file that is too large is reported for both kinds.
        if (tooLarge)
            lf_reportInvalidCfgFile(fmt::format("{} is larger than {} bytes, not read", file.string(), kMaxCfgFileBytes));
        else if (ivao)
            gf_logError(fmt::format("no character set found for {}", file.string()));
        return false;
    }
    lines.reserve(kLinesReserve);
    return gf_textLinesFromBytes(bytes, lines);
}

// Cuts the lines into [fltsim.N] sections and hands each to `process`. A line
// that is no header and holds '[' where `otherSection` says ends the section.
template <typename Process, typename OtherSection>
void lf_forEachSection(const std::vector<std::string>& lines, OtherSection otherSection, Process process)
{
    std::vector<std::string> section;
    section.reserve(kSectionReserve);
    // Lines before the first header and lines after another section's header belong to no livery
    // and are skipped while this is false.
    bool inSection = false;
    for (const std::string& line : lines) {
        // Tested before otherSection, because a fltsim header holds a '[' itself and would
        // otherwise count as the end of the section.
        if (lf_isHeader(line)) {
            inSection = true;
            if (!section.empty()) {
                process(section);
                section.clear();
            }
            section.push_back(line);
        } else if (otherSection(line)) {
            if (inSection) {
                process(section);
                section.clear();
                inSection = false;
            }
        } else if (inSection) {
            section.push_back(line);
        }
    }
    // The last section has no line after it that would hand it over.
    if (inSection) process(section);
}

// Keeps a '[' inside a title from ending the section: "title=" fills the first six bytes, so in
// "title=[X]" the bracket comes seventh and is not seen.
bool lf_bracketInFirstSix(const std::string& line)
{
    return !line.empty() && line.substr(0, 6).find('[') != std::string::npos;
}

// IVAO_<code>: the code with its variants trimmed.
std::string lf_trimIvaoCode(std::string code)
{
    // Only a lower-case 'w' counts: "B738w" becomes "B738". One rule at most is applied, so a code
    // that lost its 'w' is not compared with the names below.
    if (!code.empty() && code.back() == 'w') {
        code.pop_back();
    } else if (code == "B744F") {
        code = "B744";
    } else if (code == "T154M" || code == "T154B2") {
        code = "T154";
    } else {
        for (const char* glider : {"GLID_SH", "GLID_A13", "GLID_A25", "GLID_KA6", "GLID_KA8", "GLID_L13"}) {
            if (code == glider) code = "GLID";
        }
    }
    return code;
}

// Plain ASCII ranges, so the answer does not depend on the locale and bytes of UTF-8 characters
// are refused.
bool lf_wordChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The airline code behind the type at the start of the title (any case), or "".
std::string lf_airlineInTitle(const std::string& title, const std::string& type)
{
    // With type "B738" and title "B738 KLM Asia", the type ends at 4, the blank is skipped and the
    // three characters from 5 give "KLM". Blanks are not required, so "B738KLM" gives the same.
    if (title.size() < type.size() || !gf_upperEquals(gf_toUpper(type), title.substr(0, type.size()))) return {};
    std::size_t at = type.size();
    while (at < title.size() && (title[at] == ' ' || title[at] == '\t')) ++at;
    // `at` never passes the end of the title, so the subtraction cannot wrap around.
    if (title.size() - at < 3) return {};
    for (std::size_t i = at; i < at + 3; ++i) {
        if (!lf_wordChar(title[i])) return {};
    }
    if (title.find_first_of("\r\n", at + 3) != std::string::npos) return {};
    // The code keeps its letter case, and a longer word is cut to three characters. Whether it is
    // an airline is left to the caller.
    return title.substr(at, 3);
}

// A known model is returned before the fixes are tried, so a fix cannot override it. The corrected
// model is not checked again here, as lf_readFixes stores only fixes whose correct part is a valid
// model.
std::string lf_checkedModel(const std::string& value, const fs::path& file)
{
    if (!value.empty() && g_knownModels.contains(value)) return value;
    if (const auto fix = g_modelFixes.find(value); fix != g_modelFixes.end()) {
        lf_reportFix(fmt::format("Model fix: {} found in {} changed into {}", value, file.string(), fix->second));
        return fix->second;
    }
    lf_reportInvalidModel(value, file);
    return {};
}

} // namespace

std::string lf_readAtcModel(const fs::path& file, const std::vector<std::string>& lines)
{
    // All lines are searched, whatever section they stand in. The first value that is not empty
    // decides: if it is unknown, the file has no type, even when a later line holds a known one.
    for (const std::string& line : lines) {
        std::string value = lf_atcModelValue(line);
        if (value.empty()) continue;
        return lf_checkedModel(value, file);
    }
    lf_reportInvalidCfgFile("Line atc_model= is missing in [General] section of " + file.string());
    return {};
}

namespace {

// Zero or one livery of one section (its first line is the header).
std::list<LiveryData> lf_procesFltSimSection(int priority, std::vector<std::string>& section, const std::string& type,
                                             const fs::path& file, const fs::path& folder, FolderListing& listing)
{
    std::list<LiveryData> result;
    try {
        lf_dropTrailingLines(section);
        if (section.empty()) return result;
        const std::string header = section.front();
        const std::string where = folder.string();
        SectionValues v;
        // The reason has been reported by then where there is one to report, so nothing is added
        // here.
        if (!lf_readSectionKeys(section, file, folder, false, v)) return result;
        if (const std::string missing = lf_missingFile(listing, v.model, v.sim, v.texture, false); !missing.empty()) {
            lf_reportIncompleteSection(missing + " " + header + " does not exist");
            return result;
        }
        if (v.title.empty()) {
            lf_reportIncompleteSection(fmt::format("{} {} misses title", where, header));
            return result;
        }
        if (lf_dontUse(v.title)) return result;
        // Liveries of the generic airline carry no registration. As the airline is set, the
        // look-ups below are skipped too.
        if (v.airline == g_genericAirlineCode) v.registration.clear();
        const int category = gf_modelCategory(type);
        const bool largeOrHeavy = category == 2 || category == 3;
        // The airline comes from the parking codes, then from the registration, then from the
        // category. With an unknown registration a type of category 2 or 3 is refused, while
        // others become "PVT" and keep that registration.
        if (v.airline.empty() && !v.registration.empty()) {
            // An entry of the data base without an airline counts as not found.
            if (std::string airline = gf_regcodeAirline(v.registration); !airline.empty()) {
                v.airline = std::move(airline);
            } else if (largeOrHeavy) {
                lf_reportIncompleteSection(fmt::format(
                    "\"{}\" \"{}\" has no airline and its regcode is not in my dbase (very old liv?)", where, header));
                return result;
            } else {
                v.airline = "PVT";
            }
        } else if (v.airline.empty()) {
            if (largeOrHeavy) {
                lf_reportIncompleteSection(fmt::format("\"{}\" \"{}\" has no airline and no regcode info", where, header));
                return result;
            }
            v.airline = "PVT";
            // Without a registration, the private prefix found in the title takes its place.
            v.registration = gf_privatePrefixInTitle(v.title);
        }
        const bool cargo = v.parkingTypes.find("CARGO") != std::string::npos;
        // Kept as the last step, since it claims the title. A section refused after this point
        // would block the title for other files.
        LiveryData record = lf_makeLiveryData(priority, v.airline, type, !cargo, v.title, v.registration);
        if (record.empty()) {
            lf_reportIncompleteSection(fmt::format("{} {} title \"{}\" already exists", where, header, v.title));
            return result;
        }
        result.push_back(std::move(record));
        return result;
    } catch (const std::exception& e) {
        // Logged here and again by the caller, which adds its own line before passing the
        // exception on.
        gf_log(fmt::format("exception in lf_procesFltSimSection: {}, file: {}", e.what(), file.string()));
        throw;
    }
}

} // namespace

std::list<LiveryData> lf_searchLiveriesinFile(int priority, const fs::path& file, const FolderEntries* listed)
{
    // Declared outside the try block so that the handler can still reach the records and give
    // their titles back.
    std::list<LiveryData> result;
    try {
        const fs::path folder = file.parent_path();
        FolderListing listing(folder, listed);
        std::vector<std::string> lines;
        if (!lf_readCfgLines(file, lines, false)) return result;
        // Runs on the whole file before any section is processed, so a refused file has claimed no
        // title.
        if (!lf_checkFltsimNumbers(lines, file)) return result;
        const std::string type = lf_readAtcModel(file, lines);
        if (type.empty()) return result;
        lf_forEachSection(lines, lf_bracketInFirstSix, [&](std::vector<std::string>& section) {
            std::list<LiveryData> records = lf_procesFltSimSection(priority, section, type, file, folder, listing);
            // merge needs both lists sorted by lf_liveryLess. That holds because `records` has one
            // element at most and `result` grows only through this call.
            result.merge(records, lf_liveryLess);
        });
        return result;
    } catch (const std::exception& e) {
        gf_log(fmt::format("exception in lf_searchLiveriesinFile {}: {}", file.string(), e.what()));
        // The titles of the lost records go back, so another file may still take them.
        lf_releaseTitles(result);
        throw;
    }
}

std::string lf_ivaoModelCode(const fs::path& file)
{
    // .../IVAO_MTL/IVAO_<code>/aircraft.cfg, separators '/' or '\', names in any case.
    const std::string text = file.string();
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Runs one step past the last character so that the file name, which no separator follows,
    // becomes a part too.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '/' || text[i] == '\\') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    std::string code;
    const std::size_t n = parts.size();
    if (n >= 4 && gf_upperEquals("AIRCRAFT.CFG", parts[n - 1]) && gf_upperEquals("IVAO_MTL", parts[n - 3])) {
        const std::string& folder = parts[n - 2];
        // For "/a/IVAO_MTL/IVAO_B738/aircraft.cfg" there are five parts, so `before` is 1 plus the
        // lengths 0 and 1, which is 2. For "/IVAO_MTL/IVAO_B738/aircraft.cfg" it is 0 and the path
        // is refused: something must stand before the library folder. The test n >= 4 keeps the
        // subtraction from wrapping.
        std::size_t before = n - 4;  // the separators before the library folder
        for (std::size_t i = 0; i + 3 < n; ++i) before += parts[i].size();
        if (before > 0 && folder.size() > 5 && gf_upperEquals("IVAO_", folder.substr(0, 5)) &&
            std::all_of(folder.begin() + 5, folder.end(), lf_wordChar))
            code = folder.substr(5);
    }
    if (code.empty()) {
        lf_reportInvalidModel("  ", file);
        return {};
    }
    // Trimmed before the check, so that a folder IVAO_B744F is looked up as "B744".
    return lf_checkedModel(lf_trimIvaoCode(code), file);
}

namespace {

// Zero or one livery of one section of an IVAO file (its first line is the header).
LiveryData lf_procesIvaoFltSimSection(int priority, std::vector<std::string>& section, const std::string& type,
                                      const fs::path& file, const fs::path& folder, FolderListing& listing)
{
    lf_dropTrailingLines(section);
    if (section.empty()) return {};
    const std::string header = section.front();
    const std::string where = folder.string();
    SectionValues v;
    if (!lf_readSectionKeys(section, file, folder, true, v)) return {};
    if (const std::string missing = lf_missingFile(listing, v.model, v.sim, v.texture, true); !missing.empty()) {
        lf_reportIncompleteSection(missing + " " + header + " does not exist");
        return {};
    }
    if (v.title.empty()) {
        lf_reportIncompleteSection(fmt::format("{} {} misses title", where, header));
        return {};
    }
    if (lf_dontUse(v.title)) return {};
    // The title comes first here and the registration is asked only when the title gives no code.
    std::string airline = lf_airlineInTitle(v.title, type);
    if (!airline.empty()) {
        // A code in the title that is no airline refuses the section; there is no second try with
        // the registration.
        if (!gf_isIcaoAirline(airline)) {
            lf_reportInvalidAirline(airline, file, header);
            return {};
        }
        if (airline == g_genericAirlineCode) v.registration.clear();
    } else if (!v.registration.empty()) {
        // An entry of the data base without an airline counts as not found.
        airline = gf_regcodeAirline(v.registration);
        if (airline.empty()) {
            lf_reportIncompleteSection(where + " " + header + " misses airlinecode in title: " + v.title +
                                       ", and regcode unknown" + v.registration);
            return {};
        }
    } else {
        lf_reportIncompleteSection(where + " " + header + " misses airlinecode in title: " + v.title + ", and no regcode");
        return {};
    }
    // The flag is fixed to true, the value a section without CARGO gets in the other reader; the
    // parking types are not used for it.
    LiveryData record = lf_makeLiveryData(priority, airline, type, true, v.title, v.registration);
    if (record.empty()) lf_reportIncompleteSection(where + " " + header + " title already exists: " + v.title);
    return record;
}

} // namespace

std::list<LiveryData> lf_searchIvaoLiveriesInFile(int priority, const fs::path& file, const FolderEntries* listed)
{
    std::list<LiveryData> result;
    try {
        // Taken from the path alone, so a file in a wrongly named folder is refused without being
        // opened.
        const std::string type = lf_ivaoModelCode(file);
        if (type.empty()) return result;
        const fs::path folder = file.parent_path();
        FolderListing listing(folder, listed);
        std::vector<std::string> lines;
        if (!lf_readCfgLines(file, lines, true)) return result;
        if (!lf_checkFltsimNumbers(lines, file)) return result;
        lf_forEachSection(
            lines, [](const std::string& line) { return line.find('[') != std::string::npos; },
            [&](std::vector<std::string>& section) {
                LiveryData record = lf_procesIvaoFltSimSection(priority, section, type, file, folder, listing);
                if (!record.empty()) result.push_back(std::move(record));
            });
        return result;
    } catch (const std::exception&) {
        // Nothing is logged here, unlike in lf_searchLiveriesinFile; the exception is only passed
        // on.
        lf_releaseTitles(result);
        throw;
    }
}
