// Texts, random numbers, folders and the worker throttle.
#include "foundation/exceptions.h"
#include "foundation/folder_files.h"
#include "foundation/options.h"
#include "foundation/random.h"
#include "foundation/strings.h"
#include "foundation/workers.h"

#include "support/temp_dir.h"
#include "support/wait_for.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <semaphore>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

TEST(Strings, Trim)
{
    // Only the ends are trimmed; the blank between a and b stays.
    EXPECT_EQ(gf_trim("\t a b\r\n"), "a b");
    EXPECT_EQ(gf_trim("   "), "");
    EXPECT_EQ(gf_trim(""), "");
    EXPECT_EQ(gf_trim("x"), "x");
}

TEST(Strings, Splits)
{
    struct Case {
        std::string text;
        std::vector<std::string> items;
    };
    // Items are trimmed, and a separator at the very end adds no item, while leading and inner
    // ones do. So ",," gives two empty items, not three, and "a, ,b," gives a, an empty item and
    // b. An empty text gives no items at all.
    for (const Case& c : {Case{"", {}}, Case{"a", {"a"}}, Case{",a", {"", "a"}}, Case{"a, ,b,", {"a", "", "b"}},
                          Case{" KLM , DLH ,", {"KLM", "DLH"}}, Case{",,", {"", ""}}}) {
        EXPECT_EQ(gf_splitComma(c.text), c.items) << c.text;
    }
    EXPECT_THAT(gf_splitSemicolon(";x"), ElementsAre("", "x"));
    EXPECT_THAT(gf_splitSemicolon("a ; b;"), ElementsAre("a", "b"));
    // The list is a sorted set: the second "b" is dropped.
    EXPECT_THAT(gf_splitCommaToSortedList("b, a, b"), ElementsAre("a", "b"));
    EXPECT_THAT(gf_splitCommaToSortedList(""), IsEmpty());
}

TEST(Strings, NormalizeCommaList)
{
    std::string list = " AB , CD,EF ";
    gf_normalizeCommaList(list);
    EXPECT_EQ(list, "AB,CD,EF");
    // Empty items survive normalizing, so the positions in the list do not shift.
    std::string clean = "AB,,CD";
    gf_normalizeCommaList(clean);
    EXPECT_EQ(clean, "AB,,CD");
    std::string blanks = " ";
    gf_normalizeCommaList(blanks);
    EXPECT_EQ(blanks, "");
}

TEST(Strings, SplitAtColon)
{
    struct Case {
        std::string text, before, afterIn, afterOut;
    };
    // The second argument is both input and output. Without a colon it is cleared, with one colon
    // it receives the rest, and with two it is left as it was: "ab:c:d" returns "ab" and keeps
    // "old".
    for (const Case& c : {Case{"abc", "abc", "old", ""}, Case{"ab:cd", "ab", "old", "cd"}, Case{"ab:", "ab", "old", ""},
                          Case{"ab:c:d", "ab", "old", "old"}, Case{"", "", "old", ""}, Case{":x", "", "old", "x"}}) {
        std::string after = c.afterIn;
        EXPECT_EQ(gf_splitAtColon(c.text, after), c.before) << c.text;
        EXPECT_EQ(after, c.afterOut) << c.text;
    }
}

TEST(Strings, PathElementText)
{
    EXPECT_EQ(gf_pathElementText("  <Path>C:\\AI\\Aircraft</Path>"), "C:\\AI\\Aircraft");
    EXPECT_EQ(gf_pathElementText("<Path></Path>"), "");
    // A start tag without any end tag gives nothing, but when the end tag stands before the start
    // tag, as in the next line, the text runs to the end of the line.
    EXPECT_EQ(gf_pathElementText("<Path>no end"), "");
    EXPECT_EQ(gf_pathElementText("</Path> x <Path>rest"), "rest");
    EXPECT_EQ(gf_pathElementText("nothing"), "");
}

TEST(Strings, Comparisons)
{
    EXPECT_TRUE(gf_upperEquals(".CFG", ".cfg"));
    EXPECT_TRUE(gf_upperEquals("AIRCRAFT", "AirCraft"));
    EXPECT_FALSE(gf_upperEquals("SIM", "sim2"));
    EXPECT_FALSE(gf_upperEquals("\xC3\x84", "\xC3\xA4"));  // only ASCII letters fold
    EXPECT_TRUE(gf_equalsWithStar("DLH4", "DLH4*"));
    // The second text must be the first plus exactly one star; no star or two stars do not match.
    EXPECT_FALSE(gf_equalsWithStar("DLH4", "DLH4"));
    EXPECT_FALSE(gf_equalsWithStar("DLH4", "DLH4**"));
    EXPECT_FALSE(gf_equalsWithStar("DLH4", "DLH5*"));
}

TEST(Strings, ContainsNoCaseTakesThePartAsPlainText)
{
    EXPECT_TRUE(gf_containsNoCase("Fly Away Simulation", "away"));
    EXPECT_TRUE(gf_containsNoCase("abc", ""));
    EXPECT_FALSE(gf_containsNoCase("abc", "abcd"));
    // As a regular expression this open bracket would be an error, "Just.Flight" would match "Just
    // Flight" and "a+" would match "aaa". The results here hold only for a plain search.
    EXPECT_TRUE(gf_containsNoCase("Just Flight (UK)", "flight (uk"));
    EXPECT_FALSE(gf_containsNoCase("Just Flight", "Just.Flight"));
    EXPECT_FALSE(gf_containsNoCase("aaa", "a+"));
    EXPECT_TRUE(gf_containsNoCase("line one\nline TWO", "two"));
}

TEST(Strings, NumberTexts)
{
    EXPECT_EQ(gf_floatText(3.0F), "3");
    EXPECT_EQ(gf_floatText(2.5F), "2.5");
    EXPECT_EQ(gf_floatText(-0.5F), "-0.5");
    EXPECT_EQ(gf_floatText(24.0F), "24");
    EXPECT_EQ(gf_floatText(std::numeric_limits<float>::infinity()), "INF");
    EXPECT_EQ(gf_floatText(std::nanf("")), "NAN");
    // Coordinates always carry six decimals, unlike the float texts above, which drop trailing
    // zeros.
    EXPECT_EQ(gf_latLonText({47.458333, -8.5}), "47.458333,-8.500000");
}

TEST(Random, OffMeansTheFirstChoice)
{
    // With RANDOM off, the index is 0 and the order stays as it is, so results can be repeated.
    // RANDOM is a global, and this test leaves it switched on.
    RANDOM.value = false;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(gf_randomIndex(10), 0u);
    }
    std::vector<std::string> v{"a", "b", "c", "d"};
    gf_shuffle(v);
    EXPECT_THAT(v, ElementsAre("a", "b", "c", "d"));
    RANDOM.value = true;
    EXPECT_EQ(gf_randomIndex(1), 0u);
    // A count of zero or less also gives 0, so a caller must check for an empty list before using
    // the index.
    EXPECT_EQ(gf_randomIndex(0), 0u);
    EXPECT_EQ(gf_randomIndex(-5), 0u);
    std::set<std::uint64_t> seen;
    // With 200 even draws from three values, the chance of missing one is practically nil, so the
    // size check below does not fail by bad luck.
    for (int i = 0; i < 200; ++i) {
        const auto k = gf_randomIndex(3);
        EXPECT_LT(k, 3u);
        seen.insert(k);
    }
    EXPECT_EQ(seen.size(), 3u);
    std::vector<std::string> w{"a", "b", "c", "d", "e"};
    gf_shuffle(w);
    // The shuffled order is unknown, so sorting first checks that no item was lost or doubled.
    std::sort(w.begin(), w.end());
    EXPECT_THAT(w, ElementsAre("a", "b", "c", "d", "e"));
}

TEST(Random, Variation)
{
    for (int i = 0; i < 20; ++i) {
        const double v = gf_randomVariation(100.0, 5.0);
        // The result is one of the two ends, never a value between them. Comparing doubles exactly
        // works because these whole numbers have exact representations. A spread of zero or less
        // returns the base value.
        EXPECT_TRUE(v == 95.0 || v == 105.0) << v;
        EXPECT_EQ(gf_randomVariation(100.0, 0.0), 100.0);
        EXPECT_EQ(gf_randomVariation(100.0, -3.0), 100.0);
    }
}

void touch(const fs::path& p) { std::ofstream(p) << "x"; }

TEST(Folders, CountAndRemove)
{
    TempDir dir;
    EXPECT_EQ(gf_countFilesInFolder(dir.path() / "missing"), 0);
    touch(dir.path() / "a.xml");
    touch(dir.path() / "b.xml");
    fs::create_directory(dir.path() / "sub");
    touch(dir.path() / "sub" / "c.xml");
    // Neither the sub-folder nor the file in it is counted.
    EXPECT_EQ(gf_countFilesInFolder(dir.path()), 2);

    EXPECT_TRUE(gf_removeIfExists(dir.path() / "a.xml"));
    EXPECT_FALSE(fs::exists(dir.path() / "a.xml"));
    // True means that the file is gone, so removing it a second time succeeds as well.
    EXPECT_TRUE(gf_removeIfExists(dir.path() / "a.xml"));

    // The files and an empty sub-folder go.
    TempDir flat;
    touch(flat.path() / "b.xml");
    fs::create_directory(flat.path() / "empty");
    gf_removeFilesInFolder(flat.path());
    EXPECT_TRUE(fs::is_empty(flat.path()));

    // A non-empty sub-folder stops the removal with code 5 (it is the only
    // entry left, so the order in which the folder lists them does not matter).
    fs::remove(dir.path() / "b.xml");
    try {
        gf_removeFilesInFolder(dir.path());
        FAIL() << "no exception";
    } catch (const vtl::UserErrorException& e) {
        // rfind with position 0 only tests how the message starts, so the text after the code
        // number may vary.
        EXPECT_EQ(std::string(e.what()).rfind("5: ", 0), 0u) << e.what();
    }
    EXPECT_TRUE(fs::exists(dir.path() / "sub" / "c.xml"));

    fs::remove(dir.path() / "sub" / "c.xml");
    gf_removeFilesInFolder(dir.path());
    EXPECT_TRUE(fs::is_empty(dir.path()));
    gf_removeFilesInFolder(dir.path() / "missing");  // nothing happens
}

// The tasks wait at a gate the test opens one at a time, only once two of
// them are inside: without the throttle the starter would let all twelve in.
TEST(Workers, ThrottleKeepsTheLimit)
{
    g_workerLimit = 2;
    g_runningWorkers = 0;
    constexpr int kTasks = 12;
    std::atomic<int> inside{0};
    std::atomic<int> maxInside{0};
    std::atomic<int> finished{0};
    std::counting_semaphore<kTasks> gate(0);
    std::vector<std::thread> tasks;
    std::thread starter([&] {
        for (int i = 0; i < kTasks; ++i) {
            gf_waitForWorkerSlot();
            tasks.emplace_back([&] {
                // Raises the recorded maximum without a lock. A failed exchange loads the current
                // value into prev, so the loop ends as soon as another task has stored an equal or
                // higher number.
                const int now = ++inside;
                int prev = maxInside.load();
                while (now > prev && !maxInside.compare_exchange_weak(prev, now)) {
                }
                gate.acquire();
                // Must come before gf_workerDone: once the slot is free the next task may enter,
                // and three could be counted inside although the limit held.
                --inside;
                ++finished;
                gf_workerDone();
            });
            // Only the starter adds to the count, and it does so before its next wait, so each
            // wait sees every task started so far.
            ++g_runningWorkers;
        }
    });
    for (int k = 0; k < kTasks; ++k) {
        // Two tasks are expected inside until the last round, where k is 11 and only one is left:
        // min(2, 12 - 11) is 1.
        ASSERT_TRUE(waitFor([&] { return inside.load() >= std::min(2, kTasks - k); })) << k;
        gate.release();
        // A task leaves the inside count before it raises finished, so the next round cannot
        // mistake the leaving task for a waiting one.
        ASSERT_TRUE(waitFor([&] { return finished.load() == k + 1; })) << k;
    }
    // The starter fills the tasks vector, so it has to end before the vector is walked.
    starter.join();
    for (auto& t : tasks) {
        t.join();
    }
    EXPECT_EQ(g_runningWorkers.load(), 0);
    // Exactly two shows both that the limit held and that both slots were used.
    EXPECT_EQ(maxInside.load(), 2);
    EXPECT_GE(gf_hardwareThreads(), 1);
}

}  // namespace
