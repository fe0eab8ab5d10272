/*
 * Supplies random picks, shuffles and variations from one generator per thread, which therefore
 * needs no lock.
 */
#include "foundation/random.h"

#include <algorithm>

#include "foundation/options.h"

std::mt19937& gf_randomEngine()
{
    thread_local std::mt19937 engine{std::random_device{}()};
    return engine;
}

std::uint64_t gf_randomIndex(std::int64_t n)
{
    // The n < 2 test also keeps zero away from the modulo and negatives from the unsigned cast.
    if (!RANDOM.value || n < 2) {
        return 0;
    }
    return static_cast<std::uint64_t>(gf_randomEngine()()) % static_cast<std::uint64_t>(n);
}

void gf_shuffle(std::vector<std::string>& texts)
{
    if (RANDOM.value && texts.size() >= 2) {
        std::shuffle(texts.begin(), texts.end(), gf_randomEngine());
    }
}

double gf_randomVariation(double value, double percent)
{
    const double sign = (gf_randomEngine()() % 2 == 1) ? -1.0 : 1.0;
    // With value 200 and percent 10 the result is 180 or 220.
    return value + sign * (percent > 0 ? value * percent / 100.0 : 0.0);
}
