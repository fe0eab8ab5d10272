// Week time: the asctime text, slots, days, the distance and the feed clock.
#include "foundation/week_time.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// 2024-06-03 was a Monday.
constexpr std::int64_t kMonday20240603 = 1717372800;

TEST(WeekTime, AsctimeTextIsZeroPaddedAndUtc)
{
    // The day of the month is padded with a zero ("Jun 03"), where C's asctime pads it with a
    // space. 951782400 below falls on 29 February 2000, a leap day in a year divisible by 100 that
    // is also divisible by 400.
    EXPECT_EQ(gf_asctimeUtc(kMonday20240603 + 14 * 3600 + 5 * 60 + 9), "Mon Jun 03 14:05:09 2024");
    EXPECT_EQ(gf_asctimeUtc(0), "Thu Jan 01 00:00:00 1970");
    EXPECT_EQ(gf_asctimeUtc(951782400), "Tue Feb 29 00:00:00 2000");
    // The text has no line end: C's asctime would give 25 characters. The fixed width also keeps
    // the time at offset 11, which the feed clock test relies on.
    EXPECT_EQ(gf_asctimeUtc(kMonday20240603).size(), 24u);
    EXPECT_THROW(gf_asctimeUtc(-1), std::out_of_range);
    EXPECT_THROW(gf_asctimeUtc(40000000000LL), std::out_of_range);
}

TEST(WeekTime, SlotsOfTheHalfHours)
{
    struct Case {
        int h, m, s, slot;
    };
    // A slot is twice the hour, plus one from minute 30 on: 11:45 gives 2 * 11 + 1 = 23. Seconds
    // never round up, so 23:29:59 stays in slot 46.
    for (const Case c : {Case{0, 0, 0, 0}, Case{0, 29, 59, 0}, Case{0, 30, 0, 1}, Case{11, 45, 0, 23},
                         Case{23, 29, 59, 46}, Case{23, 59, 59, 47}}) {
        EXPECT_EQ(gf_halfHourSlotOf(kMonday20240603 + c.h * 3600 + c.m * 60 + c.s), c.slot) << c.h << ":" << c.m;
    }
}

TEST(WeekTime, WeekTimeOfATime)
{
    EXPECT_EQ(gf_weekTimeOf(kMonday20240603 + 30 * 60), (WeekTime{1, 1}));
    EXPECT_EQ(gf_weekTimeOf(kMonday20240603 - 1), (WeekTime{7, 47}));  // Sunday 23:59:59
    EXPECT_EQ(gf_weekTimeOf(kMonday20240603 + 5 * 86400 + 12 * 3600), (WeekTime{6, 24}));
    EXPECT_EQ((WeekTime{3, 17}).text(), "day=3 hh=17");
}

TEST(WeekTime, PackedFormHasTheDayLow)
{
    const WeekTime wt{5, 40};
    // The slot sits in the upper 32 bits, so {5, 40} packs to 40 * 2^32 + 5 = 171798691845. Packed
    // values compared as plain numbers therefore sort by slot first and by day second.
    EXPECT_EQ(wt.packed(), (std::uint64_t{40} << 32) | 5u);
    EXPECT_EQ(WeekTime::fromPacked(wt.packed()), wt);
}

TEST(WeekTime, DistanceInSlots)
{
    struct Case {
        WeekTime a, b;
        int distance;
    };
    // Sunday and Monday count as neighbours across the week's end: {7, 0} to {1, 47} is 48 + 47 =
    // 95 slots. Monday to Saturday is expected as the plain 5 * 48 = 240, although the way round
    // the 336 slots of a week would be 96.
    for (const Case& c : {Case{{1, 47}, {2, 0}, 1}, Case{{7, 47}, {1, 0}, 1}, Case{{1, 0}, {7, 0}, 48},
                          Case{{2, 10}, {2, 10}, 0}, Case{{1, 0}, {6, 0}, 5 * 48}, Case{{3, 5}, {3, 9}, 4},
                          Case{{7, 0}, {1, 47}, 95}}) {
        EXPECT_EQ(gf_weekTimeDistance(c.a, c.b), c.distance) << c.a.text() << " / " << c.b.text();
        EXPECT_EQ(gf_weekTimeDistance(c.b, c.a), c.distance) << c.b.text() << " / " << c.a.text();
    }
}

TEST(WeekTime, DayNamesAndAbbreviations)
{
    EXPECT_EQ(gf_dayName(1), "Monday");
    EXPECT_EQ(gf_dayName(7), "Sunday");
    EXPECT_EQ(gf_dayName(0), "wrong day");
    EXPECT_EQ(gf_dayName(8), "wrong day");
    LogCapture log;
    EXPECT_EQ(lf_decodeDay("Mon"), 1);
    EXPECT_EQ(lf_decodeDay("Sun"), 7);
    // Abbreviations are case-sensitive. An unknown one gives 0, which gf_dayName turns into "wrong
    // day", and is logged with the text that failed.
    EXPECT_EQ(lf_decodeDay("mon"), 0);
    EXPECT_TRUE(log.contains("lf_decodeDay ?  mon"));
}

TEST(WeekTime, ClockTextsHaveTheirForms)
{
    // These texts follow the current time, so just their form can be checked, for example "Jun 03,
    // 2024" for the date.
    EXPECT_TRUE(std::regex_match(gf_utcNowHms(), std::regex(R"(\d\d:\d\d:\d\d)")));
    EXPECT_TRUE(std::regex_match(gf_weekTimeHms(), std::regex(R"(\d\d:\d\d:\d\d)")));
    EXPECT_TRUE(std::regex_match(gf_dateText(), std::regex(R"([A-Z][a-z]{2} \d\d, \d{4})")));
    const WeekTime now = gf_weekTime();
    EXPECT_GE(now.day, 1);
    EXPECT_LE(now.day, 7);
    EXPECT_GE(now.slot, 0);
    EXPECT_LE(now.slot, 47);
}

// The stamp the installed clock function returns. Changing it moves the feed's time without
// installing the function again.
std::int64_t s_feedStamp = 0;
std::int64_t lf_feedStamp() { return s_feedStamp; }

TEST(WeekTime, ProfessionalFeedStampDrivesTheClockOnlyWhenPlausible)
{
    LogCapture log;
    gf_setWeekTimeFeedClock(&lf_feedStamp);
    const std::int64_t now = gf_systemSeconds();
    // A stamp near the system clock is taken as it stands.
    s_feedStamp = now - 3 * 3600 - 17;
    EXPECT_EQ(gf_weekTimeClock(), s_feedStamp);
    EXPECT_EQ(gf_weekTime(), gf_weekTimeOf(s_feedStamp));
    // Characters 11 to 18 of the asctime text are hh:mm:ss.
    EXPECT_EQ(gf_weekTimeHms(), gf_asctimeUtc(s_feedStamp).substr(11, 8));
    EXPECT_FALSE(log.contains("the system clock is used"));

    // No stamp yet, a stamp in milliseconds, one from last week or beyond the
    // calendar: the system clock, and nothing throws.
    for (const std::int64_t stamp : {std::int64_t{0}, now * 1000, now - 7 * 86400, now + 86400 + 60,
                                     std::int64_t{4000000000000}}) {
        s_feedStamp = stamp;
        // The system clock may tick during the call, so the result is held between a reading
        // before and one after instead of being compared with a single value.
        const std::int64_t before = gf_systemSeconds();
        std::int64_t clock = 0;
        EXPECT_NO_THROW(clock = gf_weekTimeClock()) << stamp;
        EXPECT_GE(clock, before) << stamp;
        EXPECT_LE(clock, gf_systemSeconds()) << stamp;
        EXPECT_NO_THROW(gf_weekTime()) << stamp;
        EXPECT_NO_THROW(gf_weekTimeHms()) << stamp;
    }
    // The feed clock is global: left installed, it would go on supplying the last stamp to later
    // tests in this program.
    gf_setWeekTimeFeedClock(nullptr);
    int refusals = 0;
    for (const std::string& line : log.lines()) {
        refusals += line.find("the system clock is used") != std::string::npos ? 1 : 0;
    }
    // Five stamps are each read through three calls, yet the message may appear just once, so a
    // bad feed does not flood the log.
    EXPECT_EQ(refusals, 1);
}

}  // namespace
