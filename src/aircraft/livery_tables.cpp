// The livery tables (see livery_tables.h). Start-up thread only.
#include "aircraft/livery_tables.h"

#include "aircraft/dbase_queries.h"
#include "aircraft/liveries_file.h"
#include "aircraft/livery_data.h"
#include "aircraft/livery_matching.h"
#include "aircraft/regcode_merge.h"
#include "aircraft/similar_models.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "status/main_window.h"
#include "status/status_texts.h"
#include "status/window_layout.h"

#include <fmt/format.h>

#include <algorithm>
#include <tuple>

std::unordered_map<std::string, std::unordered_map<std::string, std::vector<LiveryTitle>>> g_airlineLiveries;
std::unordered_map<std::string, ModelLiveries> g_paxAirlineLiveries;
std::unordered_map<std::string, ModelLiveries> g_cargoAirlineLiveries;
ModelLiveries g_paxModelLiveries;
ModelLiveries g_cargoModelLiveries;
std::vector<std::string> g_lightLiveryModels;
std::vector<std::string> g_buzjetLiveryModels;
std::vector<std::string> g_rotorcraftLiveryModels;
bool g_liveriesProcessed = false;

namespace {

// Starting room for the scratch list of one type's liveries, not a limit: a longer list just
// grows.
constexpr std::size_t kTypeLiveriesRoom = 512;
constexpr std::size_t kModelTitlesRoom = 15000;
constexpr int kCodesPerLine = 20;

// Title -> the first stored title of that text in table order, so that the
// registration merge finds a title in one lookup.
std::unordered_map<std::string_view, std::string_view> s_titleIndex;

// Key and value view the same string inside g_airlineLiveries, so this runs only once that table
// is complete. Where several airlines hold the same title, try_emplace keeps the first one met and
// ignores the rest.
void lf_indexTitles()
{
    s_titleIndex.clear();
    for (const auto& [airline, types] : g_airlineLiveries) {
        for (const auto& [type, liveries] : types) {
            for (const LiveryTitle& livery : liveries) s_titleIndex.try_emplace(livery.title, livery.title);
        }
    }
}

// Zero takes the plural too: "0 models", "1 model", "2 models".
const char* lf_plural(std::size_t count) { return count == 1 ? "" : "s"; }

// std::unique drops only equal neighbours, so the sort has to come first.
void lf_sortUnique(std::vector<std::string>& codes)
{
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
}

// The option of a category that has one (0, 4, 5), with the words of its log line.
struct CategoryOption {
    CheckBoxParameter* option;
    const char* installed;
};
// Categories without an option yield nullopt; lf_reportCategory then logs their result and
// switches nothing.
std::optional<CategoryOption> lf_categoryOption(int category)
{
    switch (category) {
        case 0: return CategoryOption{&LIGHT_AIRCRAFT, "light aircraft"};
        case 4: return CategoryOption{&HIGH_PERF_AIRCRAFT, "High Perf aircraft"};
        case 5: return CategoryOption{&HELICOPTERS, "Helicopters"};
        default: return std::nullopt;
    }
}

// Entries (type code, title) of one table's types of the category; counts the types.
void lf_collectCategory(const ModelLiveries& table, int category, int& models,
                        std::vector<std::pair<std::string, std::string_view>>& entries)
{
    // The caller passes the same counter for the passenger and the cargo table, so a type found in
    // both adds 2 to `models`.
    for (const auto& [type, titles] : table) {
        if (gf_modelCategory(type) != category) continue;
        ++models;
        for (std::string_view title : titles) entries.emplace_back(type, title);
    }
}

} // namespace

// Groups the rows in one pass by watching for a change of type or airline. Rows of one airline,
// and within it of one type, must therefore be neighbours in g_liveries: try_emplace keeps the
// first group of a key and drops a later one. Example: rows AAA/A320, AAA/A320, AAA/B738, BBB/B738
// file two A320 liveries at the third row; the fourth files B738 and then AAA with both types.
void lf_buildAirlineLiveries()
{
    std::string currentType, currentAirline;
    std::vector<LiveryTitle> liveries;
    liveries.reserve(kTypeLiveriesRoom);
    std::unordered_map<std::string, std::vector<LiveryTitle>> types;
    auto closeType = [&] {
        if (liveries.empty()) return;
        // Copies into a vector of just the needed size, while the scratch list keeps its reserved
        // room for the next type.
        types.try_emplace(currentType, std::vector<LiveryTitle>(liveries.begin(), liveries.end()));
        liveries.clear();
    };
    for (const LiveryData& livery : g_liveries) {
        if (livery.type != currentType) {
            closeType();
            currentType = livery.type;
        }
        if (livery.airl != currentAirline) {
            // Needed when the new airline starts with the type the previous one ended with, as the
            // check above saw no change then. If the type changed as well, the list is already
            // empty and this does nothing.
            closeType();
            if (!types.empty()) {
                g_airlineLiveries.try_emplace(currentAirline, types);
                types.clear();
            }
            currentAirline = livery.airl;
        }
        LiveryTitle& added = liveries.emplace_back(LiveryTitle{livery.title, livery.cargo});
        added.title.shrink_to_fit();
    }
    // No change of key follows the last row, so the last type and airline are filed here.
    closeType();
    if (!types.empty()) g_airlineLiveries.try_emplace(currentAirline, std::move(types));
    // Views may be taken only now: until the groups are filed, the titles are copied from the
    // scratch lists into their final place.
    lf_indexTitles();
}

void lf_buildAirlineModelLiveries()
{
    for (const auto& [airline, types] : g_airlineLiveries) {
        ModelLiveries pax, cargo;
        for (const auto& [type, liveries] : types) {
            // The loop goes by reference because the stored views must point at the table's own
            // strings; a copied LiveryTitle would leave them dangling.
            for (const LiveryTitle& livery : liveries) (livery.cargo ? cargo : pax)[type].push_back(livery.title);
        }
        // An airline without cargo liveries gets no cargo entry, and likewise for passenger ones,
        // so an airline that is found has at least one title.
        if (!cargo.empty()) g_cargoAirlineLiveries.try_emplace(airline, std::move(cargo));
        if (!pax.empty()) g_paxAirlineLiveries.try_emplace(airline, std::move(pax));
    }
}

// Merges the liveries of all airlines per type: flat records are collected, sorted, then cut into
// groups wherever the type changes.
void lf_buildModelLiveries()
{
    struct Record {
        std::string_view type;
        std::string_view title;
        bool cargo;
    };
    std::vector<Record> records;
    for (const auto& [airline, types] : g_airlineLiveries) {
        for (const auto& [type, liveries] : types) {
            for (const LiveryTitle& livery : liveries) records.push_back({type, livery.title, livery.cargo});
        }
    }
    // By type, and within a type by title: the matching's first choice while
    // RANDOM is off does not depend on the hash maps' order.
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return std::tie(a.type, a.title) < std::tie(b.type, b.title);
    });
    std::string currentType;
    std::vector<std::string_view> cargo, pax;
    cargo.reserve(kModelTitlesRoom);
    pax.reserve(kModelTitlesRoom);
    // Files the finished type in both tables, skipping an empty list, so a key in either table
    // means at least one title. Clearing keeps the lists' room for the next type.
    auto closeType = [&] {
        for (auto [list, table] : {std::pair(&cargo, &g_cargoModelLiveries), std::pair(&pax, &g_paxModelLiveries)}) {
            if (list->empty()) continue;
            table->try_emplace(currentType, list->begin(), list->end());
            list->clear();
        }
    };
    for (const Record& record : records) {
        if (record.type != currentType) {
            closeType();
            currentType = record.type;
        }
        (record.cargo ? cargo : pax).push_back(record.title);
    }
    closeType();
}

// The codes come in hash order, so a caller that needs an order sorts them. nullopt means that the
// generic airline has no entry at all.
std::optional<std::vector<std::string>> lf_genericModels()
{
    const auto generic = g_airlineLiveries.find(g_genericAirlineCode);
    if (generic == g_airlineLiveries.end()) return std::nullopt;
    std::vector<std::string> codes;
    for (const auto& [type, liveries] : generic->second) codes.push_back(type);
    return codes;
}

void lf_reportGenericLiveries()
{
    std::optional<std::vector<std::string>> codes = lf_genericModels();
    if (!codes) {
        gf_log("No generic liveries");
        return;
    }
    lf_sortUnique(*codes);
    gf_log(fmt::format("{} model{} have a generic livery", codes->size(), lf_plural(codes->size())));
    // With all three flags false the codes are only logged and enter no category list.
    lf_logModelCodes(false, false, false, *codes);
}

// Logs the codes in lines of kCodesPerLine and appends each to the list of the first flag set, if
// any. With 45 codes the lines hold 20, 20 and 5; with 40 the counter ends at 0 and no empty third
// line follows. The lists keep the order of `codes`, so callers pass them sorted.
void lf_logModelCodes(bool light, bool buzjet, bool rotorcraft, const std::vector<std::string>& codes)
{
    std::string line = "  ";
    int n = 0;
    for (const std::string& code : codes) {
        if (light) g_lightLiveryModels.push_back(code);
        else if (buzjet) g_buzjetLiveryModels.push_back(code);
        else if (rotorcraft) g_rotorcraftLiveryModels.push_back(code);
        line += code + ",";
        if (++n == kCodesPerLine) {
            line.pop_back();
            gf_log(line);
            line = "  ";
            n = 0;
        }
    }
    if (n > 0) {
        line.pop_back();
        gf_log(line);
    }
}

void lf_logCategoryModels(bool light, bool buzjet, bool rotorcraft,
                          const std::vector<std::pair<std::string, std::string_view>>& pax,
                          const std::vector<std::pair<std::string, std::string_view>>& cargo)
{
    std::vector<std::string> codes;
    for (const auto* entries : {&pax, &cargo}) {
        // A type stands here once per title and may come from both tables; lf_sortUnique reduces
        // it to one code.
        for (const auto& [type, title] : *entries) codes.push_back(type);
    }
    lf_sortUnique(codes);
    lf_logModelCodes(light, buzjet, rotorcraft, codes);
}

// Reports one category and sets its option to match: without liveries it is switched off and
// disabled, with liveries it is enabled again.
void lf_reportCategory(int category)
{
    std::vector<std::pair<std::string, std::string_view>> pax, cargo;
    int models = 0;
    lf_collectCategory(g_paxModelLiveries, category, models, pax);
    lf_collectCategory(g_cargoModelLiveries, category, models, cargo);
    const std::string_view name = gf_categoryName(category);
    const std::optional<CategoryOption> option = lf_categoryOption(category);
    if (pax.empty() && cargo.empty()) {
        gf_log(fmt::format("Category {}: No livery found", name));
        if (!option) return;
        CheckBoxParameter& box = *option->option;
        // An option that is already off is not stored, saved or logged again, only disabled below.
        if (box.value) {
            box.store(false);
            box.save();
            box.showValue();
            gf_log(fmt::format("{} temporary switched off because you do not have {} installed", box.name,
                               option->installed));
        }
        box.enable(false);
        return;
    }
    const std::string cargoPart =
        cargo.empty() ? std::string() : fmt::format(" and {} cargo liverie{}", cargo.size(), cargo.size() > 1 ? "s" : "");
    gf_log(fmt::format("Category {}: {} pax liverie{}{}", name, pax.size(), lf_plural(pax.size()), cargoPart));
    // Categories 2, 3 and 4 set no flag: their types are logged but kept in no list.
    if (models > 0) lf_logCategoryModels(category == 0, category == 1, category == 5, pax, cargo);
    // Only enables the box; a value stored as off earlier is not set back here.
    if (option) option->option->enable(true);
}

// The order matters: lf_findLiveryTitle, handed to the registration steps, needs the index that
// lf_buildAirlineLiveries fills, and the category reports need both model tables.
void lf_buildLiveryTables()
{
    // Taken now because gf_processScannedLiveries empties g_liveries when it returns.
    g_mainWindow.liveryCount = static_cast<std::int64_t>(g_liveries.size());
    gf_repaint(kStatusBand);
    lf_buildAirlineLiveries();
    lf_buildAirlineModelLiveries();
    lf_collectInlineRegcodes(lf_findLiveryTitle);
    lf_processRegcodes(lf_findLiveryTitle);
    gf_indexSpecialLiveries();
    gf_log(fmt::format("{} registration codes", g_regcodeTitles.size()));
    lf_buildModelLiveries();
    gf_log(fmt::format("{} airlines, {} pax aircraft models and {} cargo aircraft models", g_airlineLiveries.size(),
                       g_paxModelLiveries.size(), g_cargoModelLiveries.size()));
    gf_buildSimilarModelTables();
    lf_reportGenericLiveries();
    for (int category = 0; category <= 5; ++category) lf_reportCategory(category);
    // Set last, so a step that throws leaves the flag false and the next call does not skip the
    // build.
    g_liveriesProcessed = true;
    gf_repaint(kStatusBand);
}

void gf_processScannedLiveries()
{
    // The destructor empties g_liveries on every way out: the skip, a throwing reader and the
    // normal end. The tables hold their own copies of the titles and do not need it any more.
    struct EmptyLiveries {
        ~EmptyLiveries() { g_liveries.clear(); }
    } emptied;
    if (g_liveriesProcessed) {
        gf_log("Processing scanned liveries skipped; already done in previous start-up");
        return;
    }
    lf_readLiveriesScanned();
    lf_buildLiveryTables();
}

void gf_clearLiveryTables()
{
    // lf_logModelCodes only appends, so without this a rebuild would list the types twice.
    g_lightLiveryModels.clear();
    g_buzjetLiveryModels.clear();
    g_rotorcraftLiveryModels.clear();
    g_specialLiveryTitles.clear();
    gf_indexSpecialLiveries();
    g_regcodeTitles.clear();
    g_paxModelLiveries.clear();
    g_cargoModelLiveries.clear();
    g_paxAirlineLiveries.clear();
    g_cargoAirlineLiveries.clear();
    g_airlineLiveries.clear();
    s_titleIndex.clear();
    // Lets the next gf_processScannedLiveries read and build again instead of skipping.
    g_liveriesProcessed = false;
}

// The view points at the stored string, not at the argument, so it stays valid after `title` is
// gone, until the tables are cleared. The comparison is exact, including case.
std::string_view lf_findLiveryTitle(const std::string& title)
{
    const auto it = s_titleIndex.find(title);
    return it == s_titleIndex.end() ? std::string_view() : it->second;
}

bool gf_airlineHasModel(const std::string& airline, const std::string& type)
{
    const auto it = g_airlineLiveries.find(airline);
    return it != g_airlineLiveries.end() && it->second.contains(type);
}

// Presence of the key is enough, as lf_buildModelLiveries files no type with an empty list.
bool gf_modelHasLivery(const std::string& type)
{
    return g_paxModelLiveries.contains(type) || g_cargoModelLiveries.contains(type);
}

std::vector<std::string> gf_liveryAirlineCodes()
{
    std::vector<std::string> codes;
    codes.reserve(g_airlineLiveries.size());
    // A shorter key is taken whole. Keys that share their first three characters, such as "ABC"
    // and "ABCD", both add "ABC", so the result can hold duplicates and is unsorted.
    for (const auto& [airline, types] : g_airlineLiveries) codes.push_back(airline.substr(0, 3));
    return codes;
}
