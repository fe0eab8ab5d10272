// Reading the park airport's learned file (see learned_file.h).
#include "airports/learned_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "airports/park_airport_file.h"
#include "airports/quality.h"
#include "foundation/durable_write.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "foundation/xml.h"
#include "airports/injection_range.h"
#include "records/traffic_filter.h"
#include "status/messages.h"

namespace fs = std::filesystem;

// Applies a learned airport file on top of what the archived file gave: settings first, then
// either a whole handmade stand list or a merge stand by stand. lf_readLearned drives this and
// catches what the steps throw. The caller must have filled the stands and the airport name
// beforehand, because both are compared with the learned file. Unusable files are copied aside
// through the lf_keepRefusedCopy helpers.
std::atomic<int> g_manualRange{kLateralRangeDefault};

namespace {

// [nm] A stored injection range beyond this is no range at all (half the
// earth's circumference); such a value is ignored like a malformed one.
constexpr int kLargestRangeNm = 10800;

void lf_logSetting(const std::string& key, const std::string& value)
{
    gf_logIndented(fmt::format("{:24}: {}", key, value));
}

std::string lf_boolText(bool value) { return value ? "true" : "false"; }

// A check-box setting: stored, shown and logged when present.
void lf_applyBool(const pugi::xml_document& doc, CheckBoxParameter& option)
{
    // A missing parameter leaves the option as it was.
    if (const std::optional<bool> v = lf_readBoolParameter(doc, option.name)) {
        option.value = *v;
        option.showValue();
        lf_logSetting(option.name, lf_boolText(*v));
    }
}

void lf_applyAutoRange(const pugi::xml_document& doc)
{
    const std::optional<bool> v = lf_readBoolParameter(doc, AUTO_RANGE.name);
    if (!v) return;
    AUTO_RANGE.store(*v);
    AUTO_RANGE.showValue();
    lf_logSetting(AUTO_RANGE.name, lf_boolText(*v));
    if (*v) {
        // The range must be put aside before gf_autoRange, which overwrites LATERAL_RANGE with the
        // automatic value.
        g_manualRange = LATERAL_RANGE.value;
        gf_autoRange();
        LATERAL_RANGE.enable(false);
    } else {
        LATERAL_RANGE.enable(true);
        LATERAL_RANGE.value = g_manualRange;
        gf_setLateralRange(g_manualRange);
        gf_clearMessage();
    }
    LATERAL_RANGE.showValue();
    g_autoRange10Nm = AUTO_RANGE.value && g_rangeNm == 10.0;
}

// The settings in their order; each overrides the option for the stay at this airport.
void lf_applySettings(const pugi::xml_document& doc)
{
    lf_applyBool(doc, LEARN_SOFT);

    if (const std::optional<int> v = lf_readIntParameter(doc, MAX_LIVE.name)) {
        MAX_LIVE.store(MAX_LIVE.clamp(*v));
        lf_logSetting(MAX_LIVE.name, std::to_string(*v));
    } else {
        // Unlike the check boxes, a missing MAX_LIVE does not keep the earlier value.
        MAX_LIVE.store(-1);
    }
    MAX_LIVE.showValue();

    if (const std::optional<int> v = lf_readIntParameter(doc, LATERAL_RANGE.name)) {
        // A refused value leaves option and filter untouched; 0 and 10800 themselves are accepted.
        if (*v < 0 || *v > kLargestRangeNm) {
            gf_logError(fmt::format("learned {} of {} nm ignored", LATERAL_RANGE.name, *v));
        } else {
            LATERAL_RANGE.value = LATERAL_RANGE.clamp(*v);
            gf_setRange(*v);
            LATERAL_RANGE.showValue();
            LATERAL_RANGE.enable(true);
            lf_logSetting(LATERAL_RANGE.name, std::to_string(*v));
        }
    }

    // Has to follow the LATERAL_RANGE block: when AUTO_RANGE is switched on here, the range just
    // read is the one held in g_manualRange.
    lf_applyAutoRange(doc);
    lf_applyBool(doc, PARK_FAKE);
    lf_applyBool(doc, WEEK);
    lf_applyBool(doc, PARK_SOFT);

    if (const std::optional<int> v = lf_readIntParameter(doc, parking_percentage.name)) {
        parking_percentage.value = *v;
        lf_logSetting(parking_percentage.name, std::to_string(*v));
    } else {
        parking_percentage.value = 30;
    }
    parking_percentage.showValue();

    lf_applyBool(doc, INITIAL_LOAD_ONLY);

    // MAX_FIT wins when both names are present; with neither, the current fit stays.
    if (const std::optional<int> v = lf_readIntParameter(doc, MAX_FIT.name))
        gf_setMaxFit(*v);
    else if (const std::optional<int> week = lf_readIntParameter(doc, "MAX_FIT_WEEK"))
        gf_setMaxFit(*week);
}

// The learned file's stand list as the user's own: read whole into a list of
// its own, which replaces the stands only then.
void lf_replaceWithHandmade(const pugi::xml_document& doc, std::vector<Stand>& stands, bool& handmade)
{
    std::vector<Stand> own;
    own.reserve(kReservedStands);
    lf_readParkPositions(doc, own);
    stands = std::move(own);
    // Set after the list is in place, so an exception during reading leaves the caller's flag
    // alone.
    handmade = true;
    lf_logSetting("handmade", doc.child("parameters")
                                  .find_child_by_attribute("parameter", "name", "handmade")
                                  .attribute("value")
                                  .value());
}

void lf_addManualStand(const pugi::xml_node& parkpos, const std::string& id, const fs::path& path,
                       std::vector<Stand>& stands)
{
    // The list already includes manual stands added earlier from this file, so a repeated id is
    // refused too and the first one stays.
    if (std::any_of(stands.begin(), stands.end(), [&](const Stand& s) { return s.name == id; })) {
        gf_logError(fmt::format("manually created standid {} already exists in {}", id, path.string()));
        return;
    }
    std::vector<StandOption> options;
    std::int32_t seq = 1;
    for (const pugi::xml_node opt : parkpos.children("opt")) {
        StandOption option = lf_readStandOption(opt);
        option.status = 0;
        option.seq = seq++;
        options.push_back(std::move(option));
    }
    options.shrink_to_fit();
    Stand stand = lf_readStand(parkpos, std::move(options));
    // Checked before the push, so a stand without a usable position or radius never enters the
    // list.
    if (!lf_positionIsSet({stand.lat, stand.lon}) || stand.radius == 0.0) {
        gf_logError(fmt::format("manually created standid {} misses correct attributes in {}", id, path.string()));
        return;
    }
    stand.manual = true;
    stands.push_back(std::move(stand));
}

void lf_mergeStands(const pugi::xml_document& doc, const fs::path& path, std::vector<Stand>& stands)
{
    for (const pugi::xml_node parkpos : doc.child("parkpositions").children("parkpos")) {
        const std::string id = parkpos.attribute("id").value();
        if (parkpos.attribute("manual").as_bool(false)) {
            lf_addManualStand(parkpos, id, path, stands);
            continue;
        }
        // The predicate does the merging itself, and any_of stops at the first stand that accepts
        // the name; a later stand of the same name is not touched.
        const bool merged = std::any_of(stands.begin(), stands.end(),
                                        [&](Stand& stand) { return lf_mergeLearnedStand(parkpos, stand); });
        if (!merged) gf_log(fmt::format("learned stand {} in {} not found?", id, path.string()));
    }
}

// Keeps a copy of a learned file that could not be used; false when there is none.
bool lf_keepRefusedCopy(const fs::path& path)
{
    const fs::path copy = lf_refusedCopyPath(path);
    // An empty copy path means the file name has no '.' to put the "0" before.
    if (copy.empty() || !fs::exists(path)) return false;
    // errno is read straight after the failed copy, before another call can change it.
    if (!gf_copyFileDurably(path, copy))
        throw fs::filesystem_error("copy_file", path, copy, std::error_code(errno, std::generic_category()));
    return true;
}

void lf_keepRefusedCopyAfter(const fs::path& path, const std::string& why)
{
    // This also runs inside the catch block of lf_readLearned, where a second exception would
    // escape to the caller, so a failed copy is only logged.
    try {
        if (lf_keepRefusedCopy(path))
            gf_logError(fmt::format("learned file \"{}\" {}, saved as \"{}\"", path.string(), why,
                                    lf_refusedCopyPath(path).string()));
    } catch (const std::exception& e) {
        gf_log(fmt::format("exception in lf_readLearned: {}", e.what()));
    }
}

} // namespace

fs::path lf_refusedCopyPath(const fs::path& path)
{
    const std::string name = path.filename().string();
    // The first '.' counts, not the last: EDDF.old.xml becomes EDDF0.old.xml.
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) return {};
    return path.parent_path() / (name.substr(0, dot) + "0" + name.substr(dot));
}

bool lf_positionIsSet(const LatLon& position)
{
    // Latitude 0.0005 with longitude 0.02 counts as unset, while 0.002 with 0.02 is set. Both
    // coordinates must fall in the box, so a real place on the equator far from longitude 0
    // passes.
    return !(position.lat >= 0.0 && position.lat <= 0.0009 && position.lon >= 0.0 && position.lon <= 0.05);
}

// Overlap is enough, equal hours are not needed: bits 16 to 23 and bits 20 to 30 share 20 to 23,
// so the two uses count as the same.
bool lf_sameStandUse(const StandOption& a, const StandOption& b)
{
    return a.day == b.day && a.real == b.real && a.reg == b.reg && a.airl == b.airl && a.type == b.type &&
           (a.hh & b.hh).any();
}

// The result tells only whether the name matched; true comes back even when nothing in the stand
// changed.
bool lf_mergeLearnedStand(const pugi::xml_node& parkpos, Stand& stand)
{
    if (stand.name != parkpos.attribute("id").value()) return false;
    if (parkpos.attribute("radius_change").as_bool(false)) {
        // The file holds metres and the stand nautical miles: 40 m becomes 40 / 1852, about
        // 0.0216. A negative radius becomes 0.
        stand.radius = std::max(0.0, parkpos.attribute("radius").as_double(0.0)) / kMetersPerNauticalMile;
        // An infinite value gets through the max above and is turned into 0 here.
        if (!std::isfinite(stand.radius)) stand.radius = 0.0;
        stand.radiusChanged = true;
    }
    if (parkpos.attribute("cargo_change").as_bool(false)) {
        stand.cargo = parkpos.attribute("cargo").as_bool(false);
        stand.cargoChanged = true;
    }
    std::int32_t seq = 1;
    // New uses are numbered after the highest existing one: with 3 and 7 present the next gets 8,
    // and a stand without uses starts at 1.
    for (const StandOption& o : stand.options) seq = std::max(seq, o.seq + 1);
    for (const pugi::xml_node opt : parkpos.children("opt")) {
        StandOption option = lf_readStandOption(opt);
        option.status = 0;
        // Uses appended earlier in this loop are searched as well, so overlapping duplicates
        // within the learned file collapse into the first.
        const bool known = std::any_of(stand.options.begin(), stand.options.end(),
                                       [&](const StandOption& o) { return lf_sameStandUse(o, option); });
        // The learned use is dropped whole; hours it has beyond the overlap are not added to the
        // known one.
        if (known) continue;
        option.seq = seq++;
        stand.options.push_back(std::move(option));
    }
    return true;
}

void lf_readLearned(const fs::path& path, AirportFileInfo& info, std::vector<Stand>& stands, bool& handmade)
{
    try {
        pugi::xml_document doc;
        const pugi::xml_parse_result result = doc.load_file(path.c_str());
        if (!result) {
            // If this copy throws, the handler at the end logs it and tries the copy once more.
            lf_keepRefusedCopy(path);
            gf_log(fmt::format("{} found, but could not be loaded, saved as *.0.xml: {}", path.string(),
                               result.description()));
            return;
        }
        gf_log(fmt::format("Read from learned airport file: \"{}\"", path.string()));
        if (!gf_checkMeta(doc)) {
            lf_keepRefusedCopyAfter(path, "refused for its meta block");
            return;
        }
        const std::string name = lf_readStringParameter(doc, "airport_name").value_or("");
        // A different name only warns; the file is still applied.
        if (name != info.airportName)
            gf_showMessage(fmt::format("Warning: learned file airport name: \"{}\" differs from archived file airport "
                                       "name: \"{}\"",
                                       name, info.airportName),
                           true);
        // Done before the handmade test, so the settings hold for both kinds of file.
        lf_applySettings(doc);
        // Having the parameter is what decides; its text is merely logged.
        if (lf_readStringParameter(doc, "handmade")) {
            lf_replaceWithHandmade(doc, stands, handmade);
            return;
        }
        handmade = false;
        lf_mergeStands(doc, path, stands);
    } catch (const std::exception& e) {
        // Nothing is rolled back: settings applied and stands merged before the exception stay in
        // force.
        gf_log(fmt::format("exception in lf_readLearned: {}", e.what()));
        lf_keepRefusedCopyAfter(path, "failed while read");
    }
}
