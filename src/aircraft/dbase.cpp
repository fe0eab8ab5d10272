// The data base reader: "temp2.xml" into the tables of dbase.h. Runs on the
// start-up thread only, before any other thread reads the tables.
#include <cmath>
#include "aircraft/dbase.h"

#include "aircraft/dbase_queries.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/strings.h"
#include "foundation/xml.h"
#include "update/downloads.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <system_error>

namespace fs = std::filesystem;

// Loads the aircraft, airline, publisher, wingspan and registration tables that the rest of the
// program looks things up in. gf_readDbase downloads the XML file, and gf_readDbaseFile empties
// the tables, parses the file, fills them section by section and deletes the file. Model, airline
// and registration codes that are stored scrambled are unscrambled on the way in, so the tables
// hold plain ones. The order of the sections counts: wingspans and fixes are checked for valid
// models after the model sets are filled. A failure throws and can leave the tables partly filled.
std::set<std::string> g_knownModels;
std::set<std::string> g_highPerfModels;
std::set<std::string> g_heavyModels;
std::set<std::string> g_largeModels;
std::set<std::string> g_buzjetModels;
std::set<std::string> g_rotorcraftModels;
std::vector<std::vector<std::string>> g_similarModels;
std::set<std::string> g_icaoAirlines;
std::vector<std::vector<std::string>> g_publishers;
// Half spans in nautical miles by aircraft type.
std::map<std::string, double> g_halfWingspans;
double g_maxHalfWingspan = 0.0;
// Indexed by the result of gf_modelCategory, which must therefore lie between 0 and 5.
std::array<double, 6> g_categoryHalfSpans{};
// From the wrong model name to the correct one.
std::unordered_map<std::string, std::string> g_modelFixes;
std::set<std::string> g_simaddonAirports;
std::vector<ThirdPartyAirports> g_thirdParties;
// Keyed by the unscrambled registration, which is never empty.
std::unordered_map<std::string, DbaseRegcode> g_dbaseRegcodes;

// A relative path, so it depends on the working directory of the process.
const fs::path g_dbaseTempPath{fs::path("input") / "temp2.xml"};

namespace {

constexpr double kNmPerMeter = 0.0005399568034557236;  // 1 / 1852

// The items of every entry's list attribute of the section's first element.
// Empty items are left out: they are no code, and unscrambling one would fail.
void lf_readSectionSet(const pugi::xml_document& doc, const char* section, std::set<std::string>& target,
                       const char* element, const char* attribute)
{
    // Collected apart from the target, so that the test below sees what this section gave, even
    // when the target already holds items.
    std::set<std::string> items;
    for (const pugi::xml_node entry : doc.child(section).children(element)) {
        for (std::string& item : gf_splitComma(gf_attributeText(entry, attribute))) {
            if (!item.empty()) items.insert(std::move(item));
        }
    }
    // A missing section ends up here too, since pugixml gives an empty node for it and the loop
    // does not run. Each section read through this function is thus required.
    if (items.empty())
        throw vtl::UserErrorException(
            61, fmt::format("In an xml file section {} {} {} is empty ", section, element, attribute));
    target.merge(items);
}

void lf_readModelSet(const pugi::xml_document& doc, const char* section, std::set<std::string>& target,
                     const char* element)
{
    // The elements of a set cannot be changed in place, so the stored codes are read into one set
    // and their plain forms inserted into the other.
    std::set<std::string> stored;
    lf_readSectionSet(doc, section, stored, element, "types");
    for (const std::string& code : stored) target.insert(gf_decryptModel(code));
}

void lf_readAirlineSet(const pugi::xml_document& doc, const char* section, std::set<std::string>& target)
{
    std::set<std::string> stored;
    lf_readSectionSet(doc, section, stored, "ICAO", "codes");
    for (const std::string& code : stored) target.insert(gf_decryptAirline(code));
}

// Unscrambles the codes in place; empty items are dropped.
void lf_decryptModels(std::vector<std::string>& codes)
{
    std::erase(codes, std::string());
    for (std::string& code : codes) code = gf_decryptModel(code);
}

std::vector<std::string> lf_splitComma(const std::string& names) { return gf_splitComma(names); }

void lf_addPublisherGroups(std::vector<std::string> namesTexts)
{
    // Sorting brings equal texts together for unique. Whole texts are compared, so "A,B" given
    // twice makes one group, while "A,B" and "B,A" make two. The names inside a group keep their
    // order.
    std::sort(namesTexts.begin(), namesTexts.end());
    namesTexts.erase(std::unique(namesTexts.begin(), namesTexts.end()), namesTexts.end());
    for (const std::string& text : namesTexts) {
        std::vector<std::string> group = lf_splitComma(text);
        group.shrink_to_fit();
        g_publishers.push_back(std::move(group));
    }
}

void lf_readSimilarModels(const pugi::xml_document& doc)
{
    g_similarModels.reserve(64);
    for (const pugi::xml_node entry : doc.child("similar_types").children("similar")) {
        std::vector<std::string> group = gf_splitComma(gf_attributeText(entry, "types"));
        lf_decryptModels(group);
        // Only the codes inside a group are sorted; the groups stay in file order. An entry
        // without any code still adds an empty group.
        std::sort(group.begin(), group.end());
        g_similarModels.push_back(std::move(group));
    }
    g_similarModels.shrink_to_fit();
}

void lf_readPublishers(const pugi::xml_document& doc, const fs::path& path)
{
    try {
        g_publishers.reserve(640);
        std::vector<std::string> namesTexts;
        for (const pugi::xml_node entry : doc.child("publishers").children("pub"))
            namesTexts.push_back(gf_attributeText(entry, "names"));
        lf_addPublisherGroups(std::move(namesTexts));
        g_publishers.shrink_to_fit();
    } catch (const std::exception& e) {
        // Wrapped so that the message names the section and the file; the original text is kept
        // inside it.
        throw vtl::SysErrorException(
            299, fmt::format("exception {} in reading publishers from \"{}\"", e.what(), path.string()));
    }
}

// Averages per category; a category without any span gets the average of all (0 when none).
void lf_computeCategoryHalfSpans()
{
    std::array<double, 6> sums{};
    std::array<int, 6> counts{};
    double total = 0.0;
    for (const auto& [type, span] : g_halfWingspans) {
        // The index is not checked against the six places of the arrays.
        const auto c = static_cast<std::size_t>(gf_modelCategory(type));
        sums[c] += span;
        ++counts[c];
        total += span;
    }
    const double overall = g_halfWingspans.empty() ? 0.0 : total / static_cast<double>(g_halfWingspans.size());
    // With half spans 0.01 and 0.03 in category 1 and 0.05 in category 3, these get 0.02 and 0.05,
    // and the four others get 0.09 / 3 = 0.03. The overall value is the mean of all types, not of
    // the category averages.
    for (std::size_t c = 0; c < sums.size(); ++c)
        g_categoryHalfSpans[c] = counts[c] > 0 ? sums[c] / counts[c] : overall;
}

void lf_readWingspans(const pugi::xml_document& doc, const fs::path& path)
{
    try {
        for (const pugi::xml_node entry : doc.child("wingspans").children("wingspan")) {
            std::string type = gf_attributeText(entry, "type");
            // An empty type is not unscrambled and goes to the model check as it is.
            if (!type.empty()) type = gf_decryptWingspanModel(type);
            if (!gf_isValidModel(type)) {
                gf_logError(fmt::format("wingspan model {} is no valid model, skipped", type));
                continue;
            }
            const double meters = gf_attributeDouble(entry, "meters");
            // One span that is no length would spoil its category's average.
            if (!std::isfinite(meters) || meters < 0.0) {
                gf_logError(fmt::format("wingspan {} of {} incorrect, skipped", gf_attributeText(entry, "meters"), type));
                continue;
            }
            // A span of 36 m gives 18 m, or about 0.00972 nautical miles.
            const double halfSpan = meters * 0.5 * kNmPerMeter;
            // emplace keeps the first span when a type occurs twice.
            g_halfWingspans.emplace(type, halfSpan);
            g_maxHalfWingspan = std::max(g_maxHalfWingspan, halfSpan);
        }
        // Without any span the averages keep the zeros set by gf_clearDbase.
        if (!g_halfWingspans.empty()) lf_computeCategoryHalfSpans();
    } catch (const std::exception& e) {
        throw vtl::SysErrorException(
            288, fmt::format("exception {} in reading wingspans from \"{}\"", e.what(), path.string()));
    }
}

void lf_readFixes(const pugi::xml_document& doc)
{
    for (const pugi::xml_node entry : doc.child("fixes").children("fx")) {
        const std::string wrong = gf_attributeText(entry, "wro");
        const std::string correct = gf_attributeText(entry, "cor");
        // lf_checkedModel returns the correct part without checking it again, so an invalid one
        // must not get into the table.
        if (!gf_isValidModel(correct)) {
            gf_log(fmt::format("wrong fix {}->{}, the latter is not a valid model", wrong, correct));
            continue;
        }
        // The first fix for a wrong name stays. The wrong part is not checked, as it is expected
        // to be no valid model.
        if (!g_modelFixes.emplace(wrong, correct).second)
            gf_log(fmt::format("wrong part of fix: \"{}\", already exists, skipped", wrong));
    }
}

void lf_readThirdParties(const pugi::xml_document& doc)
{
    // The reserve is no limit, and a file without this section is accepted, unlike the sections
    // read with lf_readSectionSet.
    g_thirdParties.reserve(200);
    for (const pugi::xml_node entry : doc.child("thirdpartiesP3D").children("thirdpartieP3D"))
        g_thirdParties.push_back({gf_attributeText(entry, "pub"), gf_splitComma(gf_attributeText(entry, "arpts"))});
}

std::string lf_decryptAirlineOrEmpty(const std::string& stored)
{
    // An empty code means that the entry names no airline, and it must not reach the unscrambling,
    // which would fail on it.
    return stored.empty() ? stored : gf_decryptAirline(stored);
}

void lf_readRegcodes(const pugi::xml_document& doc)
{
    g_dbaseRegcodes.clear();
    for (const pugi::xml_node entry : doc.child("dbase").children("db")) {
        std::string reg = gf_decryptRegcode(gf_attributeText(entry, "reg"));
        // Under "" the entry would answer every title's private prefix.
        if (reg.empty()) {
            gf_log("regcode entry without a registration, skipped");
            continue;
        }
        const std::string type = gf_attributeText(entry, "type");
        // The values follow the member order of DbaseRegcode. An entry without an airline is
        // stored all the same; the configuration reader then treats its registration as not found.
        DbaseRegcode value{{lf_decryptAirlineOrEmpty(gf_attributeText(entry, "airl")),
                            type.empty() ? type : gf_decryptModel(type)},
                           lf_decryptAirlineOrEmpty(gf_attributeText(entry, "opr")),
                           gf_attributeBool(entry, "cargo")};
        // The first entry of a registration wins and later ones are only logged.
        if (g_dbaseRegcodes.contains(reg)) {
            gf_log(fmt::format("regcode {} already exists", reg));
            continue;
        }
        g_dbaseRegcodes.emplace(std::move(reg), std::move(value));
    }
}

} // namespace

// Each table filled by the reader has to be emptied here. Most of the fill functions only add, so
// a table left out would mix the data of two loads.
void gf_clearDbase()
{
    for (auto* set : {&g_knownModels, &g_highPerfModels, &g_heavyModels, &g_largeModels, &g_buzjetModels,
                      &g_rotorcraftModels, &g_icaoAirlines, &g_simaddonAirports})
        set->clear();
    g_similarModels.clear();
    g_publishers.clear();
    g_halfWingspans.clear();
    g_maxHalfWingspan = 0.0;
    g_categoryHalfSpans = {};
    g_modelFixes.clear();
    g_thirdParties.clear();
    g_dbaseRegcodes.clear();
}

bool gf_readDbaseFile(const fs::path& path)
{
    // Done before the parsing, so a file that cannot be parsed leaves empty tables and not the
    // former ones.
    gf_clearDbase();
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(path.c_str());
    if (!parsed)
        throw vtl::UserErrorException(
            60, fmt::format("\"{}\" not read because of {}", path.string(), parsed.description()));

    lf_readModelSet(doc, "aircrafts", g_knownModels, "aircraft");
    lf_readModelSet(doc, "high_performance", g_highPerfModels, "hpf");
    lf_readModelSet(doc, "heavy", g_heavyModels, "hvy");
    lf_readModelSet(doc, "large", g_largeModels, "lar");
    lf_readModelSet(doc, "buzjet", g_buzjetModels, "bzj");
    lf_readModelSet(doc, "rotorcraft", g_rotorcraftModels, "rot");
    {
        // The set is dropped at the end of the block. The call still makes the load fail when the
        // section is missing or empty; the cargo operators below are handled alike.
        std::set<std::string> cargoTypes;
        lf_readModelSet(doc, "cargo_types", cargoTypes, "cargo_type");
    }
    lf_readSimilarModels(doc);
    lf_readAirlineSet(doc, "ICAO_airlines", g_icaoAirlines);
    {
        std::set<std::string> cargoOperators;
        lf_readAirlineSet(doc, "cargo_operators", cargoOperators);
    }
    lf_readPublishers(doc, path);
    lf_readWingspans(doc, path);
    lf_readFixes(doc);
    lf_readSectionSet(doc, "simaddonsP3D", g_simaddonAirports, "simaddonP3D", "arpts");
    lf_readThirdParties(doc);
    lf_readRegcodes(doc);

    std::error_code ec;
    // Reached only after all sections were read, so the file stays on disk when one of them
    // throws. A failed removal is an error even though the tables are complete by then.
    fs::remove(path, ec);
    if (ec) throw fs::filesystem_error("remove", path, ec);
    return true;
}

// Returns true or throws; false is never returned, because gf_readDbaseFile reports its failures
// by exceptions as well.
bool gf_readDbase()
{
    if (!gf_downloadDbase(g_dbaseTempPath))
        throw vtl::SysErrorException(23, "data base could not be read from on-line?");
    return gf_readDbaseFile(g_dbaseTempPath);
}
