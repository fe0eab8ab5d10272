#pragma once
// Random choices behind the option RANDOM: one Mersenne Twister per thread,
// seeded from std::random_device on the thread's first use.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

std::mt19937& gf_randomEngine();

// 0 when RANDOM is off or n < 2; otherwise the next output modulo n.
std::uint64_t gf_randomIndex(std::int64_t n);
// A uniform permutation when RANDOM is on and there are two texts or more.
void gf_shuffle(std::vector<std::string>& texts);
// value -/+ value * percent / 100 (sign by the parity of the next output);
// the value itself when percent <= 0. Independent of RANDOM.
double gf_randomVariation(double value, double percent);
