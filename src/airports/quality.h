#pragma once
// How much learned stand use the park airport's data holds (the quality
// factors, one for real and one for soft uses, 0..100), the setter of the
// stand-search fit MAX_FIT, and whether an archived airport file is good
// enough for offline learning.
//
// Threads: the factors and the fit on the main loop; the suitability test on
// the scan's thread (it downloads).
#include <cstdint>
#include <string>

// The two quality factors; -1 in both: no learned data. Passed packed in one
// 64-bit value, real in the low and soft in the high 32 bits.
struct QualityFactors {
    std::int32_t real = -1;
    std::int32_t soft = -1;

    std::uint64_t packed() const
    {
        return static_cast<std::uint32_t>(real) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(soft)) << 32);
    }
    static QualityFactors fromPacked(std::uint64_t v)
    {
        return {static_cast<std::int32_t>(static_cast<std::uint32_t>(v)),
                static_cast<std::int32_t>(static_cast<std::uint32_t>(v >> 32))};
    }
    friend bool operator==(const QualityFactors&, const QualityFactors&) = default;
};

// The factors over g_stands: -1/-1 when no stand has any use; otherwise the
// weighted average score of the stands, 0..100. Never throws (0/0 then).
QualityFactors lf_QualityFactor();

// MAX_FIT := the half hours clamped to 0..47; MAX_FIT_FL and its box show
// them in hours (MAX_FIT * 0.5 + 0.5); one log line.
void gf_setMaxFit(int halfHours);

// The archived stock file of icao carries a quality factor of 0 or more and
// was learned over at least 16 weeks of RealTraffic (RT_traffic_week, or a
// count kept under WEEK). A file that cannot be fetched or read logs
// "ICAO Not suitable for offline learning".
bool gf_offlineLearningSuitable(const std::string& icao);
