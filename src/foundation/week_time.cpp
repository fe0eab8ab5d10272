#include "foundation/week_time.h"

#include <fmt/format.h>

#include <chrono>
#include <stdexcept>

std::string gf_asctimeUtc(std::int64_t secondsSince1970) {
    using namespace std::chrono;
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (secondsSince1970 < 0 || secondsSince1970 > 32503680000LL)  // 1970 .. year 3000
        throw std::out_of_range("gf_asctimeUtc: time outside 1970..3000");
    const sys_seconds t{seconds{secondsSince1970}};
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    const weekday wd{day};
    return fmt::format("{} {} {:02} {:02}:{:02}:{:02} {}", kDays[wd.c_encoding()],
                       kMonths[static_cast<unsigned>(ymd.month()) - 1], static_cast<unsigned>(ymd.day()),
                       hms.hours().count(), hms.minutes().count(), hms.seconds().count(),
                       static_cast<int>(ymd.year()));
}
