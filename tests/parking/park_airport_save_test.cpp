// Saving the park airport's learned file into the test's program folder:
// where each publisher's file goes, the message, the stands written, and a
// folder that cannot be made.
#include "static_parking_fixture.h"

#include <filesystem>
#include <fstream>

#include <pugixml.hpp>

#include "airports/airport_paths.h"
#include "status/status_texts.h"

namespace fs = std::filesystem;

namespace {

// Sets up five stands that differ in why they would be written, so the expected lists can be read
// from SetUp. S1's use carries status 1 and counts as read from the airport file, S2's keeps the
// default status, S3 and S4 have no use but a flag, and S5 has nothing to report. The tests then
// vary the file info and the pending counters and call the save, directly or through leaving the
// airport.
class ParkAirportSave : public StaticParkingTest {
protected:
    void SetUp() override
    {
        StaticParkingTest::SetUp();
        fs::create_directories(g_learnedStockFolder);
        fs::create_directories(g_learnedSimaddonFolder);
        fs::create_directories(g_learnedThirdPartyFolder);
        g_parkAirportFileInfo = {"Frankfurt", "stock", 364, {}};
        // Read with the airport file: a use of S1; learned here: a use of S2
        // (passed over by the search just now), S3 made by hand, S4's radius.
        StandOption& read = use(stand("S1", 0.0), "DLH", "A320", "D-AIZA", 2, 20, 22, "DLH100");
        read.status = 1;
        use(stand("S2", 200.0), "BAW", "A320", "G-EUUA", 2, 20, 22, "BAW906").skippedByStaticSearch = true;
        stand("S3", 400.0).manual = true;
        stand("S4", 600.0).radiusChanged = true;
        stand("S5", 800.0);
        loaded();
    }
    // Returns a copy made under the window's message lock, so the comparison works on a text that
    // no longer depends on the lock.
    static std::string message()
    {
        const std::lock_guard lock(g_mainWindow.messageMutex);
        return g_mainWindow.messageText;
    }
    // Reduces the file to "id:number of opt elements" per parkpos, in file order. S2 with one use
    // gives "S2:1", and a stand written just for its flag gives "S3:0". A file that fails to load
    // leaves the document empty, so the list comes back empty besides the reported failure.
    static std::vector<std::string> writtenStands(const fs::path& path)
    {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_file(path.c_str()));
        std::vector<std::string> stands;
        for (const pugi::xml_node& p : doc.child("parkpositions").children("parkpos"))
            stands.push_back(std::string(p.attribute("id").value()) + ":" +
                             std::to_string(std::distance(p.children("opt").begin(), p.children("opt").end())));
        return stands;
    }
};

TEST_F(ParkAirportSave, EachPublisherHasItsFolderAndTheMessageSaysWhatWasSaved)
{
    struct Case {
        std::string publisher;
        fs::path learnedPath;  // where the load looked
        int updates;
        bool settingChanged, handmade;
        std::string path, message;
    };
    // A learned path inside the learned folder wins over the publisher: P with a path under Q is
    // saved under Q again. The last case's path climbs out through "..", so the publisher decides
    // instead and the file goes to stock. A publisher text with dots and a backslash becomes the
    // single folder _x. The clock stands one minute into slot 20, hence 10:01:00 in the messages.
    const std::vector<Case> cases = {
        {"stock", "", 3, false, false, "airports/learned/stock/EDDF.xml",
         "10:01:00 \"airports/learned/stock/EDDF.xml\" saved with 3 updates "},
        {"simaddon", "", 1, true, false, "airports/learned/simaddon/EDDF.xml",
         "10:01:00 \"airports/learned/simaddon/EDDF.xml\" saved with 1 update and one or more parameter changes"},
        {"P", "", 2, false, false, "airports/learned/thirdparty/P/EDDF.xml",
         "10:01:00 \"airports/learned/thirdparty/P/EDDF.xml\" saved with 2 updates "},
        {"", "", 2, false, false, "airports/learned/thirdparty/EDDF.xml",
         "10:01:00 \"airports/learned/thirdparty/EDDF.xml\" saved with 2 updates "},
        {"..\\x", "", 2, false, false, "airports/learned/thirdparty/_x/EDDF.xml",
         "10:01:00 \"airports/learned/thirdparty/_x/EDDF.xml\" saved with 2 updates "},
        {"stock", "airports/learned/stock/EDDF.xml", 0, true, true, "airports/learned/stock/EDDF.xml",
         "10:01:00 handmade \"airports/learned/stock/EDDF.xml\" saved with 0 updates and one or more parameter changes"},
        {"P", "airports/learned/thirdparty/Q/EDDF.xml", 2, false, false, "airports/learned/thirdparty/Q/EDDF.xml",
         "10:01:00 \"airports/learned/thirdparty/Q/EDDF.xml\" saved with 2 updates "},
        {"stock", "airports/learned/../my_ORBX/EDDF.xml", 2, false, false, "airports/learned/stock/EDDF.xml",
         "10:01:00 \"airports/learned/stock/EDDF.xml\" saved with 2 updates "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        g_parkAirportFileInfo.publisher = c.publisher;
        g_parkAirportFileInfo.learnedPath = c.learnedPath;
        g_standUpdates = c.updates;
        g_parkingSettingsChanged = c.settingChanged;
        g_handmadeAirport = c.handmade;
        gf_saveParkAirportFile();
        EXPECT_EQ(message(), c.message);
        EXPECT_TRUE(fs::exists(c.path));
        // A save uses up both pending marks, which is why the loop sets them anew for each case.
        EXPECT_EQ(g_standUpdates, 0);
        EXPECT_FALSE(g_parkingSettingsChanged.load());
    }
    // The folder outside the learned tree, named by the last case's path, must have received
    // nothing.
    EXPECT_FALSE(fs::exists("airports/my_ORBX/EDDF.xml"));
}

TEST_F(ParkAirportSave, WhatDiffersFromTheAirportFileIsWrittenWithEveryLearnedUse)
{
    g_standUpdates = 2;
    gf_saveParkAirportFile();
    EXPECT_EQ(writtenStands("airports/learned/stock/EDDF.xml"), (std::vector<std::string>{"S2:1", "S3:0", "S4:0"}));

    g_handmadeAirport = true;
    // S1 now holds two uses that differ just in their day, Tuesday and Wednesday, and a single opt
    // element is expected for them. Being handmade also brings in S1 and S5, which the first save
    // left out.
    use(byName("S1"), "DLH", "A320", "D-AIZA", 3, 20, 22, "DLH100").status = 1;
    gf_saveParkAirportFile();
    EXPECT_EQ(writtenStands("airports/learned/stock/EDDF.xml"),
              (std::vector<std::string>{"S1:1", "S2:1", "S3:0", "S4:0", "S5:0"}))
        << "a handmade airport's list is written whole";
}

TEST_F(ParkAirportSave, AFolderThatCannotBeMadeIsReportedAndTheLeavingGoesOn)
{
    g_parkAirportFileInfo.publisher = "P";
    // The temporary stream closes at the end of the statement, so a plain file named P exists
    // before the save needs a folder of that name.
    std::ofstream(g_learnedThirdPartyFolder / "P") << "a file where the folder belongs";
    g_standUpdates = 2;
    g_parkingSettingsChanged = true;
    g_parkAirport = Airport{"EDDF", "FRA", 50.0333, 8.5706, 364.0};
    g_staticParkingActive = true;
    lf_leaveParkAirport();
    EXPECT_EQ(message(), "10:01:00 saving \"airports/learned/thirdparty/P/EDDF.xml\" did not succeed");
    // The pending marks are cleared although nothing was written, so the failed save does not
    // leave them set for the next airport.
    EXPECT_EQ(g_standUpdates, 0);
    EXPECT_FALSE(g_parkingSettingsChanged.load());
    EXPECT_TRUE(g_parkAirport.code.empty()) << "the airport is left all the same";
    EXPECT_TRUE(g_stands.empty());
    EXPECT_FALSE(g_staticParkingActive.load());
}

} // namespace
