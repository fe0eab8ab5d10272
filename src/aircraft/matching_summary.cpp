// Refused titles, the matching summary and the no-match list (see matching_summary.h).
#include "aircraft/matching_summary.h"

#include "aircraft/livery_matching.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "status/messages.h"

#include <fmt/format.h>

std::list<std::string> g_failedLiveries;

namespace {

constexpr std::size_t kRefusedLimit = 20;
constexpr const char* kSimulatorName = "P3D";
constexpr std::string_view kSummaryTitle = "live traffic livery matching summary";
constexpr std::int64_t kSummaryWidth = 100;

} // namespace

// Records one refusal in two places: the title goes to g_uncreatableTitles, whose length drives
// the limit, and the type and airline go to g_failedLiveries for the summary. Neither step looks
// for duplicates, so a title refused twice counts twice toward the limit.
void gf_liveryNotCreated(const AircraftData& aircraft)
{
    gf_showMessage(fmt::format("{} \"{}\" could not be created by your Sim!", aircraft.callsign, aircraft.title), true);
    g_uncreatableTitles.emplace_back(aircraft.title);
    g_failedLiveries.push_front(aircraft.type + " " + aircraft.airl);
    // With 19 titles held the call returns; the 20th entry logs the reason and throws. Nothing is
    // removed here, so while the list stays that long a further refusal throws again.
    if (g_uncreatableTitles.size() < kRefusedLimit) return;
    const std::string reason =
        fmt::format("there are too many liveries that could not be created by {}!", kSimulatorName);
    gf_log(fmt::format("\n{}Error 81, {}\n", "===> ", reason));
    throw vtl::UserErrorException(81, fmt::format("{}, see Log.txt", reason));
}

std::vector<std::string> gf_failedLiveryLines()
{
    // unique() drops only neighbouring repeats, so the sort must come first: "B738 KLM", "A320
    // BAW", "B738 KLM" ends as two lines. The global list itself loses its newest-first order.
    g_failedLiveries.sort();
    g_failedLiveries.unique();
    std::vector<std::string> lines;
    lines.reserve(g_failedLiveries.size());
    for (const std::string& failure : g_failedLiveries) lines.push_back("  " + failure);
    return lines;
}

void gf_logMatchingSummary()
{
    const std::vector<std::string> failures = gf_failedLiveryLines();
    const auto titleWidth = static_cast<std::int64_t>(kSummaryTitle.size());
    std::vector<std::string> lines;
    lines.push_back(gf_bannerLine(kSummaryWidth - titleWidth, 0, true, false, std::string(kSummaryTitle)));
    lines.emplace_back("Matches at step: ");
    // Steps are shown from 1 while the counts are indexed from 0, so step 1 prints
    // g_matchCounts[0].
    for (std::size_t step = 1; step <= g_matchCounts.size(); ++step)
        lines.push_back(fmt::format("  {}: {}", step, g_matchCounts[step - 1]));
    if (!failures.empty()) {
        lines.push_back(fmt::format("\nCould not be created by {}:", kSimulatorName));
        lines.insert(lines.end(), failures.begin(), failures.end());
    }
    lines.push_back(gf_bannerLine(kSummaryWidth - titleWidth, titleWidth, false, true, ""));
    for (const std::string& line : lines) gf_log(line);
}

void gf_logNoMatchList()
{
    if (g_unmatched.empty() || !LOG.value) return;
    gf_log("\nNo match found for: ");
    for (const std::string& key : g_unmatched) gf_log(key);
    gf_log("");
}
