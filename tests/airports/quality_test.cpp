// Quality factors over the stands in memory, and the fit setter.
#include "airports/airport_file.h"
#include "airports/quality.h"

#include "foundation/options.h"

#include "support/http_server.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace {

// The day is taken as given, so a test can also pass one outside 1..7. A seq of 0 marks a use that
// is not counted, which is why the default is 1.
StandOption lf_use(int real, int day, std::initializer_list<int> slots, int seq = 1)
{
    StandOption o;
    o.real = real;
    o.day = day;
    o.seq = seq;
    for (const int s : slots) o.hh.set(static_cast<std::size_t>(s));
    return o;
}

// n stands of the radius; the first `used` of them with the options.
void lf_stands(int n, double radiusM, int used, const std::vector<StandOption>& options)
{
    g_stands.clear();
    for (int i = 0; i < n; ++i)
        g_stands.emplace_back("S" + std::to_string(i), i < used ? options : std::vector<StandOption>{}, StandPlace{},
                              radiusM, false, false, false);
}

TEST(QualityFactor, WeightedAverageOfTheStands)
{
    struct Case {
        std::string name;
        std::function<void()> stands;
        QualityFactors expected;
    };
    // The cases fill the global stands, so they are functions, run one by one right before the
    // factor is computed. Ten equal stands with one use each score 63; with the use on one of them
    // the average is 63 / 10, which gives 6. The 5 m stand weighs less than a 20 m one, hence 2.
    // No use at all gives -1, while uses that do not count give 0.
    const std::vector<Case> cases = {
        {"no stands", [] { g_stands.clear(); }, {-1, -1}},
        {"stands without uses", [] { lf_stands(3, 20.0, 0, {}); }, {-1, -1}},
        {"one used of ten", [] { lf_stands(10, 20.0, 1, {lf_use(1, 3, {10})}); }, {6, 0}},
        {"all ten used alike", [] { lf_stands(10, 20.0, 10, {lf_use(1, 3, {10})}); }, {63, 0}},
        {"a small used stand among nine",
         [] {
             lf_stands(9, 20.0, 0, {});
             g_stands.emplace_back("small", std::vector<StandOption>{lf_use(1, 3, {10})}, StandPlace{}, 5.0, false,
                                   false, false);
         },
         {2, 0}},
        {"soft uses count apart", [] { lf_stands(10, 20.0, 10, {lf_use(0, 3, {10})}); }, {0, 63}},
        {"dropped uses are not counted, but there are uses",
         [] { lf_stands(4, 20.0, 4, {lf_use(1, 3, {10}, 0)}); },
         {0, 0}},
        {"the most a stand can score",
         [] {
             std::vector<StandOption> many;
             // The days run through 1 to 7 and seq starts at 1, so none of the 300 uses is
             // dropped; the score stops at 99.
             for (int i = 0; i < 300; ++i) many.push_back(lf_use(1, i % 7 + 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, i + 1));
             lf_stands(1, 20.0, 1, many);
         },
         {99, 0}},
        {"days outside 1..7 are no days", [] { lf_stands(1, 8.0, 1, {lf_use(1, 0, {}), lf_use(1, 9, {}, 2)}); }, {63, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.stands();
        EXPECT_EQ(lf_QualityFactor(), c.expected);
    }
    g_stands.clear();
}

TEST(QualityFactor, PackedHalves)
{
    const QualityFactors qf{63, -1};
    // The real half lies in the low 32 bits and the soft half in the high ones. The -1 must keep
    // to its own half: 0xffffffff above, 63 untouched below.
    EXPECT_EQ(qf.packed() & 0xffffffffu, 63u);
    EXPECT_EQ(qf.packed() >> 32, 0xffffffffu);
    EXPECT_EQ(QualityFactors::fromPacked(qf.packed()), qf);
}

TEST(MaxFit, ClampedAndShownInHours)
{
    LogCapture log;
    const int before = MAX_FIT.value;
    struct Case {
        int in;
        int stored;
        float hours;
        std::string shown;
    };
    // The value is held within 0..47, and the hours are half the stored value plus half an hour:
    // 60 is stored as 47, giving 24, and 4 gives 2.5.
    for (const Case& c : std::vector<Case>{{60, 47, 24.0f, "24"}, {4, 4, 2.5f, "2.5"}, {-3, 0, 0.5f, "0.5"}}) {
        gf_setMaxFit(c.in);
        EXPECT_EQ(MAX_FIT.value, c.stored);
        EXPECT_EQ(MAX_FIT_FL.value, c.hours);
        EXPECT_TRUE(log.contains(fmt::format("MAX_FIT                 : {} (max number of half hours, is {} hrs decimal)",
                                             c.stored, c.shown)))
            << c.in;
    }
    MAX_FIT.value = before;
}

// Whether an add-on airport is worth learning off line, from its archived
// stock file on an update server on this computer.
TEST(OfflineLearning, FactorsAndLearnedWeeksOfTheArchivedFile)
{
    TempDir served;
    HttpServer server(served.path());
    const std::filesystem::path stock = served.path() / "downloads" / "P3D" / "archive" / "stock";
    std::filesystem::create_directories(stock);
    const char* previousBase = std::getenv("VNTR_DOWNLOAD_BASE");
    // Copied at once, since setenv may invalidate the pointer from getenv. Afterwards the pointer
    // only tells whether the variable was set.
    const std::string restore = previousBase ? previousBase : "";
    ::setenv("VNTR_DOWNLOAD_BASE", server.url("downloads/").c_str(), 1);
    LogCapture log;  // the download lands in its folder

    struct Case {
        std::string code;
        std::vector<std::pair<std::string, std::string>> parameters;
        bool suitable;
    };
    // One half of the factor is enough, so -1 and 12 pass, while -1 in both or no factor fails.
    // The week count must be at least 16. RT_traffic_week goes before WEEK: in BOTH the 3 decides,
    // not the 20.
    const std::vector<Case> cases = {
        {"AW16", {{"Qf_real", "-1"}, {"Qf_soft", "12"}, {"RT_traffic_week", "16"}}, true},
        {"AW15", {{"Qf_real", "-1"}, {"Qf_soft", "12"}, {"RT_traffic_week", "15"}}, false},
        {"NOQF", {{"Qf_real", "-1"}, {"Qf_soft", "-1"}, {"RT_traffic_week", "40"}}, false},
        {"NONE", {{"RT_traffic_week", "40"}}, false},
        {"NOWK", {{"Qf_real", "30"}}, false},
        // an older file that keeps the count under WEEK
        {"WK16", {{"Qf_real", "-1"}, {"Qf_soft", "12"}, {"WEEK", "16"}}, true},
        {"WK15", {{"Qf_real", "-1"}, {"Qf_soft", "12"}, {"WEEK", "15"}}, false},
        // the option WEEK saved with a learned file is no count
        {"WKON", {{"Qf_real", "30"}, {"WEEK", "true"}}, false},
        {"BOTH", {{"Qf_real", "30"}, {"RT_traffic_week", "3"}, {"WEEK", "20"}}, false},
    };
    for (const Case& c : cases) {
        // The stream closes at the end of each round, so the files are complete before the second
        // loop fetches them.
        std::ofstream file(stock / (c.code + ".xml"));
        file << "<?xml version=\"1.0\"?>\n<parameters>\n";
        for (const auto& [name, value] : c.parameters)
            file << "\t<parameter name=\"" << name << "\" value=\"" << value << "\" />\n";
        file << "</parameters>\n<parkpositions>\n</parkpositions>\n";
    }
    for (const Case& c : cases) {
        EXPECT_EQ(gf_offlineLearningSuitable(c.code), c.suitable) << c.code;
        EXPECT_FALSE(std::filesystem::exists(c.code + ".xml")) << c.code << ": the download stays";
    }
    // A file that was fetched but is unsuitable leaves no such line. The check has to come before
    // MISS, which logs one because nothing is served for it.
    EXPECT_FALSE(log.contains("Not suitable for offline learning"));

    EXPECT_FALSE(gf_offlineLearningSuitable("MISS"));
    EXPECT_TRUE(log.contains("MISS Not suitable for offline learning"));
    EXPECT_FALSE(std::filesystem::exists("MISS.xml"));

    // A variable that was not set is removed again, as an empty value is not the same as none.
    if (previousBase)
        ::setenv("VNTR_DOWNLOAD_BASE", restore.c_str(), 1);
    else
        ::unsetenv("VNTR_DOWNLOAD_BASE");
}

} // namespace
