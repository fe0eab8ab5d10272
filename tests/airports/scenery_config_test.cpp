// The scenery configuration readers on real files in a temporary simulator
// install: scenery.cfg in 8-bit and UTF-16, scenery_add-ons.xml, the simulator's
// ProgramData folder reached through the drive table, stock scenery refused.
#include "airports/scenery_config.h"

#include "foundation/config_lines.h"
#include "foundation/options.h"
#include "foundation/program_folders.h"
#include "foundation/sim_detect.h"
#include "platform/registry.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/text_encodings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Right for ASCII only, because the high byte of each unit is set to zero: "ab" becomes FF FE 61
// 00 62 00. The explicit length of 2 belongs to the byte order mark, the rest is appended byte by
// byte.
std::string utf16le(const std::string& ascii)
{
    std::string out("\xFF\xFE", 2);
    for (const char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// A simulator install "Prepar3D v5" with its Scenery folder, a drive C: whose
// ProgramData holds the configuration files, and a drive D: for add-ons.
class SceneryConfigTest : public ::testing::Test {
protected:
    LogCapture log;
    TempDir root;
    fs::path install;
    fs::path programData;
    fs::path driveD;

    // Order matters here: the folders come first, then the drive table that points at them, and
    // last the global settings that the readers look up.
    void SetUp() override
    {
        install = root.path() / "Prepar3D v5";
        fs::create_directories(install / "Scenery" / "World");
        fs::create_directories(install / "Addon Scenery" / "MyAirport");
        fs::create_directories(install / "Addon Scenery" / "Bay Area" / "KSFO");
        programData = root.path() / "c" / "ProgramData" / "Lockheed Martin" / "Prepar3D v5";
        fs::create_directories(programData);
        driveD = root.path() / "d";
        fs::create_directories(driveD / "Sceneries" / "XYZ");
        fs::create_directories(driveD / "World Airports");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before gf_setRegistryFile is given its path.
        std::ofstream(root.path() / "registry.reg") << "[Drives]\n\"C\"=\"" << (root.path() / "c").string()
                                                    << "\"\n\"D\"=\"" << driveD.string() << "\"\n";
        gf_setRegistryFile(root.path() / "registry.reg");
        SIM_INSTALL_PATH.setValue(install.string());
        gf_setStockAirportsPath(install / "Scenery");
    }

    // These settings are global and point into root, whose folder belongs to this test alone; left
    // set, they would lead later tests to it.
    void TearDown() override
    {
        gf_setRegistryFile({});
        SIM_INSTALL_PATH.setValue("");
        gf_setStockAirportsPath({});
    }

    // Binary mode matters: with newline translation the \r\n pairs and the UTF-16 bytes would
    // reach the disk changed. An existing file of that name is replaced, so a test can call this
    // repeatedly.
    void putConfig(const std::string& name, const std::string& bytes)
    {
        std::ofstream(programData / name, std::ios::binary) << bytes;
    }

    // Each call starts with its own empty vector, because the reader hands its folders back
    // through the reference; results of two reads can't mix.
    std::vector<std::string> readCfg()
    {
        std::vector<std::string> folders;
        lf_readSceneryCfg(folders);
        return folders;
    }
};

// Of the eight areas five give a folder: 002, 004, 005, 006 and 008. Area 001 and 007 lie in the
// stock Scenery folder and 003 is inactive. The spelling of the Active line varies between them,
// and the text ends without a line break, so the last area is closed by the end of the file alone.
const std::string kSceneryCfg =
    "[General]\r\n"
    "Title=Prepar3D Scenery\r\n"
    "Clean_on_Exit=TRUE\r\n"
    "\r\n"
    "[Area.001]\r\n"
    "Title=Default Terrain\r\n"
    "Local=Scenery\\World\r\n"
    "Layer=1\r\n"
    "Active=TRUE\r\n"
    "Required=TRUE\r\n"
    "\r\n"
    "[Area.002]\r\n"
    "Title=My Airport\r\n"
    "Local=Addon Scenery\\MyAirport\r\n"
    "Active=TRUE\r\n"
    "\r\n"
    "[Area.003]\r\n"
    "Title=Switched off\r\n"
    "Local=D:\\Sceneries\\Off\r\n"
    "Active=FALSE\r\n"
    "\r\n"
    "[Area.004]\r\n"
    "Title=Default Area\r\n"
    "Local=D:\\Sceneries\\XYZ\r\n"
    "active=true\r\n"
    "[Area.005]\r\n"
    "Local=Addon Scenery\\Bay Area\\KSFO\r\n"
    "Active=TRUE\r\n"
    "[Area.006]\r\n"
    "Local=D:\\World Airports\r\n"
    "Active=True\r\n"
    "[Area.007]\r\n"
    "Local=Scenery\\Extra\r\n"
    "Active=TRUE\r\n"
    "[Area.008]\r\n"
    "Local=D:\\Last\r\n"
    "ACTIVE=TRUE";

TEST_F(SceneryConfigTest, ActiveAreasGiveTheirLocalFoldersInBothEncodings)
{
    // Relative Local values are resolved against the install folder and D: through the drive
    // table, in file order. D:\Last is never created on disk, yet it is expected, so the reader
    // must not drop folders that don't exist.
    const std::vector<std::string> expected = {
        (install / "Addon Scenery" / "MyAirport").string(),
        (driveD / "Sceneries" / "XYZ").string(),
        (install / "Addon Scenery" / "Bay Area" / "KSFO").string(),  // a Local line never starts an area
        (driveD / "World Airports").string(),                          // not the stock \World
        (driveD / "Last").string(),                                    // the last area without a following one
    };
    for (const std::string& bytes : {kSceneryCfg, utf16le(kSceneryCfg)}) {
        putConfig("scenery.cfg", bytes);
        EXPECT_EQ(readCfg(), expected);
    }
    EXPECT_TRUE(log.contains("      found:" + expected[0]));
    // The number in the log equals the size of expected, so an area added to kSceneryCfg changes
    // both.
    EXPECT_TRUE(log.contains("5 scenery add-on paths found"));
}

// The escapes are the UTF-8 bytes of three umlauts. Whatever encoding the file has, the folders
// must come back as UTF-8, byte for byte equal to pista. In area 120 the title follows the Local
// line and contains the word Area, which must not end the area.
TEST_F(SceneryConfigTest, EveryEncodingGivesTheFoldersWithTheirLetters)
{
    const fs::path pista = install / "Addon Scenery" / "Pista \xC3\xA4\xC3\xB6\xC3\xBC";
    // Has to exist before the loop, because each folder returned is also looked up on disk.
    fs::create_directories(pista);
    const std::string cfg = "[General]\r\nTitle=Scenery\r\n"
                            "[Area.119]\r\nTitle=Pista \xC3\xA4\xC3\xB6\xC3\xBC\r\n"
                            "Local=Addon Scenery\\Pista \xC3\xA4\xC3\xB6\xC3\xBC\r\nActive=TRUE\r\n"
                            "[Area.120]\r\nLocal=D:\\Sceneries\\XYZ\r\nTitle=Bay Area Airports\r\nActive=TRUE\r\n";
    for (const TextFormName& form : gf_everyTextForm()) {
        // Names the encoding in a failure message, as the expectations are the same for each pass.
        SCOPED_TRACE(form.name);
        putConfig("scenery.cfg", gf_encodeText(cfg, form.form));
        const std::vector<std::string> folders = readCfg();
        EXPECT_THAT(folders, ElementsAre(pista.string(), (driveD / "Sceneries" / "XYZ").string()));
        for (const std::string& folder : folders) EXPECT_TRUE(fs::is_directory(folder)) << folder;
    }
}

TEST_F(SceneryConfigTest, AMissingOrBinaryConfigurationGivesNoFolders)
{
    // This has to come before the first putConfig: SetUp writes no scenery.cfg, so only here is
    // the file missing.
    EXPECT_THAT(readCfg(), IsEmpty());
    EXPECT_TRUE(log.contains((programData / "scenery.cfg").string() + " not found!"));

    putConfig("scenery.cfg", std::string("\x00\x01\x02\xFFLocal=\x00\xC3", 10));
    EXPECT_THAT(readCfg(), IsEmpty());
    // After the mark FF FE comes the unit 0xD800, a high surrogate with no low one behind it. The
    // length of 4 keeps the zero byte in the string, which would otherwise end there.
    putConfig("scenery.cfg", std::string("\xFF\xFE\x00\xD8", 4));  // UTF-16 with a broken surrogate
    EXPECT_THAT(readCfg(), IsEmpty());
}

// Works on the line functions directly, without a file. In the second case the header [Area.2]
// completes area 1, which is active and counts, while area 2 is inactive, so 1 folder results. In
// the last case [General] ends the area before the Active line is seen, so nothing is taken. The
// Cities pair shows that a stock name counts only as a whole folder name: Cities\Paris is refused,
// CitiesOfGold is accepted.
TEST_F(SceneryConfigTest, AreaLinesAndStockNames)
{
    struct Case {
        std::vector<std::string> lines;
        std::size_t expected;
    } cases[] = {
        {{"[Area.1]", "Local=D:\\A", "Active=FALSE"}, 0},
        {{"[Area.1]", "Local=D:\\A", "Active=TRUE", "[Area.2]", "Local=D:\\B", "Active=FALSE"}, 1},
        {{"Local=D:\\BeforeAnyArea", "Active=TRUE"}, 0},
        {{"[Area.1]", "Local=D:\\A", "Layer=TRUE active"}, 0},  // a Layer line is dropped
        {{"[Area.1]", "Local=Scenery\\0106", "Active=TRUE"}, 0},
        {{"[Area.1]", "Local=D:\\My\\Cities\\Paris", "Active=TRUE"}, 0},
        {{"[Area.1]", "Local=D:\\My\\CitiesOfGold", "Active=TRUE"}, 1},
        {{"[Area.1]", "Local", "Active=TRUE"}, 0},
        // An area runs from its header to the next section header, whatever its lines hold.
        {{"[Area.120]", "Local=D:\\Sceneries\\XYZ", "Title=Bay Area Airports", "Active=TRUE"}, 1},
        {{"[Area.1]", "Local=D:\\A", "Texture=area", "Active=TRUE"}, 1},
        {{"  [AREA.002]  ", "Local=D:\\A", "Active=TRUE"}, 1},
        {{"[Area.1]", "Local=D:\\A", "[General]", "Active=TRUE"}, 0},
    };
    for (const Case& c : cases) {
        SceneryCfgState state;
        std::vector<std::string> folders;
        for (const std::string& line : c.lines) lf_sceneryCfgLine(line, state, install.string(), folders);
        // An area is normally taken when the next header arrives. The last one has no header after
        // it, so the caller has to take it once the lines run out; without this step most
        // single-area cases would give 0.
        if (state.inArea) lf_takeActiveArea(state.areaLines, install.string(), folders);
        // The message uses the second line, so each case needs at least two.
        EXPECT_EQ(folders.size(), c.expected) << c.lines[1];
    }
    EXPECT_TRUE(lf_namesStockScenery("Local=Scenery\\World"));
    EXPECT_TRUE(lf_namesStockScenery("Local=Scenery/Global/"));
    EXPECT_FALSE(lf_namesStockScenery("Local=D:\\World Airports"));
    EXPECT_FALSE(lf_namesStockScenery("Local=D:\\world"));
}

// The file is read line by line and not as an XML tree, so a second Path on the same line is
// ignored and an empty one gives nothing. Unlike the folders from scenery.cfg, these paths come
// back as written: D: is not replaced by the drive's folder, and E: is returned although the drive
// table has no such drive.
TEST_F(SceneryConfigTest, AddOnsXmlGivesTheFirstPathOfEachLine)
{
    putConfig("scenery_add-ons.xml",
              "<?xml version=\"1.0\"?>\n<SimBase.Document>\n"
              "  <AddOn.Component><Path>D:\\Sceneries\\XYZ</Path></AddOn.Component>\n"
              "  <Path>E:\\Other</Path><Path>E:\\Second on the line</Path>\n"
              "  <Path></Path>\n</SimBase.Document>\n");
    std::vector<std::string> folders;
    lf_readSceneryAddOnsXml(folders);
    EXPECT_THAT(folders, ElementsAre("D:\\Sceneries\\XYZ", "E:\\Other"));
    EXPECT_TRUE(log.contains("found path:E:\\Other"));

    fs::remove(programData / "scenery_add-ons.xml");
    // Without this the two folders of the first read would still be in the vector and the check
    // for an empty result would fail.
    folders.clear();
    lf_readSceneryAddOnsXml(folders);
    EXPECT_THAT(folders, IsEmpty());
    EXPECT_TRUE(log.contains("scenery_add-ons.xml not found!"));
}

// The flag is an in-out value: a matching line sets it, and another line leaves it as it was, so
// it can be carried over the lines of an area. The spellings Active, active and ACTIVE match,
// while the mixed aCtive does not, and the order of the two words is free, as "Title=True Active"
// shows.
TEST(ConfigLines, ActiveTrueNeedsBothWordsAndNeverClears)
{
    struct Case {
        const char* line;
        bool expected;
    } cases[] = {{"Active=TRUE", true},   {"active=true", true},  {"ACTIVE = True", true},
                 {"Active=FALSE", false}, {"aCtive=true", false}, {"Title=True Active", true},
                 {"", false}};
    for (const Case& c : cases) {
        bool flag = false;
        gf_lineIsActiveTrue(flag, c.line);
        EXPECT_EQ(flag, c.expected) << c.line;
        // The second round starts from true: even "Active=FALSE" and the empty line must leave it
        // set.
        flag = true;
        gf_lineIsActiveTrue(flag, c.line);
        EXPECT_TRUE(flag) << c.line;
    }
}

} // namespace
