#pragma once
// Week time and the UTC clock texts.
#include <cstdint>
#include <string>

// The asctime text "Www Mmm dd hh:mm:ss yyyy" (24 characters, no line end) of a
// time in seconds since 1970, in UTC.
std::string gf_asctimeUtc(std::int64_t secondsSince1970);
