#pragma once
// The registration tables of the matching: the registrations of the scanned
// liveries (in-line), then the AIG regcodes, then the user's regcode files,
// later sources overriding earlier ones; the special liveries; and the titles
// the scan must not use. Start-up thread only.
#include <filesystem>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "aircraft/livery_data.h"
#include "aircraft/regcodes.h"

// Registration -> the title of a scanned livery (a view into the livery tables).
extern std::unordered_map<std::string, std::string_view> g_regcodeTitles;
extern std::vector<std::string_view> g_specialLiveryTitles;
// The lines of "OfflineRegcodes.txt".
extern std::vector<std::string> g_regcodeReportLines;
// Titles the scan skips; filled at the start of a scan, emptied after its reports.
extern std::vector<std::string> g_dontUseTitles;

extern const std::filesystem::path g_inlineRegcodesPath;   // output/errors/InlineRegcodes.txt
extern const std::filesystem::path g_offlineRegcodesPath;  // output/info/OfflineRegcodes.txt

// The title held by the livery tables equal to `title`, or an empty view.
using LiveryTitleLookup = std::function<std::string_view(const std::string& title)>;

void lf_addInlineRegcode(const LiveryData& livery, const LiveryTitleLookup& find, std::list<std::string>& clashes);
// The atcid of every livery of g_liveries into g_regcodeTitles; clashes go to "InlineRegcodes.txt".
void lf_collectInlineRegcodes(const LiveryTitleLookup& find);
// AIG regcodes (downloaded) and the user's files over the table; "OfflineRegcodes.txt".
void lf_processRegcodes(const LiveryTitleLookup& find);
void lf_mergeAigRegcodes(const std::filesystem::path& path, const LiveryTitleLookup& find);
void lf_mergeMyRegcodes(const LiveryTitleLookup& find);
void lf_mergeRegcodes(std::list<RegcodeEntry> entries, const LiveryTitleLookup& find);
void lf_mergeOneRegcode(const std::string& registration, std::string_view title, int& added, int& replaced);

void lf_readAigDontUseTitles(const std::filesystem::path& path);
void lf_readMyDontUseTitles();
// Downloads the AIG regcodes and collects the don't-use titles of both sources.
void gf_collectDontUseTitles();
