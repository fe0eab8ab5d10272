// The learned uses of a stand by week time: ranges of half hours, a
// registration's use around a half hour, appending and extending uses, and the
// coupled callsign search.
#include "airports/airport_file.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

// Builds one use on `day` with a bit set for each half hour in `slots`. The bits decide what the
// range and nearness searches see, while `reg`, `cs` and `seq` decide which use can be found or
// updated. A negative slot turns into a huge index in the cast, so it cannot quietly set a bit.
StandOption lf_use(int day, const std::vector<int>& slots, std::string reg = "D-AIZZ", int seq = 1)
{
    StandOption o;
    o.airl = "DLH";
    o.type = "A320";
    o.reg = std::move(reg);
    o.cs = "DLH4";
    o.day = day;
    o.seq = seq;
    for (const int s : slots) o.hh.set(static_cast<std::size_t>(s));
    return o;
}

Stand lf_standWith(std::vector<StandOption> options)
{
    return Stand("A1", std::move(options), StandPlace{50.0, 8.5, 0.0}, 30.0, false, false, false);
}

TEST(StandOptionWeekTime, TestRange)
{
    // The range runs from `start` back over `offset` half hours, both ends included: start 25 with
    // offset 5 finds slot 20 but not 19, and start 3 does not find slot 4. `previousDay` tells how
    // far it reaches beyond slot 0: 3 - 5 = -2 gives 2, 5 - 5 = 0 gives -1, and 3 - 60 is held at
    // 46. A hit leaves it at -1 even when the range crosses midnight.
    struct Case {
        std::vector<int> slots;
        int start;
        int offset;
        bool found;
        int previousDay;
    };
    const std::vector<Case> cases = {
        {{}, 3, 5, false, 2},   {{}, 3, 60, false, 46}, {{}, 5, 5, false, -1}, {{1}, 3, 5, true, -1},
        {{4}, 3, 5, false, 2},  {{47}, 47, 0, true, -1}, {{20}, 25, 5, true, -1}, {{19}, 25, 5, false, -1},
    };
    for (const Case& c : cases) {
        const StandOption o = lf_use(2, c.slots);
        // No case expects 99, so a call that leaves the output unset fails the check below.
        int previousDay = 99;
        EXPECT_EQ(o.testRange(c.start, c.offset, previousDay), c.found) << c.start << "," << c.offset;
        EXPECT_EQ(previousDay, c.previousDay) << c.start << "," << c.offset;
    }
    LogCapture log;
    int previousDay = 0;
    // Slot 50 lies beyond the 48 of a day: testRange logs this and answers false, where
    // findRealUseNear and isFreeAt throw.
    EXPECT_FALSE(lf_use(2, {}).testRange(50, 1, previousDay));
    EXPECT_EQ(previousDay, -1);
    EXPECT_TRUE(log.contains("===> exception invalid bitset position in testRange, start: 50, offset: 1"));
}

TEST(StandOptionWeekTime, RealUseNearWrapsInsideTheDay)
{
    // The first match in list order wins, not the closest: for slot 0 the use at 47 (seq 1) comes
    // back before the one exactly at 0 (seq 2). From slot 12 the use at 10 is already too far
    // away.
    Stand stand = lf_standWith({lf_use(3, {47}), lf_use(3, {0}, "D-AIZZ", 2), lf_use(4, {10}, "D-AIZZ", 3)});
    EXPECT_EQ(stand.findRealUseNear({3, 0}, "D-AIZZ")->seq, 1) << "slot 47 is next to slot 0 of the same day";
    EXPECT_EQ(stand.findRealUseNear({3, 47}, "D-AIZZ")->seq, 1);
    EXPECT_EQ(stand.findRealUseNear({3, 1}, "D-AIZZ")->seq, 2);
    EXPECT_EQ(stand.findRealUseNear({4, 9}, "D-AIZZ")->seq, 3);
    EXPECT_EQ(stand.findRealUseNear({4, 12}, "D-AIZZ"), stand.options.end());
    EXPECT_EQ(stand.findRealUseNear({3, 0}, "D-ABCD"), stand.options.end());
    stand.options[0].real = 0;
    stand.options[1].seq = 0;
    EXPECT_EQ(stand.findRealUseNear({3, 0}, "D-AIZZ"), stand.options.end()) << "soft and dropped uses do not count";
    EXPECT_THROW(stand.findRealUseNear({3, 48}, "D-AIZZ"), std::out_of_range);
}

TEST(StandOptionWeekTime, FreeAndRealUse)
{
    Stand stand = lf_standWith({lf_use(1, {10, 11})});
    stand.options.push_back(lf_use(1, {20}, "", 2));
    stand.options.back().real = 0;
    EXPECT_FALSE(stand.isFreeAt({1, 11}));
    EXPECT_FALSE(stand.isFreeAt({1, 20})) << "a soft use takes the stand too";
    EXPECT_TRUE(stand.isFreeAt({2, 11}));
    EXPECT_TRUE(stand.isFreeAt({1, 12}));
    EXPECT_THROW(stand.isFreeAt({1, -1}), std::out_of_range);

    const AirlineModel model{"DLH", "A320"};
    const AirlineModel other{"AUA", "E195"};
    EXPECT_FALSE(stand.hasRealUse("", model)) << "no callsign, whatever the model";
    // Either a matching airline and type or a matching callsign is enough; XYZ1 with the other
    // model has neither.
    EXPECT_TRUE(stand.hasRealUse("XYZ1", model));
    EXPECT_TRUE(stand.hasRealUse("DLH4", other));
    EXPECT_FALSE(stand.hasRealUse("XYZ1", other));
    stand.options[0].cs2 = "DLH5";
    EXPECT_TRUE(stand.hasRealUse("DLH5", other));
}

TEST(StandOptionWeekTime, AddAndUpdate)
{
    LogCapture log;
    Stand stand = lf_standWith({lf_use(1, {3}, "D-AIZZ", 7), lf_use(1, {4}, "D-AIZZ", 0)});
    // A dropped use at the end stays; the new one follows the highest number.
    EXPECT_EQ(stand.addOption({"AUA", "E195"}, 1, {2, 20}, "AUA12_", "OE-LWA"), 8);
    ASSERT_EQ(stand.options.size(), 3u);
    // This reference points into the vector and can dangle once addOption grows it, so its checks
    // must stay ahead of the next addOption.
    const StandOption& added = stand.options.back();
    EXPECT_EQ(added.cs, "AUA12");
    EXPECT_EQ(added.airl, "AUA");
    EXPECT_EQ(added.day, 2);
    EXPECT_EQ(added.status, 0);
    EXPECT_EQ(added.hh, HalfHours().set(20));
    EXPECT_EQ(stand.addOption({"AUA", "E195"}, 0, {2, 21}, "", ""), 9);
    EXPECT_EQ(stand.options.back().real, 0);

    EXPECT_TRUE(stand.updateOption({5, 21}, 8, "AUA12_"));
    EXPECT_EQ(stand.options[2].hh, HalfHours().set(20).set(21)) << "the day is not compared";
    EXPECT_EQ(stand.options[2].cs2, "") << "the ghost of the arrival callsign changes nothing";
    // A callsign other than cs goes to cs2, and a later one replaces it.
    EXPECT_TRUE(stand.updateOption({2, 22}, 8, "AUA13"));
    EXPECT_EQ(stand.options[2].cs2, "AUA13");
    EXPECT_TRUE(stand.updateOption({2, 23}, 8, "AUA14"));
    EXPECT_EQ(stand.options[2].cs2, "AUA14");
    EXPECT_TRUE(stand.updateOption({2, 24}, 8, ""));
    EXPECT_FALSE(stand.updateOption({2, 24}, 0, "X")) << "a dropped use is no use";
    EXPECT_FALSE(stand.updateOption({2, 24}, 42, "X"));
    EXPECT_FALSE(stand.updateOption({2, 48}, 8, "X"));
    EXPECT_TRUE(log.contains("===> Update Option exception day=2 hh=48 invalid bitset position"));
    // updateOption answers false for slot 48, but addOption throws for it.
    EXPECT_THROW(stand.addOption({}, 1, {2, 48}, "", ""), std::out_of_range);
}

TEST(StandOptionWeekTime, CoupledCallsignAroundNow)
{
    struct Case {
        std::string name;
        std::uint32_t category;
        int useSlot;
        std::string callsign;
        std::string cs;  // "" when nothing is found
    };
    // With now at slot 20, the look-back is 10 half hours for category 2 (slot 10 is found, 9 is
    // not) and 14 for category 3 (6 is found, 5 is not). A trailing underscore is ignored, and a
    // match on cs2 still fills both callsigns.
    const std::vector<Case> cases = {
        {"10 half hours before", 2, 10, "DLH4", "DLH4"}, {"11 half hours before", 2, 9, "DLH4", ""},
        {"14 for a heavy", 3, 6, "DLH4", "DLH4"},        {"15 for a heavy", 3, 5, "DLH4", ""},
        {"by the departure callsign", 2, 20, "DLH5_", "DLH4"}, {"another callsign", 2, 20, "DLH9", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_stands.clear();
        g_stands.push_back(lf_standWith({lf_use(3, {c.useSlot})}));
        g_stands[0].options[0].cs2 = "DLH5";
        // Slot and cs would match, so only the day keeps this use out; DLH6 would show in ac.cs2
        // if it were taken.
        g_stands.push_back(lf_standWith({lf_use(4, {20})}));  // another day
        g_stands[1].options[0].cs2 = "DLH6";
        LiveAircraft ac;
        ac.airl = "DLH";
        ac.category = c.category;
        ac.callsign = c.callsign;
        lf_searchForCoupledCsAroundThisTime({3, 20}, ac);
        EXPECT_EQ(ac.cs, c.cs);
        EXPECT_EQ(ac.cs2, c.cs.empty() ? "" : "DLH5");
    }
    g_stands.clear();
}

} // namespace
