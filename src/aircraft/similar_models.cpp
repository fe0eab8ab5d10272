// The similar-type tables (see similar_models.h).
#include "aircraft/similar_models.h"

#include "aircraft/dbase.h"
#include "aircraft/dbase_queries.h"
#include "aircraft/livery_tables.h"
#include "foundation/log.h"
#include "foundation/random.h"
#include "foundation/strings.h"

#include <fmt/format.h>

#include <algorithm>

// Works out from the data base's groups which types can stand in for one another, and answers
// queries from the result. gf_buildSimilarModelTables has to fill g_similarLiveryModels before it
// calls lf_addAirlineSimilarModels, which derives the table per airline from it. Both queries
// reorder the stored lists in place and hand out references to them, so callers share one list. A
// type without an entry may still get one random type of its category, held in
// g_pickedSimilarModel.
std::unordered_map<std::string, std::vector<std::string>> g_similarLiveryModels;
std::unordered_map<std::string, std::unordered_map<std::string, std::vector<std::string>>> g_airlineSimilarModels;
const std::vector<std::string> g_noSimilarModels;
std::vector<std::string> g_pickedSimilarModel;

void lf_addAirlineSimilarModels(const std::string& airline)
{
    std::unordered_map<std::string, std::vector<std::string>> types;
    // With A -> {B, C} and an airline that has liveries of C alone, A gets {C}. An airline with
    // liveries of A itself gets no entry for A.
    for (const auto& [type, similar] : g_similarLiveryModels) {
        if (gf_airlineHasModel(airline, type)) continue;
        std::vector<std::string> owned;
        for (const std::string& other : similar) {
            if (gf_airlineHasModel(airline, other)) owned.push_back(other);
        }
        if (!owned.empty()) types.emplace(type, std::move(owned));
    }
    if (!types.empty()) g_airlineSimilarModels.try_emplace(airline, std::move(types));
}

void gf_buildSimilarModelTables()
{
    // A rebuild after a rescan starts afresh: no type whose liveries are gone
    // is offered, and an airline's new similar types are.
    g_similarLiveryModels.clear();
    g_airlineSimilarModels.clear();
    std::vector<std::string> combinations;
    for (const std::vector<std::string>& group : g_similarModels) {
        for (std::size_t member = 0; member < group.size(); ++member) {
            // The type itself leads the text and later becomes the key. In a group A, B, C where
            // just C has liveries, this gives "A,C" and "B,C"; C stays without a comma and is
            // dropped.
            std::string text = group[member];
            for (std::size_t other = 0; other < group.size(); ++other) {
                if (other != member && gf_modelHasLivery(group[other])) text += "," + group[other];
            }
            if (text.find(',') != std::string::npos) combinations.push_back(std::move(text));
        }
    }
    // The order decides which list a type of several groups keeps, since try_emplace below takes
    // the first: of "A,B" and "A,C" the type A keeps B.
    std::sort(combinations.begin(), combinations.end());
    combinations.erase(std::unique(combinations.begin(), combinations.end()), combinations.end());
    for (const std::string& text : combinations) {
        std::vector<std::string> items = gf_splitComma(text);
        std::string key = std::move(items.front());
        items.erase(items.begin());
        g_similarLiveryModels.try_emplace(std::move(key), std::move(items));
    }
    for (const std::string& airline : gf_liveryAirlineCodes()) lf_addAirlineSimilarModels(airline);
    gf_log(fmt::format("{} similar model definitions", g_similarLiveryModels.size()));
}

const std::vector<std::string>& gf_similarModels(const std::string& type)
{
    if (const auto it = g_similarLiveryModels.find(type); it != g_similarLiveryModels.end()) {
        gf_shuffle(it->second);
        return it->second;
    }
    // A type the data base does not know has no category to borrow from.
    if (!gf_isValidModel(type)) return g_noSimilarModels;
    const std::vector<std::string>* models = nullptr;
    switch (gf_modelCategory(type)) {
        case 0: models = &g_lightLiveryModels; break;
        case 1: models = &g_buzjetLiveryModels; break;
        case 5: models = &g_rotorcraftLiveryModels; break;
        default: return g_noSimilarModels;
    }
    // Indexing an empty list below would be undefined behaviour, so the query ends here.
    if (models->empty()) return g_noSimilarModels;
    const std::string& picked = (*models)[gf_randomIndex(static_cast<std::int64_t>(models->size()))];
    if (picked.empty()) return g_noSimilarModels;
    // The copy in a global outlives the call, as the returned reference needs; the next pick
    // overwrites it.
    g_pickedSimilarModel.assign(1, picked);
    return g_pickedSimilarModel;
}

const std::vector<std::string>& gf_airlineSimilarModels(const AirlineModel& airlineModel)
{
    const auto airline = g_airlineSimilarModels.find(airlineModel.airl);
    if (airline == g_airlineSimilarModels.end()) return g_noSimilarModels;
    const auto type = airline->second.find(airlineModel.type);
    if (type == airline->second.end()) return g_noSimilarModels;
    gf_shuffle(type->second);
    return type->second;
}
