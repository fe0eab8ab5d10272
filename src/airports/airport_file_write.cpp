// The writer of airport files (AirportFile::write): the meta block, the
// parameters, and one `parkpos` per stand in its full, reduced or id-only
// form with its learned uses.
//
// Threads: any thread; in mode 0 it reads the current option values.
#include <fmt/format.h>

#include "airports/airport_file.h"
#include "foundation/geometry.h"
#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "foundation/xml.h"

namespace {

// Builds an airport file as an XML document in memory and hands it over for saving only when it is
// complete. AirportFile::write calls build, which adds the meta block, the parameters and then one
// parkpos per stand, and passes the document to gf_writeXmlAtomically. The mode and the handmade
// flag decide which parameters appear, which form a stand takes and whether its uses follow. The
// helpers append to the node they are given and keep no state of their own.
std::string lf_metres(double nm) { return fmt::format("{:.1F}", nm * kMetersPerNauticalMile); }

// Position is written as stored, while the heading is turned from radians into degrees and the
// radius from nautical miles into metres. A radius of 0.01 nm is 18.52 m and is written as "18.5";
// a heading of pi/2 becomes "90.0".
void lf_writeFullForm(pugi::xml_node parkpos, const Stand& stand)
{
    parkpos.append_attribute("latitude") = fmt::format("{:.6f}", stand.lat).c_str();
    parkpos.append_attribute("longitude") = fmt::format("{:.6f}", stand.lon).c_str();
    parkpos.append_attribute("heading") = fmt::format("{:.1F}", stand.heading * kRadToDeg).c_str();
    parkpos.append_attribute("radius") = lf_metres(stand.radius).c_str();
    // A helicopter stand gets heli in place of cargo, so its cargo flag does not reach the file
    // even when it is set.
    if (stand.heli)
        parkpos.append_attribute("heli") = "true";
    else
        parkpos.append_attribute("cargo") = stand.cargo ? "true" : "false";
    parkpos.append_attribute("ramp") = stand.ramp ? "true" : "false";
    if (stand.manual) parkpos.append_attribute("manual") = "true";
}

// Writes just what differs, behind a change flag. A stand with neither flag set keeps only the id
// that build has already given it.
void lf_writeReducedForm(pugi::xml_node parkpos, const Stand& stand)
{
    if (stand.radiusChanged) {
        parkpos.append_attribute("radius_change") = "true";
        parkpos.append_attribute("radius") = lf_metres(stand.radius).c_str();
    }
    // The value is written for both outcomes, so a stand that changed from cargo to non-cargo is
    // stored as cargo_change "true" with cargo "false".
    if (stand.cargoChanged) {
        parkpos.append_attribute("cargo_change") = "true";
        parkpos.append_attribute("cargo") = stand.cargo ? "true" : "false";
    }
}

// The airline and type are always written, also for a registration the data
// base knows: a later data base that no longer lists it must not lose the use.
void lf_writeOption(pugi::xml_node parkpos, const StandOption& option)
{
    pugi::xml_node opt = parkpos.append_child("opt");
    opt.append_attribute("reg") = option.reg.c_str();
    opt.append_attribute("airl") = option.airl.c_str();
    opt.append_attribute("type") = option.type.c_str();
    // Soft is written only for a use whose real is 0; for other uses the attribute is absent, not
    // "false".
    if (option.real == 0) opt.append_attribute("soft") = "true";
    opt.append_attribute("day") = option.day;
    opt.append_attribute("hh") = lf_bitset2hours(option.hh).c_str();
    // The two texts share one attribute, joined by a colon: "A" and "B" give "A:B", "A" alone
    // gives "A", and "B" alone gives ":B", so the second keeps its place. With both empty there is
    // no attribute.
    std::string cs = option.cs;
    if (!option.cs2.empty()) cs += ":" + option.cs2;
    if (!cs.empty()) opt.append_attribute("cs") = cs.c_str();
}

// Each append stands before "&& ok", so it is still carried out after an earlier one failed, and
// one failure is enough to make the result false. Swapping the operands would skip the rest.
bool lf_appendSettings(pugi::xml_node parameters)
{
    bool ok = lf_appendIntParameter(parameters, LATERAL_RANGE.name, LATERAL_RANGE.value);
    ok = lf_appendBoolParameter(parameters, AUTO_RANGE.name, AUTO_RANGE.value) && ok;
    ok = lf_appendBoolParameter(parameters, WEEK.name, WEEK.value) && ok;
    ok = lf_appendBoolParameter(parameters, PARK_FAKE.name, PARK_FAKE.value) && ok;
    ok = lf_appendBoolParameter(parameters, PARK_SOFT.name, PARK_SOFT.value) && ok;
    ok = lf_appendIntParameter(parameters, parking_percentage.name, parking_percentage.value) && ok;
    ok = lf_appendBoolParameter(parameters, INITIAL_LOAD_ONLY.name, INITIAL_LOAD_ONLY.value) && ok;
    ok = lf_appendIntParameter(parameters, MAX_FIT.name, MAX_FIT.value) && ok;
    // A negative MAX_LIVE is left out of the file and does not count as a failure.
    if (MAX_LIVE.value >= 0) ok = lf_appendIntParameter(parameters, MAX_LIVE.name, MAX_LIVE.value) && ok;
    ok = lf_appendBoolParameter(parameters, LEARN_SOFT.name, LEARN_SOFT.value) && ok;
    return ok;
}

} // namespace

// Any earlier content of the document is dropped first. On false the document may be half filled
// and must not be saved.
bool AirportFile::build(pugi::xml_document& doc, int mode, bool handmade) const
{
    doc.reset();
    if (!gf_appendMeta(doc)) return false;
    // The mark goes into the meta node that gf_appendMeta has just made, so this cannot come
    // before it.
    if (mode == generatedFile && !lf_appendMetaInfo(doc.child("meta"), kScanMarkKey, kScanMarkValue)) return false;

    pugi::xml_node parameters = doc.append_child("parameters");
    bool ok = lf_appendStringParameter(parameters, "airport_name", airportName);
    ok = lf_appendStringParameter(parameters, "publisher", publisher) && ok;
    if (handmade) ok = lf_appendBoolParameter(parameters, "handmade", true) && ok;
    if (handmade || mode == generatedFile) ok = lf_appendIntParameter(parameters, "altitude", altitude) && ok;
    // This equals the number of parkpos elements below, because each stand gets one even if only
    // its id is written.
    ok = lf_appendIntParameter(parameters, "num_parkpos", static_cast<int>(stands.size())) && ok;
    if (handmade) {
        ok = lf_appendIntParameter(parameters, "Qf_real", qfReal) && ok;
        ok = lf_appendIntParameter(parameters, "Qf_soft", qfSoft) && ok;
    }
    if (publisher == "unknown") ok = lf_appendStringParameter(parameters, "BGLpath", bglPath) && ok;
    if (mode == learnedFile) ok = lf_appendSettings(parameters) && ok;
    if (!ok) return false;

    pugi::xml_node parkpositions = doc.append_child("parkpositions");
    for (const Stand& stand : stands) {
        pugi::xml_node parkpos = parkpositions.append_child("parkpos");
        parkpos.append_attribute("id") = stand.name.c_str();
        // A manual stand takes the full form in every mode; the other stands take it only in a
        // generated or handmade file.
        if (mode == generatedFile || stand.manual || handmade) {
            lf_writeFullForm(parkpos, stand);
        } else {
            lf_writeReducedForm(parkpos, stand);
        }
        // Uses belong to the learned file alone, and there an option with seq 0 is passed over.
        if (mode != learnedFile) continue;
        for (const StandOption& option : stand.options)
            if (option.seq != 0) lf_writeOption(parkpos, option);
    }
    return true;
}

// When build fails, the function returns before the path is used, so a file already there is left
// as it was.
bool AirportFile::write(const std::filesystem::path& path, int mode, bool handmade, FolderForce force) const
{
    pugi::xml_document doc;
    if (!build(doc, mode, handmade)) return false;
    return gf_writeXmlAtomically(doc, path, force);
}
