#pragma once
// The livery tables from a list of liveries in memory, built by the same steps
// the start-up runs after reading "LiveriesScanned.xml" (without the AIG
// download and the user's regcode files), and the matching's lists emptied.
// The category options keep their values (a category without liveries only
// has its check box disabled).
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "aircraft/livery_data.h"

struct LiveryTablesSetup {
    std::list<LiveryData> liveries = {};
    // Registrations bound to titles beyond the liveries' own atcid (as a
    // regcode file binds them); a title that is no livery's is left out.
    std::vector<std::pair<std::string, std::string>> regcodes = {};  // registration, title
    std::vector<std::string> specialTitles = {};
};

void gf_buildLiveryTablesForTest(const LiveryTablesSetup& setup);
// Liveries of one airline and type: (airline, type, title) with no atcid.
LiveryData gf_livery(const std::string& airline, const std::string& type, const std::string& title,
                     bool cargo = false, const std::string& atcid = "");
// Empties the livery tables, the similar types and every matching list
// (counts, cache, unmatched, refused titles, failures).
void gf_clearLiveryTablesForTest();
