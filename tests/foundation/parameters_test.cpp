// "parameters.xml": creation with the defaults, loading with clamping and the
// folder rules, and keeping a broken file aside.
#include "parameters_fixture.h"

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using namespace parameters_test;

namespace {

TEST_F(ParametersTest, NoFileCreatesAllDefaultsInLoadingOrderAndLogsEach)
{
    LATERAL_RANGE.value = 77;
    LOG.value = false;
    gf_loadParameters();

    EXPECT_THAT(fileEntries(file()), ElementsAreArray(kNewFile));
    EXPECT_EQ(LATERAL_RANGE.value, 40);
    EXPECT_TRUE(LOG.value);
    EXPECT_EQ(g_rangeNm.load(), 40.0);
    EXPECT_EQ(g_rangeMeters.load(), 74080);

    const auto lines = log.lines();
    // banner, "not found" line, one line per entry, saved line, closing banner
    const auto start = std::find(lines.begin(), lines.end(), std::string(34, '*') + " parameters " + std::string(34, '*'));
    ASSERT_NE(start, lines.end());
    EXPECT_EQ(*(start - 1), "");
    EXPECT_EQ(*(start + 1), file().string() + " not found, default values taken:");
    for (std::size_t i = 0; i < kNewFile.size(); ++i) {
        EXPECT_EQ(*(start + 2 + static_cast<long>(i)), kNewFile[i].first + "=" + kNewFile[i].second);
    }
    EXPECT_EQ(*(start + 2 + static_cast<long>(kNewFile.size())), "\"" + file().string() + "\" saved");
    EXPECT_EQ(*(start + 3 + static_cast<long>(kNewFile.size())), std::string(80, '*'));
    EXPECT_EQ(lines.back(), "");
    // the file is the library's default output: declaration, tabs, LF
    const std::string text = fileText(file());
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>\n<parameters>\n\t<parameter name=\"RANDOM\" value=\"true\" />\n", 0), 0u);
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST_F(ParametersTest, SavedValuesComeBackOnTheNextLoad)
{
    gf_loadParameters();  // a new file with the defaults
    std::map<std::string, std::string> changed;
    auto flipBool = [&](Parameter<bool>& p) {
        p.value = !p.defaultValue;
        p.save();
        changed[p.name] = p.valueText();
    };
    auto setInt = [&](Parameter<int>& p) {
        p.value = p.maxValue == p.defaultValue ? p.minValue : p.maxValue;
        p.save();
        changed[p.name] = p.valueText();
    };
    auto setString = [&](Parameter<std::string>& p, const std::string& v) {
        p.setAndSave(v);
        changed[p.name] = v;
    };
    for (Parameter<bool>* p : std::initializer_list<Parameter<bool>*>{&RANDOM, &AEROWINX, &LOG, &WEEK, &GUID_CHANGES,
                                                                      &SCAN_LIVERIES, &INITIAL_LOAD_ONLY}) {
        flipBool(*p);
    }
    for (Parameter<int>* p : std::initializer_list<Parameter<int>*>{&LATERAL_RANGE, &MAX_LIVE, &P3D_VERSION, &MAX_FIT,
                                                                    &g_testWindowX, &LAST_EPOCH_TIME}) {
        setInt(*p);
    }
    setString(PORT_NUMBER, "12345");
    setString(SIM_INSTALL_PATH, "/sims/P3D v6 & <friends> \"quoted\"");
    setString(BLOCK_CALLSIGN, "DLH4");
    setString(lfolder4, "E:\\AI\\Aircraft");

    // back to the defaults in memory, then load
    RANDOM.value = true;
    AEROWINX.value = false;
    LATERAL_RANGE.value = 40;
    PORT_NUMBER.setValue("10747");
    lfolder4.setValue("");
    gf_loadParameters();

    for (const auto& [key, text] : fileEntries(file())) {
        if (changed.count(key) != 0) {
            EXPECT_EQ(text, changed[key]) << key;
        }
    }
    EXPECT_EQ(RANDOM.valueText(), changed["RANDOM"]);
    EXPECT_EQ(AEROWINX.valueText(), changed["AEROWINX"]);
    EXPECT_EQ(LOG.valueText(), changed["LOG"]);
    EXPECT_EQ(LATERAL_RANGE.value, 100);
    EXPECT_EQ(g_rangeNm.load(), 100.0);
    EXPECT_EQ(g_rangeMeters.load(), 185200);
    EXPECT_EQ(MAX_LIVE.value, 300);
    EXPECT_EQ(P3D_VERSION.value, 6);
    EXPECT_EQ(MAX_FIT.value, 0);
    EXPECT_EQ(g_testWindowX.value, 30000);
    EXPECT_EQ(PORT_NUMBER.getValue(), "12345");
    EXPECT_EQ(SIM_INSTALL_PATH.getValue(), "/sims/P3D v6 & <friends> \"quoted\"");
    EXPECT_EQ(BLOCK_CALLSIGN.getValue(), "DLH4");
    EXPECT_EQ(lfolder4.getValue(), "E:\\AI\\Aircraft");
    EXPECT_EQ(fileEntries(file()).size(), kNewFile.size() + 1);  // + lfolder4
}

struct LoadCase {
    const char* name;
    std::string body;  // entries inside <parameters>
    std::vector<std::pair<std::string, std::string>> expected;  // option -> value text after the load
    std::vector<std::string> logLines;                           // lines the log must hold
    std::vector<std::string> absentLog;                          // parts no log line may hold
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class ParameterLoadCases : public ParametersTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(ParameterLoadCases, ValuesAndLog)
{
    const LoadCase& c = GetParam();
    writeFile(file(), entries(c.body));
    gf_loadParameters();
    const std::map<std::string, std::string> values = [] {
        std::map<std::string, std::string> m;
        for (Parameter<bool>* p : {&RANDOM, static_cast<Parameter<bool>*>(&LOG), static_cast<Parameter<bool>*>(&WEEK),
                                   static_cast<Parameter<bool>*>(&AEROWINX), static_cast<Parameter<bool>*>(&PARK_FAKE),
                                   static_cast<Parameter<bool>*>(&STRAIGHT_PBS_ONLY),
                                   static_cast<Parameter<bool>*>(&GUID_CHANGES)}) {
            m[p->name] = p->valueText();
        }
        for (Parameter<int>* p : {static_cast<Parameter<int>*>(&LATERAL_RANGE), static_cast<Parameter<int>*>(&MAX_LIVE),
                                  static_cast<Parameter<int>*>(&MATCHING_DEPTH), &P3D_VERSION}) {
            m[p->name] = p->valueText();
        }
        for (Parameter<std::string>* p : {&PORT_NUMBER, &lfolder2, &lfolder3}) {
            m[p->name] = p->valueText();
        }
        return m;
    }();
    for (const auto& [key, text] : c.expected) {
        EXPECT_EQ(values.at(key), text) << key;
    }
    const auto lines = log.lines();
    for (const std::string& line : c.logLines) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
    for (const std::string& part : c.absentLog) {
        EXPECT_TRUE(linesWith(lines, part).empty()) << part;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ParameterLoadCases,
    ::testing::Values(
        LoadCase{"RangeAboveMax", entry("LATERAL_RANGE", "150"), {{"LATERAL_RANGE", "100"}}, {"LATERAL_RANGE=100"}, {}},
        LoadCase{"RangeBelowMin", entry("LATERAL_RANGE", "-5"), {{"LATERAL_RANGE", "2"}}, {"LATERAL_RANGE=2"}, {}},
        LoadCase{"RangeNotANumber", entry("LATERAL_RANGE", "abc"), {{"LATERAL_RANGE", "2"}}, {}, {}},
        LoadCase{"RangeHex", entry("LATERAL_RANGE", " 0x10"), {{"LATERAL_RANGE", "16"}}, {}, {}},
        LoadCase{"RangeHuge", entry("LATERAL_RANGE", "99999999999999"), {{"LATERAL_RANGE", "100"}}, {}, {}},
        LoadCase{"MaxLiveAtMinimum", entry("MAX_LIVE", "-1"), {{"MAX_LIVE", "-1"}}, {"MAX_LIVE=-1"}, {}},
        LoadCase{"BoolTrueSpellings",
                 entry("LOG", "yes") + entry("WEEK", "True") + entry("AEROWINX", "1") + entry("PARK_FAKE", "t"),
                 {{"LOG", "true"}, {"WEEK", "true"}, {"AEROWINX", "true"}, {"PARK_FAKE", "true"}},
                 {"LOG=true", "WEEK=true"},
                 {}},
        LoadCase{"BoolFalseSpellings",
                 entry("RANDOM", "no") + entry("LOG", "0") + entry("GUID_CHANGES", "false") + entry("STRAIGHT_PBS_ONLY", ""),
                 {{"RANDOM", "false"}, {"LOG", "false"}, {"GUID_CHANGES", "false"}, {"STRAIGHT_PBS_ONLY", "false"}},
                 {"RANDOM=false"},
                 {}},
        LoadCase{"DuplicateKeyFirstWins",
                 entry("MATCHING_DEPTH", "2") + entry("MATCHING_DEPTH", "3"),
                 {{"MATCHING_DEPTH", "2"}},
                 {"MATCHING_DEPTH=2"},
                 {"MATCHING_DEPTH=3"}},
        LoadCase{"EntryWithoutValue",
                 "\t<parameter name=\"LOG\" />\n\t<parameter name=\"PORT_NUMBER\" />\n\t<parameter name=\"P3D_VERSION\" />\n",
                 {{"LOG", "false"}, {"PORT_NUMBER", ""}, {"P3D_VERSION", "5"}},
                 {"PORT_NUMBER="},
                 {}},
        LoadCase{"FolderEntries",
                 entry("lfolder2", "C:\\x") + entry("lfolder3", ""),
                 {{"lfolder2", "C:\\x"}, {"lfolder3", ""}},
                 {"lfolder2=C:\\x", "Parameter lfolder3 removed"},
                 {"lfolder3=", "lfolder1", "afolder"}},
        LoadCase{"UnknownKeyIsKept", entry("FOO", "bar"), {{"PORT_NUMBER", "10747"}}, {}, {"FOO"}}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST_F(ParametersTest, ClampedTextStaysInTheFileUntilSaved)
{
    writeFile(file(), entries(entry("LATERAL_RANGE", "150")));
    gf_loadParameters();
    auto find = [&](const std::string& key) {
        for (const auto& [k, v] : fileEntries(file())) {
            if (k == key) {
                return v;
            }
        }
        return std::string("<absent>");
    };
    EXPECT_EQ(find("LATERAL_RANGE"), "150");
    LATERAL_RANGE.save();
    EXPECT_EQ(find("LATERAL_RANGE"), "100");
}

TEST_F(ParametersTest, EmptyRootGetsEveryEntryButTheFolders)
{
    writeFile(file(), "<?xml version=\"1.0\"?>\n<parameters />\n");
    gf_loadParameters();
    EXPECT_THAT(fileEntries(file()), ElementsAreArray(kNewFile));
    EXPECT_TRUE(log.contains("from \"" + file().string() + "\""));
}

TEST_F(ParametersTest, UnknownEntriesAndDuplicatesSurviveLoadAndSave)
{
    writeFile(file(), entries(entry("FOO", "bar") + entry("MATCHING_DEPTH", "2") + entry("MATCHING_DEPTH", "3")));
    gf_loadParameters();
    MATCHING_DEPTH.value = 1;
    MATCHING_DEPTH.save();
    const auto after = fileEntries(file());
    ASSERT_GE(after.size(), 3u);
    EXPECT_EQ(after[0], (std::pair<std::string, std::string>{"FOO", "bar"}));
    EXPECT_EQ(after[1], (std::pair<std::string, std::string>{"MATCHING_DEPTH", "1"}));
    EXPECT_EQ(after[2], (std::pair<std::string, std::string>{"MATCHING_DEPTH", "3"}));
}

TEST_F(ParametersTest, EmptyFolderEntryIsRemovedOnceAndThenSilent)
{
    writeFile(file(), entries(entry("lfolder3", "") + entry("afolder0", "D:\\airports")));
    gf_loadParameters();
    const auto keys = fileEntries(file());
    EXPECT_TRUE(std::none_of(keys.begin(), keys.end(), [](const auto& e) { return e.first == "lfolder3"; }));
    EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [](const auto& e) { return e.first == "afolder0"; }));
    gf_loadParameters();
    EXPECT_EQ(linesWith(log.lines(), "lfolder3").size(), 1u);
    EXPECT_EQ(linesWith(log.lines(), "afolder0=D:\\airports").size(), 2u);
}

TEST_F(ParametersTest, WrongRootTakesDefaultsAndKeepsTheDocument)
{
    const std::string other = "<?xml version=\"1.0\"?>\n<other>\n\t<x a=\"1\" />\n</other>\n";
    writeFile(file(), other);
    LATERAL_RANGE.value = 60;
    gf_loadParameters();
    EXPECT_EQ(LATERAL_RANGE.value, 40);
    EXPECT_EQ(fileText(file()), other);
    // the first save adds a parameters element beside the other one
    LOG.save();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file().c_str()));
    EXPECT_TRUE(doc.child("other"));
    EXPECT_STREQ(doc.child("parameters").child("parameter").attribute("name").value(), "LOG");
}

TEST_F(ParametersTest, MalformedFileIsKeptAsideNotLost)
{
    const std::string broken = entries(entry("lfolder0", "E:\\my liveries") + entry("P3D_VERSION", "6")) + "<oops";
    writeFile(file(), broken);
    gf_loadParameters();
    EXPECT_EQ(fileText(data.path() / "parameters.xml.bad"), broken);
    EXPECT_THAT(fileEntries(file()), ElementsAreArray(kNewFile));
    EXPECT_TRUE(log.contains("kept as \"" + (data.path() / "parameters.xml.bad").string() + "\""));
    EXPECT_TRUE(log.contains(" not found, default values taken:"));

    // a second broken file does not overwrite the first one kept aside
    writeFile(file(), "<<<");
    gf_loadParameters();
    EXPECT_EQ(fileText(data.path() / "parameters.xml.bad"), broken);
    EXPECT_EQ(fileText(data.path() / "parameters.xml.bad2"), "<<<");
}


}  // namespace
