// The park airport list: reading my_park_airports.txt and the my_thirdparty
// folder, writing the front entry back, the destination put first, the
// reserved stand of the user, and files that are no list at all.
#include "airports/park_airports.h"
#include "airports/stand_choice.h"
#include "airports/world_airports.h"

#include "simlink/sim_link_state.h"
#include "status/main_window.h"
#include "status/status_texts.h"
#include "status/window_layout.h"

#include "support/log_capture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const fs::path kList = "airports/my_park_airports.txt";

// Writes i as four digits of base 26, A for 0 to Z for 25, lowest digit last: 27 gives AABB and
// 3000 gives AELK. The codes stay distinct up to 26^4 - 1 and come out in sorted order.
std::string lf_code(int i)
{
    std::string code(4, 'A');
    for (int k = 3; k >= 0; --k, i /= 26) code[static_cast<std::size_t>(k)] = static_cast<char>('A' + i % 26);
    return code;
}

// Binary mode keeps the CR LF and null bytes of the test texts as given. An existing file is
// replaced.
void lf_write(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string lf_read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Gives the list in its order as one string per entry, the code alone or code/stand. It takes the
// list's mutex itself, so a test that changes the list closes its own lock's scope before calling
// this.
std::vector<std::string> lf_entries()
{
    const std::lock_guard lock(g_parkAirportsMutex);
    std::vector<std::string> entries;
    for (const ParkAirport& p : g_parkAirports)
        entries.push_back(p.reservedStand.empty() ? p.icao : p.icao + "/" + p.reservedStand);
    return entries;
}

class ParkAirportListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A code missing from g_airports is unknown to the reader and does not get into the list.
        g_airports = {{"EDDF", "FRA", 50.0333, 8.5706, 364}, {"EDDM", "MUC", 48.3538, 11.7861, 1487},
                      {"KJFK", "JFK", 40.6398, -73.7789, 13}, {"LOWW", "VIE", 48.1103, 16.5697, 600}};
        // A missing folder makes the reader return false, so it is created even for tests that put
        // nothing in it.
        fs::create_directories("airports/my_thirdparty");
        g_parkAirports.clear();
    }
    void TearDown() override
    {
        g_airports.clear();
        g_parkAirports.clear();
        g_parkAirport = {};
        g_activeReservedStand.clear();
        gf_clearStands();
        g_userOnGroundKnown = false;
    }
    LogCapture log;
};

// An unknown code makes the result false, while lines skipped for wrong syntax, as doubles or for
// their length leave it true. In both cases the lines after them are still read. An empty field
// after a trailing comma is no stand. A line of blanks counts as an unknown empty code, yet an
// empty line is passed over.
TEST_F(ParkAirportListTest, LinesOfTheFile)
{
    struct Case {
        std::string name;
        std::string file;
        std::vector<std::string> entries;
        bool result;
        std::string logged;  // "" for nothing in particular
    };
    // The binary text is given with length 8, which keeps its leading null byte and leaves its
    // second line without a line break.
    const std::vector<Case> cases = {
        {"code and stand with blanks", " EDDF , A 12 \n", {"EDDF/A 12"}, true, "1 park airport read from \"my_park_airports.txt\""},
        {"a trailing comma", "EDDF,\nLOWW\n", {"EDDF", "LOWW"}, true, "2 park airports read from"},
        {"three fields", "EDDF,A1,B2\nLOWW\n", {"LOWW"}, true, "===> my_park_airports.txt:EDDF,A1,B2 wrong syntax, skipped"},
        {"a line of blanks", "   \nLOWW\n", {"LOWW"}, false, "airport  is unknown"},
        {"an empty line", "\nLOWW\n\n", {"LOWW"}, true, ""},
        {"a double", "EDDF,A1\nEDDF,B2\n", {"EDDF/A1"}, true, "===> my_park_airports.txt:EDDF double, skipped"},
        {"lower case is unknown", "eddf\nLOWW", {"LOWW"}, false, "airport eddf is unknown"},
        {"CR LF", "EDDF,B7\r\nLOWW\r\n", {"EDDF/B7", "LOWW"}, true, ""},
        {"codes with separators", "ED/DF\n..\\EDDF\nLOWW;EDDF\n", {}, false, "airport ED/DF is unknown"},
        {"binary", std::string("\0\xff\x01\n\x7f\x80,\x02\n", 8), {}, false, "airport ?"},
        {"a huge line", std::string(200000, 'E') + "\nLOWW\n", {"LOWW"}, true, "is too long, skipped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lf_write(kList, c.file);
        // The list is not cleared between the cases, so the reader must replace what it held.
        EXPECT_EQ(lf_readMyParkAirports(), c.result);
        EXPECT_EQ(lf_entries(), c.entries);
        if (!c.logged.empty()) {
            EXPECT_TRUE(log.contains(c.logged));
        }
    }
    for (const std::string& line : log.lines()) EXPECT_LT(line.size(), 300u) << "no outside text is logged whole";
}

TEST_F(ParkAirportListTest, NoFileAndTheThirdPartyFolder)
{
    EXPECT_TRUE(lf_readMyParkAirports());
    EXPECT_TRUE(lf_entries().empty());
    EXPECT_TRUE(log.contains("airports/my_park_airports.txt not found"));

    lf_write("airports/my_thirdparty/EDDF.xml", "<parkpositions/>");
    lf_write("airports/my_thirdparty/EDDF.txt", "archive/simaddon/EDDF.xml");
    lf_write("airports/my_thirdparty/XXXX.xml", "");
    fs::create_directories("airports/my_thirdparty/EDDM");
    // EDDF's two files give one entry. The unknown XXXX and the folder named like a known airport
    // add nothing, and neither makes the result false.
    EXPECT_TRUE(lf_readMyParkAirports());
    EXPECT_EQ(lf_entries(), std::vector<std::string>{"EDDF"});
    EXPECT_TRUE(log.contains("1 park airport added from my_thirdparty folder(-s) "));

    lf_write(kList, "LOWW\nEDDF,C3\n");
    lf_write("airports/my_thirdparty/KJFK.xml", "");
    // Entries of the file come first and keep their stand; the folder then adds only KJFK, as EDDF
    // is already listed.
    EXPECT_TRUE(lf_readMyParkAirports());
    EXPECT_EQ(lf_entries(), (std::vector<std::string>{"LOWW", "EDDF/C3", "KJFK"}));

    fs::remove_all("airports/my_thirdparty");
    EXPECT_FALSE(lf_readMyParkAirports());
    EXPECT_TRUE(log.contains("===> lf_readMyParkAirports "));
    EXPECT_EQ(lf_entries().size(), 2u) << "what was read before stays";
}

TEST_F(ParkAirportListTest, ALongList)
{
    // The count 3000 must come first: both passes share one log, and a warning from 3001 would
    // still be found in it.
    for (const int count : {3000, 3001}) {
        SCOPED_TRACE(count);
        g_airports.clear();
        std::string file;
        for (int i = 0; i < count; ++i) {
            g_airports.push_back({lf_code(i), "", 50.0, 8.0, 0.0});
            file += lf_code(i) + "\n";
        }
        lf_write(kList, file);
        EXPECT_TRUE(lf_readMyParkAirports());
        EXPECT_EQ(lf_entries().size(), static_cast<std::size_t>(count));
        EXPECT_EQ(log.contains("Warning: There are a lot of airports (3001) in my_park_airports.txt"), count == 3001);
    }
    // 100,000 lines of unknown codes: all reported, none taken, no crash.
    g_airports = {{"EDDF", "FRA", 50.0333, 8.5706, 364}};
    std::string many;
    for (int i = 0; i < 100000; ++i) many += "ZZ" + std::to_string(i) + "\n";
    lf_write(kList, many);
    EXPECT_FALSE(lf_readMyParkAirports());
    EXPECT_TRUE(lf_entries().empty());
}

TEST_F(ParkAirportListTest, TheFrontEntryIsWrittenBack)
{
    lf_write(kList, "LOWW\r\nEDDF,A1\r\n");
    ASSERT_TRUE(lf_readMyParkAirports());
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        // Moves the second entry to the front by relinking its node, without copying it. The list
        // holds EDDF, LOWW afterwards.
        g_parkAirports.splice(g_parkAirports.begin(), g_parkAirports, std::next(g_parkAirports.begin()));
        g_parkAirports.front().reservedStand = "B7";
    }
    gf_updateMyParkAirportsFile();
    EXPECT_EQ(lf_read(kList), "EDDF,B7\r\nLOWW\r\n");
    EXPECT_TRUE(log.contains("my_park_airports.txt:EDDF,B7 updated stand"));

    // A new destination goes in front and into the file; a listed one only moves.
    gf_putParkAirportFirst("KJFK", 40.6398, -73.7789);
    // The list has the latest destination in front while the file is sorted by code, so KJFK leads
    // here and stands second there.
    EXPECT_EQ(lf_entries(), (std::vector<std::string>{"KJFK", "EDDF/B7", "LOWW"}));
    EXPECT_EQ(lf_read(kList), "EDDF,B7\r\nKJFK\r\nLOWW\r\n");
    EXPECT_TRUE(log.contains("my_park_airports.txt:KJFK new entry"));
    gf_putParkAirportFirst("LOWW", 0.0, 0.0);
    EXPECT_EQ(lf_entries(), (std::vector<std::string>{"LOWW", "KJFK", "EDDF/B7"}));
    EXPECT_EQ(lf_read(kList), "EDDF,B7\r\nKJFK\r\nLOWW\r\n");

    // No file yet.
    fs::remove(kList);
    // Only the front entry goes into the new file, though the list still holds KJFK and EDDF/B7.
    gf_updateMyParkAirportsFile();
    EXPECT_EQ(lf_read(kList), "LOWW\r\n");
    EXPECT_TRUE(log.contains("my_park_airports.txt created with LOWW"));

    // A write that fails keeps the old file whole.
    fs::create_directory("airports/my_park_airports.txt.tmp");
    // The folder under the name of the temporary file keeps that file from being opened, so the
    // write fails before the old file is replaced.
    gf_putParkAirportFirst("EDDM", 48.35, 11.78);
    EXPECT_EQ(lf_read(kList), "LOWW\r\n");
    EXPECT_TRUE(log.contains("my_park_airports.txt could not be written, the old file stays"));
}

// The file is sorted when written: a double line of an airport, which the
// reader skips, must not come to the front and become the entry read.
TEST_F(ParkAirportListTest, TheListWrittenBackReadsAsBefore)
{
    // LOWW,Z9 and EDDF,X2 are taken; the second lines of both airports are doubles. Sorting all
    // five lines would put EDDF,B1 and LOWW,A1 ahead of them, so the doubles are dropped on
    // writing. KJFK,1,2 has a field too many and is not read, but its line is kept.
    lf_write(kList, "LOWW,Z9\r\nEDDF,X2\r\nLOWW,A1\r\nEDDF,B1\r\nKJFK,1,2\r\n");
    ASSERT_TRUE(lf_readMyParkAirports());
    EXPECT_EQ(lf_entries(), (std::vector<std::string>{"LOWW/Z9", "EDDF/X2"}));
    gf_updateMyParkAirportsFile();
    EXPECT_EQ(lf_read(kList), "EDDF,X2\r\nKJFK,1,2\r\nLOWW,Z9\r\n");
    ASSERT_TRUE(lf_readMyParkAirports());
    EXPECT_EQ(lf_entries(), (std::vector<std::string>{"EDDF/X2", "LOWW/Z9"}));
}

TEST_F(ParkAirportListTest, EveryListTheProgramWritesReadsBack)
{
    struct Case {
        std::string name;
        std::string file;
        std::vector<std::string> entries;  // the front entry first
    };
    const std::vector<Case> cases = {
        {"LF", "EDDF\nLOWW\n", {"EDDF", "LOWW"}},
        {"CR LF", "EDDF\r\nLOWW\r\n", {"EDDF", "LOWW"}},
        {"a trailing comma", "EDDF,\nLOWW,A1,\n", {"EDDF", "LOWW/A1"}},
        {"a trailing comma and CR LF", "EDDF,A1,\r\nLOWW,\r\n", {"EDDF/A1", "LOWW"}},
        {"two trailing commas and CR LF", "EDDF,A1,,\r\nLOWW,,\r\n", {"EDDF/A1", "LOWW"}},
        {"stands", "EDDF,A1\nLOWW,B 2\r\n", {"EDDF/A1", "LOWW/B 2"}},
        {"spaces", "  EDDF , A 12 , \r\n\tLOWW \t,\t\r\n", {"EDDF/A 12", "LOWW"}},
    };
    for (const Case& c : cases) {
        for (const std::string stand : {"", "C3"}) {
            SCOPED_TRACE(c.name + ", front stand \"" + stand + "\"");
            // Written anew for both stands, as the pass before left the file sorted and with a
            // changed front line.
            lf_write(kList, c.file);
            ASSERT_TRUE(lf_readMyParkAirports());
            ASSERT_EQ(lf_entries(), c.entries);
            {
                const std::lock_guard lock(g_parkAirportsMutex);
                g_parkAirports.front().reservedStand = stand;
            }
            // Taken after the change and outside the lock, which lf_entries takes itself.
            std::vector<std::string> expected = lf_entries();
            gf_updateMyParkAirportsFile();
            // The file is written sorted: the same entries, in the file's order.
            ASSERT_TRUE(lf_readMyParkAirports());
            std::vector<std::string> read = lf_entries();
            std::sort(expected.begin(), expected.end());
            std::sort(read.begin(), read.end());
            EXPECT_EQ(read, expected);
            // A stand written beside leftover commas could give a third field, which the reader
            // reports with these words.
            EXPECT_FALSE(log.contains("wrong syntax"));
        }
    }
}

TEST_F(ParkAirportListTest, TheUsersReservedStand)
{
    lf_write(kList, "EDDF,A1\nLOWW\n");
    ASSERT_TRUE(lf_readMyParkAirports());
    // A code that does not match the front entry changes nothing. The file even keeps its LF line
    // ends, where a write would turn them into CR LF.
    gf_reserveStandAtFirstParkAirport("LOWW", "B7");  // not the front airport
    gf_reserveStandAtFirstParkAirport("", "B7");      // no park airport
    EXPECT_EQ(lf_read(kList), "EDDF,A1\nLOWW\n");
    gf_reserveStandAtFirstParkAirport("EDDF", "B7");
    EXPECT_EQ(lf_read(kList), "EDDF,B7\r\nLOWW\r\n");

    // The re-read applies the changed reserved stand of the active park airport.
    g_parkAirport = Airport{"EDDF", "FRA", 50.0333, 8.5706, 364};
    g_stands.emplace_back("A1", std::vector<StandOption>{}, StandPlace{}, 20.0, false, false, false);
    g_stands.emplace_back("B7", std::vector<StandOption>{}, StandPlace{}, 20.0, false, false, false);
    g_stands[0].reserved = true;
    // Sets up the state before the change: A1 is active and marked, while the file already names
    // B7.
    g_activeReservedStand = "A1";
    g_userOnGroundKnown = true;
    gf_setStatusText(&MainWindow::userStandName, "", kStatusBand);
    std::string message;
    // With false the difference between A1 and B7 is neither applied nor reported; with true it is
    // both. The same file is read each time.
    EXPECT_TRUE(gf_rereadParkAirports(false, message));
    EXPECT_EQ(message, "park airports and stands are okay");
    message.clear();
    EXPECT_TRUE(gf_rereadParkAirports(true, message));
    EXPECT_EQ(message, "reserved stand changed from \"A1\" to \"B7\"");
    EXPECT_FALSE(g_stands[0].reserved);
    EXPECT_TRUE(g_stands[1].reserved);
    EXPECT_EQ(g_activeReservedStand, "B7");

    lf_write(kList, "XXXX\n");
    message.clear();
    // XXXX is unknown, so the read fails and the message stays empty.
    EXPECT_FALSE(gf_rereadParkAirports(true, message));
    EXPECT_EQ(message, "");
}

} // namespace
