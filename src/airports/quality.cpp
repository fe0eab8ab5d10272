// Quality factors, the fit setter and the offline-learning test (see quality.h).
#include "airports/quality.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "airports/airport_file.h"
#include "airports/airport_paths.h"
#include "foundation/folder_files.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/strings.h"
#include "update/downloads.h"

namespace {

// Weight of a stand by its radius: small stands count less.
double lf_standWeight(const Stand& stand)
{
    // The radius is kept in nautical miles, the bands below are in metres and include their upper
    // bound. The middle band weighs most: 7 m gives 0.3, 10 m gives 1.5, anything larger 1.0.
    const double metres = stand.radius * kMetersPerNauticalMile;
    if (metres <= 7.0) return static_cast<double>(0.3f);
    if (metres <= 10.0) return 1.5;
    return 1.0;
}

// The score of one stand's uses of one kind; 0 without such uses.
double lf_kindScore(const Stand& stand, int real)
{
    int n = 0;
    int bits = 0;
    std::set<int> days;
    for (const StandOption& o : stand.options) {
        if (o.seq == 0 || o.real != real) continue;
        ++n;
        // A day outside 1..7 earns no day points, but its use and its half hours still count.
        if (o.day >= 1 && o.day <= 7) days.insert(o.day);
        bits += static_cast<int>(o.hh.count());
    }
    if (n == 0) return 0.0;
    // Three uses on two days with 10 half-hour bits score 60 + 10000 + 200 + 20 = 10280. With all
    // caps reached the score is 4000 + 10000 + 700 + 1200 = 15900.
    return std::min(20 * n, 4000) + 10000 + 100 * static_cast<int>(days.size()) + 2 * std::min(bits, 600);
}

std::int32_t lf_factor(double sum, double weights)
{
    // Scales the average score to a percentage: 10280 gives 64, the highest score 15900 gives 99.
    // The weights must not be zero.
    return static_cast<std::int32_t>(std::clamp(std::round(sum / weights * 0.00625), 0.0, 100.0));
}

} // namespace

QualityFactors lf_QualityFactor()
{
    try {
        // Options with seq 0 count here but not in the score, so stands holding only those give
        // 0/0 instead of -1/-1.
        const bool anyUse =
            std::any_of(g_stands.begin(), g_stands.end(), [](const Stand& s) { return !s.options.empty(); });
        if (!anyUse) return {-1, -1};
        double weights = 0.0;
        double real = 0.0;
        double soft = 0.0;
        for (const Stand& stand : g_stands) {
            const double w = lf_standWeight(stand);
            // Stands without uses add their weight too and so pull the average down.
            weights += w;
            real += w * lf_kindScore(stand, 1);
            soft += w * lf_kindScore(stand, 0);
        }
        if (!(weights > 0.0)) return {0, 0};
        return {lf_factor(real, weights), lf_factor(soft, weights)};
    } catch (const std::exception& e) {
        gf_log(fmt::format("exception in lf_QualityFactor {}", e.what()));
        return {0, 0};
    }
}

void gf_setMaxFit(int halfHours)
{
    MAX_FIT.value = MAX_FIT.clamp(halfHours);
    // Fit 0 shows as 0.5 hours, 47 as 24.
    const float hours = static_cast<float>(MAX_FIT.value * 0.5 + 0.5);
    MAX_FIT_FL.value = hours;
    MAX_FIT_FL.setText(gf_floatText(hours));
    gf_logIndented(fmt::format("{:24}: {} (max number of half hours, is {} hrs decimal)", MAX_FIT.name, MAX_FIT.value,
                               gf_floatText(hours)));
}

bool gf_offlineLearningSuitable(const std::string& icao)
{
    // The code becomes part of a URL and a file name, so it is checked before either is built.
    if (gf_isSafeAirportCode(icao)) {
        const std::filesystem::path local = gf_xmlFileName(icao);
        const std::string url = gf_p3dDownloadUrl() + kArchiveStockPrefix + gf_xmlFileName(icao);
        pugi::xml_document doc;
        if (downloader(gf_curlEasyInit().get(), url, local, false) && doc.load_file(local.c_str())) {
            // The parsed document stays in memory, so the downloaded copy can go before the
            // parameters are read.
            std::filesystem::remove(local);
            const std::optional<int> qfReal = lf_readIntParameter(doc, "Qf_real");
            const std::optional<int> qfSoft = lf_readIntParameter(doc, "Qf_soft");
            // A factor of -1 means no learned data; one factor of 0 or more is enough.
            if ((qfReal && *qfReal >= 0) || (qfSoft && *qfSoft >= 0)) {
                // The weeks of RealTraffic it was learned from; a file that
                // keeps the count as a number under WEEK counts too (the
                // option WEEK, a check box, reads as no count).
                std::optional<int> weeks = lf_readIntParameter(doc, "RT_traffic_week");
                // WEEK is asked only when RT_traffic_week is absent: a present count of 3 is
                // final, even beside a WEEK of 20.
                if (!weeks) weeks = lf_readIntParameter(doc, "WEEK");
                return weeks && *weeks >= 16;
            }
            return false;
        }
        // Reached when the download or the parsing failed, so a file may or may not be there.
        gf_removeIfExists(local);
    }
    gf_logError(fmt::format("{} Not suitable for offline learning", icao));
    return false;
}
