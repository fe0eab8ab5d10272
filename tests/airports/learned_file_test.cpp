// Learned airport files: the settings they restore, the uses they merge, the
// stands made by hand, the handmade stand list, and the files that cannot be
// used (kept aside, the archived stands kept).
#include "airports/learned_file.h"
#include "park_airport_test_fixture.h"

#include "foundation/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Reads the bytes unchanged, so a comparison also holds for content with zero bytes or line ends.
// A file that cannot be opened gives an empty string rather than an error.
std::string lf_fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The archived file: two stands, A1 with one use on Tuesday at 10:00.
AirportFileBuilder lf_archived()
{
    AirportFileBuilder file;
    // "20,21" are half hours counted from midnight: 20 / 2 = 10:00, so the use covers 10:00 to
    // 11:00. The merge test depends on day 2 and half hour 21 being taken here.
    file.stand(gf_stand("A1", 50.0450, 8.5600, 30.0, "", {gf_use("DLH", "A320", "D-AIZZ", 2, "20,21", "DLH1")}));
    file.stand(gf_stand("A2", 50.0460, 8.5600, 30.0));
    return file;
}

// A learned file of the settings only.
AirportFileBuilder lf_learnedSettings(std::vector<std::pair<std::string, std::string>> settings)
{
    // The assignment replaces whatever parameters the builder starts with. The name equals the
    // archived one, so tests of other settings do not also provoke the name warning.
    AirportFileBuilder learned;
    learned.parameters = {{"airport_name", "Test Airport"}};
    for (auto& [key, value] : settings) learned.parameter(key, value);
    return learned;
}

// Sets no position and no radius, so the uses can reach a stand only through an archived one of
// the same id. The flags are raw attribute text for the stand element.
BuiltStand lf_learnedStand(std::string id, std::vector<BuiltUse> uses, std::string flags = "")
{
    BuiltStand s;
    s.id = std::move(id);
    s.idOnly = true;
    s.flags = std::move(flags);
    s.uses = std::move(uses);
    return s;
}

class LearnedFileTest : public ParkAirportTest {};

// The options are globals that outlive a load, so before each round they get values the load has
// to replace or leave alone: MAX_LIVE goes from 55 to -1 and parking_percentage from 80 to 30 when
// nothing is stored, while MAX_FIT keeps its 7.
TEST_F(LearnedFileTest, SettingsAreAppliedForTheStay)
{
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::string>> settings;
        int maxLive;
        int lateralRange;
        double rangeNm;
        int parkingPercentage;
        int maxFit;
        std::vector<std::string> logged;
    };
    MAX_FIT.value = 7;
    // Out of range values are treated differently per setting. LATERAL_RANGE 150 is logged as 150,
    // but the option stops at 100 and the radius at 200000 / 1852, about 108 nm; 99999999 is
    // dropped altogether. MAX_LIVE 500 becomes 300, parking_percentage 150 is taken as it is.
    // MAX_FIT 60 becomes 47, the last half hour index of a day. The hours logged are (value + 1) /
    // 2, so 4 gives 2.5 and 47 gives 24.
    const std::vector<Case> cases = {
        {"a range beyond the option's limits",
         {{"LATERAL_RANGE", "150"}, {"MAX_LIVE", "20"}},
         20,
         100,
         200000.0 / 1852.0,  // the radius stays within what the simulator can be asked for
         30,
         7,
         {"LATERAL_RANGE           : 150", "MAX_LIVE                : 20"}},
        {"nothing stored",
         {},
         -1,
         lateralRange,
         static_cast<double>(lateralRange),
         30,
         7,
         {}},
        {"a parking percentage beyond the limits, MAX_LIVE beyond them",
         {{"parking_percentage", "150"}, {"MAX_LIVE", "500"}},
         300,
         lateralRange,
         static_cast<double>(lateralRange),
         150,
         7,
         {"parking_percentage      : 150"}},
        {"only MAX_FIT_WEEK", {{"MAX_FIT_WEEK", "4"}}, -1, lateralRange, static_cast<double>(lateralRange), 30, 4,
         {"MAX_FIT                 : 4 (max number of half hours, is 2.5 hrs decimal)"}},
        {"MAX_FIT beats MAX_FIT_WEEK",
         {{"MAX_FIT_WEEK", "4"}, {"MAX_FIT", "60"}},
         -1,
         lateralRange,
         static_cast<double>(lateralRange),
         30,
         47,
         {"MAX_FIT                 : 47 (max number of half hours, is 24 hrs decimal)"}},
        {"a range of no sense is ignored",
         {{"LATERAL_RANGE", "99999999"}},
         -1,
         lateralRange,
         static_cast<double>(lateralRange),
         30,
         7,
         {"learned LATERAL_RANGE of 99999999 nm ignored"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_stands.clear();
        LATERAL_RANGE.value = lateralRange;
        gf_setRange(lateralRange);
        MAX_FIT.value = 7;
        MAX_LIVE.value = 55;
        parking_percentage.value = 80;
        // Must come before the load, which picks the file up from this path; it overwrites the
        // file of the round before.
        lf_learnedSettings(c.settings).write(kLearned);
        EXPECT_EQ(load(lf_archived()), "");
        EXPECT_EQ(MAX_LIVE.value, c.maxLive);
        EXPECT_EQ(LATERAL_RANGE.value, c.lateralRange);
        // An exact comparison of doubles works because the expected value is written as the same
        // division, and a whole number of miles converts without rounding.
        EXPECT_EQ(g_rangeNm.load(), c.rangeNm);
        EXPECT_EQ(parking_percentage.value, c.parkingPercentage);
        EXPECT_EQ(MAX_FIT.value, c.maxFit);
        for (const std::string& line : c.logged) EXPECT_TRUE(log.contains(line)) << line;
    }
    // The -1 that stands for no stored MAX_LIVE is set silently and does not show up in the log.
    EXPECT_FALSE(log.contains("MAX_LIVE                : -1"));
}

TEST_F(LearnedFileTest, BoolSettingsAndTheNameWarning)
{
    AirportFileBuilder learned =
        lf_learnedSettings({{"LEARN_SOFT", "true"}, {"WEEK", "false"}, {"AUTO_RANGE", "false"}});
    // The builder already holds "Test Airport" under this key; the warning expected below shows
    // that the later value is the one read.
    learned.parameter("airport_name", "Other Name");
    learned.write(kLearned);
    // LEARN_SOFT and WEEK start at the opposite of what is stored, so the checks fail if the load
    // does not touch them.
    LEARN_SOFT.value = false;
    WEEK.value = true;
    EXPECT_EQ(load(lf_archived()), "");
    EXPECT_TRUE(LEARN_SOFT.value);
    EXPECT_FALSE(WEEK.value);
    EXPECT_FALSE(AUTO_RANGE.value);
    EXPECT_TRUE(log.contains("LEARN_SOFT              : true"));
    EXPECT_TRUE(log.contains("WEEK                    : false"));
    EXPECT_TRUE(log.contains("Warning: learned file airport name: \"Other Name\" differs from archived file airport "
                             "name: \"Test Airport\""));
    // A learned file is no handmade one, and the settings are not saved with the options.
    EXPECT_FALSE(g_handmadeAirport);
    EXPECT_FALSE(fs::exists("parameters.xml"));
}

// Of the five learned uses of A1, two are dropped. The first shares day 2 and half hour 21 with
// the archived use, the third shares day 3 and half hour 21 with the learned use just before it.
// The call sign does not count: the third has none and is still a duplicate. A soft use is kept
// beside a real one of the same time.
TEST_F(LearnedFileTest, UsesAreMergedWithoutDuplicates)
{
    AirportFileBuilder learned = lf_learnedSettings({});
    learned.stand(lf_learnedStand("A1", {
                                            gf_use("DLH", "A320", "D-AIZZ", 2, "21,22", "DLH1"),  // the archived use
                                            gf_use("DLH", "A320", "D-AIZZ", 3, "21", "DLH1"),     // another day
                                            gf_use("DLH", "A320", "D-AIZZ", 3, "21,22"),          // same as the last
                                            gf_use("DLH", "A320", "D-AIZZ", 2, "21", "", true),   // soft
                                            gf_use("", "", "", 4, "1", "TOW 12"),                 // read like others
                                        }));
    learned.stand(lf_learnedStand("A2", {}, R"(radius_change="true" cargo_change="true" cargo="true")"));
    // No archived stand has this id, so its use is logged and dropped and the number of stands
    // stays at two.
    learned.stand(lf_learnedStand("Z9", {gf_use("DLH", "A320", "D-AIZZ", 1, "1")}));
    learned.write(kLearned);
    EXPECT_EQ(load(lf_archived()), "");
    ASSERT_EQ(g_stands.size(), 2u);
    const std::vector<StandOption>& options = g_stands[0].options;
    ASSERT_EQ(options.size(), 4u);
    // Status 1 marks the use from the archived file; the uses merged from the learned file get 0.
    EXPECT_EQ(options[0].status, 1);
    struct Expected {
        int seq;
        int day;
        int real;
        std::string cs;
    };
    // Numbering goes on after the archived use, and dropped duplicates use up no number, hence 2,
    // 3, 4 without a gap.
    const std::vector<Expected> expected = {{2, 3, 1, "DLH1"}, {3, 2, 0, ""}, {4, 4, 1, "TOW 12"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The index is shifted by one because options[0] is the archived use; the size asserted
        // above keeps it in range.
        SCOPED_TRACE(i);
        EXPECT_EQ(options[i + 1].seq, expected[i].seq);
        EXPECT_EQ(options[i + 1].day, expected[i].day);
        EXPECT_EQ(options[i + 1].real, expected[i].real);
        EXPECT_EQ(options[i + 1].cs, expected[i].cs);
        EXPECT_EQ(options[i + 1].status, 0);
    }
    // radius_change without a radius: no radius.
    EXPECT_EQ(g_stands[1].radius, 0.0);
    EXPECT_TRUE(g_stands[1].radiusChanged);
    EXPECT_TRUE(g_stands[1].cargo);
    EXPECT_TRUE(g_stands[1].cargoChanged);
    EXPECT_TRUE(log.contains("learned stand Z9 in airports/learned/simaddon/EDDF.xml not found?"));
}

TEST_F(LearnedFileTest, ManualStands)
{
    struct Case {
        std::string id;
        double lat;
        double lon;
        double radius;
        bool taken;
        std::string logged;
    };
    // M1 and M2 differ just in the sign of the latitude: small positive coordinates near 0/0 count
    // as not set, negative ones as set. M3 has a position but no radius. A1 is complete, but its
    // id is taken by an archived stand.
    const std::vector<Case> cases = {
        {"M1", 0.0005, 0.01, 20.0, false, "manually created standid M1 misses correct attributes in"},
        {"M2", -0.0005, 0.01, 20.0, true, ""},
        {"M3", 50.05, 8.57, 0.0, false, "manually created standid M3 misses correct attributes in"},
        {"M4", 50.05, 8.57, 25.0, true, ""},
        {"A1", 50.05, 8.57, 25.0, false, "manually created standid A1 already exists in"},
    };
    AirportFileBuilder learned = lf_learnedSettings({});
    for (const Case& c : cases)
        learned.stand(gf_stand(c.id, c.lat, c.lon, c.radius, R"(manual="true")",
                               {gf_use("AUA", "E195", "", 1, "3", "TOW 1"), gf_use("AUA", "E195", "", 1, "4")}));
    learned.write(kLearned);
    EXPECT_EQ(load(lf_archived()), "");
    // Two archived stands plus M2 and M4. Refused stands take no number, so M4 ends up as number
    // 4.
    ASSERT_EQ(g_stands.size(), 4u);
    EXPECT_EQ(g_stands[0].options.size(), 1u) << "the refused stand's uses are not merged into A1";
    for (const Stand* stand : {&g_stands[2], &g_stands[3]}) {
        EXPECT_TRUE(stand->manual);
        ASSERT_EQ(stand->options.size(), 2u) << "a manual stand keeps its TOW records";
        EXPECT_EQ(stand->options[1].seq, 2);
        EXPECT_EQ(stand->options[1].status, 0);
    }
    EXPECT_EQ(g_stands[2].name, "M2");
    EXPECT_EQ(g_stands[3].name, "M4");
    EXPECT_EQ(g_stands[3].number, 4);
    for (const Case& c : cases) {
        if (!c.logged.empty()) {
            EXPECT_TRUE(log.contains(c.logged)) << c.id;
        }
    }
}

TEST_F(LearnedFileTest, AHandmadeListReplacesTheStands)
{
    // The list replaces the archived stands even though the stored value is "false".
    AirportFileBuilder learned = lf_learnedSettings({{"handmade", "false"}});
    learned.stand(gf_stand("H1", 50.05, 8.57, 25.0));
    learned.stand(gf_stand("H2", 50.06, 8.57, 25.0, "", {gf_use("DLH", "A320", "", 1, "3")}));
    learned.write(kLearned);
    EXPECT_EQ(load(lf_archived()), "");
    ASSERT_EQ(g_stands.size(), 2u);
    EXPECT_EQ(g_stands[0].name, "H1");
    EXPECT_EQ(g_stands[1].number, 2);
    // Uses of a handmade list get status 1 like archived ones, not the 0 of merged uses. With at()
    // an empty list throws and fails the test instead of reading past the end.
    EXPECT_EQ(g_stands[1].options.at(0).status, 1);
    EXPECT_TRUE(g_handmadeAirport);
    EXPECT_TRUE(log.contains("handmade                : false"));
    EXPECT_TRUE(log.contains("A handmade airport file overruled the archived file!"));
    EXPECT_TRUE(log.contains("Airport file read from \"airports/learned/simaddon/EDDF.xml\" for Test Airport"));
}

// A learned file that cannot be used leaves the archived stands as they are
// and a copy of itself beside it, so the save on leaving does not destroy the
// only copy of what was learned.
TEST_F(LearnedFileTest, AFileThatCannotBeUsedIsKeptAside)
{
    // The repeated id shows up after a first H1 has been read, so this case also proves that a
    // half read list does not reach g_stands.
    AirportFileBuilder repeatedId = lf_learnedSettings({{"handmade", "true"}});
    repeatedId.stand(gf_stand("H1", 50.05, 8.57, 25.0));
    repeatedId.stand(gf_stand("H1", 50.06, 8.57, 25.0));
    AirportFileBuilder noMeta = lf_learnedSettings({{"handmade", "true"}});
    noMeta.meta = false;
    noMeta.stand(gf_stand("H1", 50.05, 8.57, 25.0));
    struct Case {
        std::string name;
        std::string content;
        std::string logged;
    };
    // The binary content needs its length of 4 spelled out, since a string built from the bare
    // pointer would end at the leading zero byte.
    const std::vector<Case> cases = {
        {"a repeated id in a handmade list", repeatedId.text(), "exception in lf_readLearned: 94: Parking position H1"},
        {"no meta block", noMeta.text(), "refused for its meta block, saved as"},
        {"broken XML", "<meta><info name=", "found, but could not be loaded, saved as *.0.xml: "},
        {"binary", std::string("\0\xff\xfe\x01", 4), "found, but could not be loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_stands.clear();
        // Frees the name for this round, so the copy checked below cannot be one left by the case
        // before.
        fs::remove("airports/learned/simaddon/EDDF0.xml");
        fs::create_directories(fs::path(kLearned).parent_path());
        // The unnamed stream is closed at the end of this statement, so the content is written out
        // before the load reads it. It does not create directories, which is why they are made
        // first.
        std::ofstream(kLearned, std::ios::binary) << c.content;
        // A refused learned file is no failure of the load: the archived airport is still usable.
        EXPECT_EQ(load(lf_archived()), "");
        ASSERT_EQ(g_stands.size(), 2u);
        EXPECT_EQ(g_stands[0].name, "A1");
        EXPECT_FALSE(g_handmadeAirport);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_EQ(lf_fileText("airports/learned/simaddon/EDDF0.xml"), c.content);
        // The original stays in place byte for byte; it is copied, not moved.
        EXPECT_EQ(lf_fileText(kLearned), c.content);
    }
}

// The 0 goes before the extension of the file name, so the dot in the directory Some.Publisher is
// not mistaken for it. A name without an extension gives an empty path.
TEST(RefusedCopy, NameBeforeTheExtension)
{
    EXPECT_EQ(lf_refusedCopyPath("airports/learned/stock/EDDF.xml"), fs::path("airports/learned/stock/EDDF0.xml"));
    EXPECT_EQ(lf_refusedCopyPath("airports/learned/thirdparty/Some.Publisher/LOWI.xml"),
              fs::path("airports/learned/thirdparty/Some.Publisher/LOWI0.xml"));
    EXPECT_EQ(lf_refusedCopyPath("learned/EDDF"), fs::path());
}

TEST(StandUse, SameUseAndPositionIsSet)
{
    StandOption a;
    a.day = 2;
    a.reg = "D-AIZZ";
    a.airl = "DLH";
    a.type = "A320";
    a.hh.set(20);
    a.hh.set(21);
    StandOption b = a;
    b.hh.reset();
    // One common half hour is enough: {20, 21} and {21} are the same use, {20, 21} and {22} are
    // not.
    b.hh.set(21);
    EXPECT_TRUE(lf_sameStandUse(a, b));
    b.hh.reset();
    b.hh.set(22);
    EXPECT_FALSE(lf_sameStandUse(a, b)) << "no half hour in common";
    // Restores the full copy, so the next check differs from a in a single field.
    b = a;
    b.real = 0;
    EXPECT_FALSE(lf_sameStandUse(a, b));
    b = a;
    b.type = "A321";
    EXPECT_FALSE(lf_sameStandUse(a, b));

    EXPECT_FALSE(lf_positionIsSet({0.0, 0.0}));
    // Both values are above zero here and still count as not set, while 0.001 of latitude alone or
    // a negative longitude is enough to count as set.
    EXPECT_FALSE(lf_positionIsSet({0.0009, 0.05}));
    EXPECT_TRUE(lf_positionIsSet({0.001, 0.0}));
    EXPECT_TRUE(lf_positionIsSet({0.0, -0.01}));
}

} // namespace
