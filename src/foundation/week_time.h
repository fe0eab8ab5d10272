#pragma once
// Week time (weekday and half-hour slot of the UTC day) and the UTC clock texts.
#include <cstdint>
#include <string>

// Half-hour slots of a day.
inline constexpr int kSlotsPerDay = 48;

// A weekday 1..7 (Monday first) and a half-hour slot 0..47 of the UTC day.
// Passed and stored as one 64-bit value: day in the low, slot in the high 32 bits.
struct WeekTime {
    std::int32_t day = 0;
    std::int32_t slot = 0;

    std::uint64_t packed() const
    {
        return static_cast<std::uint32_t>(day) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(slot)) << 32);
    }
    static WeekTime fromPacked(std::uint64_t v)
    {
        return WeekTime{static_cast<std::int32_t>(static_cast<std::uint32_t>(v)),
                        static_cast<std::int32_t>(static_cast<std::uint32_t>(v >> 32))};
    }
    // "day={} hh={}".
    std::string text() const;
    friend bool operator==(const WeekTime&, const WeekTime&) = default;
};

// The asctime text "Www Mmm dd hh:mm:ss yyyy" (24 characters, zero-padded day,
// no line end) of a time in seconds since 1970, in UTC. Throws
// std::out_of_range for a time before 1970 or after the year 3000.
std::string gf_asctimeUtc(std::int64_t secondsSince1970);

// The system clock now, in whole seconds since 1970.
std::int64_t gf_systemSeconds();
// Replaces the system clock (nullptr: the real one again); for tests that run
// at a fixed date.
void gf_setSystemClock(std::int64_t (*clock)());
// The week-time clock: the professional feed's latest time stamp when there is
// one within a day of the system clock, otherwise the system clock (a stamp
// further off is logged the first time it is refused).
std::int64_t gf_weekTimeClock();
// The feed's clock for the week time: returns the latest traffic time stamp in
// whole seconds while a professional feed is connected, else 0. Set by the
// traffic link; until set (or when it returns 0) the system clock is used.
void gf_setWeekTimeFeedClock(std::int64_t (*feedClock)());

// "hh:mm:ss" of the system clock (UTC).
std::string gf_utcNowHms();
// "Mmm dd, yyyy" of today (UTC), for example "Jun 03, 2024".
std::string gf_dateText();
// "hh:mm:ss" of the week-time clock.
std::string gf_weekTimeHms();
// The half-hour slot 0..47 of the week-time clock.
int gf_halfHourSlot();
// The half-hour slot of a time in seconds since 1970.
int gf_halfHourSlotOf(std::int64_t secondsSince1970);
// "Mon".."Sun" -> 1..7; anything else logs "lf_decodeDay ?  TEXT" and gives 0.
int lf_decodeDay(const std::string& abbreviation);
// The week time of the week-time clock (read once).
WeekTime gf_weekTime();
// The week time of a time in seconds since 1970.
WeekTime gf_weekTimeOf(std::int64_t secondsSince1970);
// "Monday".."Sunday", or "wrong day".
std::string gf_dayName(int day);
// Distance in half-hour slots; Sunday to Monday is seen across the week end.
int gf_weekTimeDistance(WeekTime a, WeekTime b);
// t lies before T (pairwise; the Sunday-to-Monday turn of the week only).
bool gf_weekTimeEarlier(WeekTime t, WeekTime T);
// Half hours from t to now, round the week: 0..335.
int gf_weekTimeAge(WeekTime t, WeekTime now);
