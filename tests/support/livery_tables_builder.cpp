/*
 * Fills the global livery tables from a setup in memory. The order of the steps matters: the
 * sorted liveries feed the airline tables, registrations and special titles are then resolved
 * through lf_findLiveryTitle, and the model and similar tables follow. The input list and the
 * report lines are emptied at the end.
 */
#include "support/livery_tables_builder.h"

#include "aircraft/livery_matching.h"
#include "aircraft/livery_tables.h"
#include "aircraft/matching_summary.h"
#include "aircraft/regcode_merge.h"
#include "aircraft/similar_models.h"
#include "foundation/options.h"

void gf_clearLiveryTablesForTest()
{
    gf_clearLiveryTables();
    g_similarLiveryModels.clear();
    g_airlineSimilarModels.clear();
    g_pickedSimilarModel.clear();
    g_regcodeReportLines.clear();
    g_matchCounts = {};
    g_titleCache.clear();
    g_unmatched.clear();
    g_uncreatableTitles.clear();
    g_failedLiveries.clear();
    g_liveries.clear();
}

LiveryData gf_livery(const std::string& airline, const std::string& type, const std::string& title, bool cargo,
                     const std::string& atcid)
{
    return LiveryData(airline, type, title, atcid, 0, cargo);
}

void gf_buildLiveryTablesForTest(const LiveryTablesSetup& setup)
{
    // Emptying first keeps entries of an earlier build out of this one.
    gf_clearLiveryTablesForTest();
    g_liveries = setup.liveries;
    g_liveries.sort(lf_liveryLess);
    lf_buildAirlineLiveries();
    lf_buildAirlineModelLiveries();
    lf_collectInlineRegcodes(lf_findLiveryTitle);
    // The merge call needs these two counters; their totals are not used here.
    int added = 0, replaced = 0;
    for (const auto& [registration, title] : setup.regcodes) {
        if (const std::string_view stored = lf_findLiveryTitle(title); !stored.empty())
            lf_mergeOneRegcode(registration, stored, added, replaced);
    }
    for (const std::string& title : setup.specialTitles) {
        if (const std::string_view stored = lf_findLiveryTitle(title); !stored.empty())
            g_specialLiveryTitles.push_back(stored);
    }
    gf_indexSpecialLiveries();
    lf_buildModelLiveries();
    gf_buildSimilarModelTables();
    // The category report switches an option off only when it is on.
    const bool light = LIGHT_AIRCRAFT.value, highPerf = HIGH_PERF_AIRCRAFT.value, helicopters = HELICOPTERS.value;
    // With all three options off, the reports of categories 0 to 5 find nothing to switch off, and
    // the saved values are put back after the loop.
    LIGHT_AIRCRAFT.value = HIGH_PERF_AIRCRAFT.value = HELICOPTERS.value = false;
    for (int category = 0; category <= 5; ++category) lf_reportCategory(category);
    LIGHT_AIRCRAFT.value = light;
    HIGH_PERF_AIRCRAFT.value = highPerf;
    HELICOPTERS.value = helicopters;
    g_liveriesProcessed = true;
    g_liveries.clear();
    g_regcodeReportLines.clear();
}
