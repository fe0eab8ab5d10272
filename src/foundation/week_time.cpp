/*
 * Turns clock readings into a weekday and a half-hour slot, and compares such pairs across the end
 * of the week. A reading comes from the system clock or, when its stamp is plausible, from the
 * feed; both can be supplied through function pointers. gf_asctimeUtc makes it a fixed-width UTC
 * text, and the other functions cut day, time and date out of that text by position, so its layout
 * must not change.
 */
#include "foundation/week_time.h"

#include <array>
#include <atomic>
#include <chrono>
#include <stdexcept>

#include <fmt/format.h>

#include "foundation/log.h"

namespace {

// Null means that no such clock is set. Readers load the pointer once into a local, so the pointer
// they test is the one they call, even if a setter runs in between.
std::atomic<std::int64_t (*)()> s_feedClock{nullptr};
std::atomic<std::int64_t (*)()> s_systemClock{nullptr};
// Set once a feed stamp far from the system clock was refused, so the log says it once.
std::atomic<bool> s_implausibleStampLogged{false};
// A feed stamp steers the week clock only when it is this close to the system clock.
constexpr std::int64_t kPlausibleFeedDrift = 86400;
// Half-hour slots of the week.
constexpr int kWeekSlots = 7 * kSlotsPerDay;

// Digits are not checked; callers pass the fixed hour and minute positions of gf_asctimeUtc's
// text.
int lf_twoDigits(const std::string& text, std::size_t pos)
{
    const std::string part = text.substr(pos, 2);  // out_of_range for a short text
    return (part[0] - '0') * 10 + (part[1] - '0');
}

}  // namespace

std::string WeekTime::text() const { return fmt::format("day={} hh={}", day, slot); }

// 0 gives "Thu Jan 01 00:00:00 1970". The text has 24 characters: weekday at 0, month at 4, day at
// 8, time at 11, year at 20.
std::string gf_asctimeUtc(std::int64_t secondsSince1970)
{
    using namespace std::chrono;
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The range also keeps the year at four digits, on which the fixed positions depend. Callers
    // that pass a time outside it get the exception.
    if (secondsSince1970 < 0 || secondsSince1970 > 32503680000LL) {  // 1970 .. year 3000
        throw std::out_of_range("gf_asctimeUtc: time outside 1970..3000");
    }
    const sys_seconds t{seconds{secondsSince1970}};
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    const weekday wd{day};
    // c_encoding() counts from Sunday = 0, which is why kDays starts with "Sun"; months count from
    // 1.
    return fmt::format("{} {} {:02} {:02}:{:02}:{:02} {}", kDays[wd.c_encoding()],
                       kMonths[static_cast<unsigned>(ymd.month()) - 1], static_cast<unsigned>(ymd.day()),
                       hms.hours().count(), hms.minutes().count(), hms.seconds().count(),
                       static_cast<int>(ymd.year()));
}

std::int64_t gf_systemSeconds()
{
    if (auto* clock = s_systemClock.load()) {
        return clock();
    }
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void gf_setSystemClock(std::int64_t (*clock)()) { s_systemClock = clock; }

void gf_setWeekTimeFeedClock(std::int64_t (*feedClock)()) { s_feedClock = feedClock; }

std::int64_t gf_weekTimeClock()
{
    const std::int64_t system = gf_systemSeconds();
    if (auto* feed = s_feedClock.load()) {
        // A stamp of 0 means that the feed has no time to offer; the system clock then serves
        // without a log entry.
        if (const std::int64_t stamp = feed(); stamp != 0) {
            // A stamp in milliseconds, or from another day, would file stand use
            // under the wrong slots (or leave the calendar): the system clock serves.
            if (stamp >= system - kPlausibleFeedDrift && stamp <= system + kPlausibleFeedDrift) {
                return stamp;
            }
            // exchange() sets the flag and returns its old value in one step, so only one of
            // several threads writes the message.
            if (!s_implausibleStampLogged.exchange(true)) {
                gf_log(fmt::format("Week time: the feed's time stamp {} is more than a day from the system clock;"
                                   " the system clock is used",
                                   stamp));
            }
        }
    }
    return system;
}

std::string gf_utcNowHms()
{
    // Reads the system clock directly; gf_weekTimeHms follows the feed when it is plausible, so
    // the two may differ by up to a day.
    const std::string t = gf_asctimeUtc(gf_systemSeconds());
    return t.substr(t.size() - 13, 8);
}

std::string gf_dateText()
{
    const std::string t = gf_asctimeUtc(gf_systemSeconds());
    // Joins "Jan 01" and "1970" to "Jan 01, 1970".
    return t.substr(4, 6) + ", " + t.substr(20, 4);
}

std::string gf_weekTimeHms()
{
    const std::string t = gf_asctimeUtc(gf_weekTimeClock());
    return t.substr(t.size() - 13, 8);
}

int gf_halfHourSlotOf(std::int64_t secondsSince1970)
{
    const std::string t = gf_asctimeUtc(secondsSince1970);
    const int hh = lf_twoDigits(t, 11);
    const int mm = lf_twoDigits(t, 14);
    // 14:45 gives 14 * 2 + 1 = 29; 00:29 gives 0.
    return (hh * 2 + (mm >= 30 ? 1 : 0)) % kSlotsPerDay;
}

int gf_halfHourSlot() { return gf_halfHourSlotOf(gf_weekTimeClock()); }

int lf_decodeDay(const std::string& abbreviation)
{
    static constexpr std::array<const char*, 7> kAbbreviations{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    for (std::size_t i = 0; i < kAbbreviations.size(); ++i) {
        if (abbreviation == kAbbreviations[i]) {
            return static_cast<int>(i) + 1;
        }
    }
    // An unknown abbreviation is logged and gives 0, outside the valid days 1 (Monday) to 7
    // (Sunday); gf_dayName answers "wrong day" for it.
    gf_log("lf_decodeDay ?  " + abbreviation);
    return 0;
}

WeekTime gf_weekTimeOf(std::int64_t secondsSince1970)
{
    // Day and slot from one reading of the clock, so a midnight crossing
    // cannot pair one day with the other day's slot.
    const std::string t = gf_asctimeUtc(secondsSince1970);
    return WeekTime{lf_decodeDay(t.substr(0, 3)), gf_halfHourSlotOf(secondsSince1970)};
}

WeekTime gf_weekTime() { return gf_weekTimeOf(gf_weekTimeClock()); }

std::string gf_dayName(int day)
{
    static const std::array<std::string, 7> kNames{"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                   "Friday", "Saturday", "Sunday"};
    if (day < 1 || day > 7) {
        return "wrong day";
    }
    return kNames[static_cast<std::size_t>(day - 1)];
}

int gf_weekTimeDistance(WeekTime a, WeekTime b)
{
    // Monday counts as later than Sunday, whatever the slots. All other pairs compare by day
    // number, then by slot.
    auto later = [](const WeekTime& x, const WeekTime& y) {  // x later than y?
        if (x.day == 1 && y.day == 7) {
            return true;
        }
        if (x.day == 7 && y.day == 1) {
            return false;
        }
        if (x.day != y.day) {
            return x.day > y.day;
        }
        return x.slot > y.slot;
    };
    const WeekTime& l = later(a, b) ? a : b;
    const WeekTime& e = later(a, b) ? b : a;
    int distance = (l.day - e.day) * kSlotsPerDay + l.slot - e.slot;
    // Sunday's last slot to Monday's first, at 48 slots a day: (1 - 7) * 48 + 0 - 47 = -335, plus
    // 336 gives 1. Only this pair of days wraps; Tuesday and Sunday at the same slot are 240
    // apart.
    if (l.day == 1 && e.day == 7) {
        distance += kWeekSlots;
    }
    return distance;
}

// Uses the same order as gf_weekTimeDistance, with Sunday before Monday. Equal times give false.
bool gf_weekTimeEarlier(WeekTime t, WeekTime T)
{
    if (T.day == 1 && t.day == 7) return true;
    if (T.day == 7 && t.day == 1) return false;
    return t.day < T.day || (t.day == T.day && t.slot < T.slot);
}

int gf_weekTimeAge(WeekTime t, WeekTime now)
{
    // The remainder takes the sign of the dividend in C++, so a negative one is lifted by a week.
    // A time one slot ahead of now therefore counts as almost a week old: -1 becomes 335 at 48
    // slots a day.
    const int age = ((now.day - t.day) * kSlotsPerDay + now.slot - t.slot) % kWeekSlots;
    return age < 0 ? age + kWeekSlots : age;
}
