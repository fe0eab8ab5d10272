// The livery matching of live and static aircraft (see livery_matching.h).
#include "aircraft/livery_matching.h"

#include "aircraft/dbase_queries.h"
#include "aircraft/livery_data.h"
#include "aircraft/livery_tables.h"
#include "aircraft/regcode_merge.h"
#include "aircraft/similar_models.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/random.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <unordered_set>

std::array<int, 6> g_matchCounts{};
std::unordered_map<std::uint32_t, std::string_view> g_titleCache;
std::set<std::string> g_unmatched;
std::vector<std::string> g_uncreatableTitles;

namespace {

constexpr const char* kPrivateAirline = "PVT";
// Random tries before lf_pickLivery builds a filtered list.
constexpr int kSpecialDraws = 5;

// Views, not copies: the strings must outlive this index.
std::unordered_set<std::string_view> s_specialTitles;
bool s_listsReserved = false;

template <typename T>
void lf_reserve(std::vector<T>& list, std::size_t room)
{
    if (list.capacity() < room) list.reserve(room);
}

bool lf_usable(std::string_view title) { return !gf_isSpecialLivery(title) && !gf_isUncreatableTitle(title); }

const ModelLiveries* lf_airlineTable(const std::unordered_map<std::string, ModelLiveries>& table,
                                     const std::string& airline)
{
    const auto it = table.find(airline);
    return it == table.end() ? nullptr : &it->second;
}

// Leaves the title as it was when the airline has no table or the table lacks the type, so callers
// can chain attempts and test the title afterwards.
void lf_pickFrom(AircraftData& aircraft, const ModelLiveries* types, const std::string& type)
{
    if (!types) return;
    if (const auto it = types->find(type); it != types->end()) lf_pickLivery(aircraft, it->second);
}

// Steps 2 to 6 (the registration failed); the step found, 0 for none. A
// static aircraft also searches with an empty airline.
int lf_matchBeyondRegistration(AircraftData& aircraft, bool isStatic)
{
    // Depth 0 or 1 leaves only the registration step, which the callers run before this function.
    const int depth = MATCHING_DEPTH.value;
    if (depth < 2) return 0;
    const std::string& airline = aircraft.airl;
    const std::string& type = aircraft.type;
    const bool searchAirline = isStatic || !airline.empty();
    // A private aircraft tries the generic liveries before its own airline's, already at depth 2;
    // the step reported is still 4.
    if (airline == kPrivateAirline && lf_matchAirlineModel(aircraft, {g_genericAirlineCode, type})) return 4;
    // The registration's data-base entry: its airline counts when it has an operator.
    const std::optional<DbaseRegcode> entry = gf_findRegcode(aircraft.reg);
    const bool hasOperator = entry && !entry->opr.empty();
    const std::string regAirline = hasOperator ? entry->airlineModel.airl : std::string();
    if (searchAirline && lf_matchAirlineModel(aircraft, {airline, type})) return 2;
    // The airline flown for comes first; the data-base airline is tried only when that one has no
    // usable livery of the type.
    if (searchAirline && hasOperator && lf_matchAirlineModel(aircraft, {regAirline, type})) return 2;
    if (depth < 3) return 0;
    if (searchAirline) {
        // The order of the similar types is the order of preference: the first with a usable
        // livery ends the search, and later ones are not drawn from.
        for (const std::string& similar : gf_airlineSimilarModels({airline, type})) {
            if (lf_matchAirlineModel(aircraft, {airline, similar})) return 3;
        }
        // The similar types the registration's airline has liveries of.
        if (hasOperator) {
            for (const std::string& similar : gf_airlineSimilarModels({regAirline, type})) {
                if (lf_matchAirlineModel(aircraft, {regAirline, similar})) return 3;
            }
        }
    }
    // At depth 4 this step is open to every category; at depth 3 only the categories tested below
    // reach it.
    if (depth == 4 && lf_matchAirlineModel(aircraft, {g_genericAirlineCode, type})) return 4;
    // Other categories end here without a title rather than take the livery of an unrelated
    // airline.
    if (aircraft.category == 0 || aircraft.category == 1 || aircraft.category == 5) {
        // "PVT" is left out because its generic attempt was made at the top. After a failed
        // attempt at depth 4 this one fails again, as the candidates are the same.
        if (airline != kPrivateAirline && lf_matchAirlineModel(aircraft, {g_genericAirlineCode, type})) return 4;
        if (lf_matchModel(aircraft, type)) return 5;
        for (const std::string& similar : gf_similarModels(type)) {
            if (lf_matchModel(aircraft, similar)) return 6;
        }
    }
    return 0;
}

} // namespace

void gf_reserveMatchingLists()
{
    if (s_listsReserved) return;
    s_listsReserved = true;
    lf_reserve(g_specialLiveryTitles, 4096);
    lf_reserve(g_lightLiveryModels, 64);
    lf_reserve(g_buzjetLiveryModels, 128);
    lf_reserve(g_rotorcraftLiveryModels, 32);
}

void gf_indexSpecialLiveries()
{
    // The old views are dropped and the set is built anew. It has to follow each change of
    // g_specialLiveryTitles, or it would answer from strings that may be gone.
    s_specialTitles.clear();
    s_specialTitles.insert(g_specialLiveryTitles.begin(), g_specialLiveryTitles.end());
}

bool gf_isSpecialLivery(std::string_view title) { return s_specialTitles.contains(title); }

// A linear search over the refused titles, run for each title drawn; its cost grows with the
// number of refusals.
bool gf_isUncreatableTitle(std::string_view title)
{
    return std::find(g_uncreatableTitles.begin(), g_uncreatableTitles.end(), title) != g_uncreatableTitles.end();
}

// Sets the title to a random usable candidate, or to empty when none is usable; an empty candidate
// list leaves it untouched. The five quick draws avoid copying the list in the usual case. They
// may hit the same candidate twice, so five misses do not prove that nothing is usable.
void lf_pickLivery(AircraftData& aircraft, const std::vector<std::string_view>& candidates)
{
    if (candidates.empty()) return;
    const auto count = static_cast<std::int64_t>(candidates.size());
    for (int draw = 0; draw < kSpecialDraws; ++draw) {
        const std::string_view title = candidates[gf_randomIndex(count)];
        if (lf_usable(title)) {
            aircraft.title = title;
            return;
        }
    }
    // With two candidates of which one is special, five even draws miss the other in 1 of 32
    // cases. The filtered list then holds just that one, so a usable title is found whenever there
    // is one.
    std::vector<std::string_view> usable;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(usable), lf_usable);
    aircraft.title = usable.empty() ? std::string_view()
                                    : usable[gf_randomIndex(static_cast<std::int64_t>(usable.size()))];
}

// The passenger fallback belongs to the same step, so a cargo aircraft gets a passenger livery of
// this airline before a cargo livery from a later, more general step.
bool lf_matchAirlineModel(AircraftData& aircraft, const AirlineModel& airlineModel)
{
    const auto& table = aircraft.cargo ? g_cargoAirlineLiveries : g_paxAirlineLiveries;
    lf_pickFrom(aircraft, lf_airlineTable(table, airlineModel.airl), airlineModel.type);
    // A cargo aircraft takes a passenger livery of its airline and type when there is no cargo one.
    if (aircraft.title.empty() && aircraft.cargo)
        lf_pickFrom(aircraft, lf_airlineTable(g_paxAirlineLiveries, airlineModel.airl), airlineModel.type);
    return !aircraft.title.empty();
}

// Unlike lf_matchAirlineModel this has no passenger fallback: a cargo aircraft finds nothing here
// when the cargo table has no usable title of the type.
bool lf_matchModel(AircraftData& aircraft, const std::string& type)
{
    lf_pickFrom(aircraft, aircraft.cargo ? &g_cargoModelLiveries : &g_paxModelLiveries, type);
    return !aircraft.title.empty();
}

// Special liveries are accepted here, because a title bound to this very registration is wanted;
// only refused titles are skipped. A refused title under one spelling does not stop the search
// under the next.
bool lf_matchRegistration(AircraftData& aircraft)
{
    if (aircraft.reg.empty()) return false;
    for (const std::string& variant : gf_regcodeVariants(aircraft.reg)) {
        const auto it = g_regcodeTitles.find(variant);
        // A refused title is passed over: the other steps may still find one.
        if (it == g_regcodeTitles.end() || gf_isUncreatableTitle(it->second)) continue;
        aircraft.title = it->second;
        break;
    }
    return !aircraft.title.empty();
}

void gf_matchLivery(LiveAircraft& aircraft)
{
    // The step is 0 only when no title was set, so the return on an empty title also keeps step -
    // 1 from indexing below the array. A match in step 3 is counted in slot 2.
    const int step = lf_matchRegistration(aircraft) ? 1 : lf_matchBeyondRegistration(aircraft, false);
    if (aircraft.title.empty()) return;
    if (gf_isUncreatableTitle(aircraft.title)) {
        aircraft.title = {};
        return;
    }
    ++g_matchCounts[static_cast<std::size_t>(step - 1)];
    if (LOG.value) gf_log(fmt::format("          {} ={}= {}", aircraft.description(), step, aircraft.title));
    aircraft.fsltl = aircraft.title.find("FSLTL_") != std::string_view::npos;
}

bool ParkedAircraft::matchStaticLivery(bool onCargoStand, const std::string& standName)
{
    // An aircraft that already has a title keeps it, so calling this again does not draw a
    // different livery.
    if (!title.empty()) {
        if (LOG.value) gf_log(fmt::format("          {} =s= {}", description(), title));
        return true;
    }
    int step = 1;
    if (!lf_matchRegistration(*this)) {
        // The stand decides about cargo only once the registration has failed; a match by
        // registration leaves the flag alone. It is set before the search because it selects the
        // cargo or passenger tables.
        cargo = onCargoStand;
        step = lf_matchBeyondRegistration(*this, true);
    }
    if (title.empty()) {
        if (LOG.value) gf_log(fmt::format("{:8}: {} no livery match ...", standName, shortDescription()));
        return false;
    }
    if (gf_isUncreatableTitle(title)) {
        title = {};
        return false;
    }
    if (LOG.value) gf_log(fmt::format("          {} ={}= {}", description(), step, title));
    return true;
}
