// Where airport files are found: the lookup order, redirect files and their
// safe forms, the learned file of a source, and the safe folder names.
#include "airports/airport_lookup.h"
#include "airports/airport_paths.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// Writes in binary mode so that carriage returns and blanks reach the lookup exactly as a row
// spells them. The stream is a temporary that closes at the end of its statement, so the file is
// complete when the helper returns.
void lf_put(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Each row puts down its files, looks up EDDF and compares both the returned source and the error
// output. A redirect whose target is blank or lacks a lower-case .xml is passed over without an
// error line, while a climbing, absolute, drive or address target is logged. In both cases the
// search goes on, first to the xml beside the redirect and then to the next folder.
TEST(AirportLookup, OrderAndRedirects)
{
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::string>> files;  // path, content
        // The expected return value, with "" for no file found. A redirect's target comes back as
        // written, with %20 and backslashes kept.
        std::string source;
        std::string logged;  // "" for no error line
    };
    const std::string xml = "<parkpositions/>";
    const std::vector<Case> cases = {
        {"redirect beats its folder's xml",
         {{"airports/my_thirdparty/EDDF.txt", "archive/thirdparty/Some%20Publisher/EDDF.xml\r\n"},
          {"airports/my_thirdparty/EDDF.xml", xml}},
         "archive/thirdparty/Some%20Publisher/EDDF.xml", ""},
        {"carriage return and blanks are cut",
         {{"airports/my_ORBX/EDDF.txt", "airports\\my_thirdparty\\X\\EDDF.xml  \t \r\nsecond line\r\n"}},
         "airports\\my_thirdparty\\X\\EDDF.xml", ""},
        {"third-party folder before the simaddon folder",
         {{"airports/my_ORBX/EDDF.xml", xml}, {"airports/my_thirdparty/EDDF.xml", xml}},
         "airports/my_thirdparty/EDDF.xml", ""},
        {"an empty target counts as unreadable",
         {{"airports/my_thirdparty/EDDF.txt", "   \r\n"}, {"airports/my_ORBX/EDDF.xml", xml}},
         "airports/my_ORBX/EDDF.xml", ""},
        {"an upper-case extension leaves no target",
         {{"airports/my_thirdparty/EDDF.txt", "ARCHIVE/SIMADDON/EDDF.XML"}, {"airports/my_thirdparty/EDDF.xml", xml}},
         "airports/my_thirdparty/EDDF.xml", ""},
        {"an empty redirect file",
         {{"airports/my_thirdparty/EDDF.txt", ""}, {"airports/my_thirdparty/EDDF.xml", xml}},
         "airports/my_thirdparty/EDDF.xml", ""},
        {"a target climbing out of the folders",
         {{"airports/my_thirdparty/EDDF.txt", "airports/../../../home/user/.bashrc.xml"},
          {"airports/my_ORBX/EDDF.xml", xml}},
         "airports/my_ORBX/EDDF.xml", "names an unsafe path"},
        {"an absolute target", {{"airports/my_thirdparty/EDDF.txt", "/etc/passwd.xml"}}, "", "names an unsafe path"},
        {"a target with a drive",
         {{"airports/my_ORBX/EDDF.txt", "C:\\Windows\\evil.xml"}, {"airports/my_ORBX/EDDF.xml", xml}},
         "airports/my_ORBX/EDDF.xml", "names an unsafe path"},
        {"a full address", {{"airports/my_ORBX/EDDF.txt", "http://elsewhere.example/EDDF.xml"}}, "",
         "names an unsafe path"},
        {"nothing anywhere", {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row and before its files, so that an error line of one row cannot
        // satisfy or spoil the check of the next.
        LogCapture log;
        for (const auto& [path, content] : c.files) lf_put(path, content);
        // None of the rows creates the file a redirect names, so a target is returned without a
        // test that it exists.
        EXPECT_EQ(gf_findAirportFile("EDDF"), c.source);
        if (c.logged.empty())
            EXPECT_FALSE(log.contains("===>"));
        else
            EXPECT_TRUE(log.contains(c.logged));
    }
}

// Availability and lookup may disagree: a folder named like the redirect satisfies the existence
// test, yet yields no target, so the lookup still returns "".
TEST(AirportLookup, AvailabilityOnlyAsksWhetherTheFilesExist)
{
    LogCapture log;
    EXPECT_FALSE(gf_airportFileAvailable("EDDF"));
    fs::create_directories("airports/my_ORBX/EDDF.txt");  // exists, but no redirect can be read from it
    EXPECT_TRUE(gf_airportFileAvailable("EDDF"));
    EXPECT_EQ(gf_findAirportFile("EDDF"), "");
}

TEST(AirportLookup, CodesThatCannotNameAFile)
{
    LogCapture log;
    // Planted where "../secret" would lead from a folder such as airports/my_ORBX, so a code
    // joined to the path unchecked would find a real file.
    lf_put("airports/secret.xml", "<parkpositions/>");
    // Covers both slashes, the colon, dots alone, the empty code and one of 14 characters. The log
    // is read once after the loop, so it shows that a refusal is reported, not that each of them
    // is.
    for (const std::string code : {"../secret", "", "A/B", "EDDF\\..", "..", "A:B", "TOOLONGCODE123"}) {
        EXPECT_EQ(gf_findAirportFile(code), "") << code;
        EXPECT_FALSE(gf_airportFileAvailable(code)) << code;
    }
    EXPECT_TRUE(log.contains("cannot name an airport file"));
}

// The error text is both returned and logged. Only its start and end are compared, which leaves
// open what precedes the source path inside the quotes. A failed download must also leave no file
// at the target.
TEST(AirportLookup, FailedDownloadIsReported)
{
    LogCapture log;
    const std::string message = lf_downloadAirportFile("archive/stock/EDDF.xml", "airports/park_airport.xml");
    EXPECT_TRUE(message.starts_with("failed to download: \"")) << message;
    EXPECT_TRUE(message.ends_with("archive/stock/EDDF.xml\"")) << message;
    EXPECT_TRUE(log.contains(message));
    EXPECT_FALSE(fs::exists("airports/park_airport.xml"));
}

TEST(AirportPaths, LearnedFileOfASource)
{
    struct Case {
        std::string source, publisher;
        fs::path learned;
    };
    // The my_ folders map to the learned folder of their kind, and my_thirdparty is matched as a
    // prefix, so my_thirdparty2024 counts too. The publisher adds a folder level for third-party
    // sources only, and none when it is empty. In "../../../etc" the slashes become underscores
    // and the leading dots go, which gives "_.._.._etc". A source outside airports and archive
    // comes back unchanged.
    const std::vector<Case> cases = {
        {"archive/stock/EDDF.xml", "stock", "airports/learned/stock/EDDF.xml"},
        {"archive/thirdparty/Some%20Publisher/EDDF.xml", "Some Publisher",
         "airports/learned/thirdparty/Some Publisher/EDDF.xml"},
        {"archive/simaddon/LOWI.xml", "simaddon", "airports/learned/simaddon/LOWI.xml"},
        {"airports\\my_thirdparty\\LOWI.xml", "P", "airports/learned/thirdparty/P/LOWI.xml"},
        {"airports/my_thirdparty2024/LOWI.xml", "P", "airports/learned/thirdparty/P/LOWI.xml"},
        {"airports/my_thirdparty/LOWI.xml", "", "airports/learned/thirdparty/LOWI.xml"},
        {"airports/my_ORBX/LOWI.xml", "simaddon", "airports/learned/simaddon/LOWI.xml"},
        {"airports/my_thirdparty/LOWI.xml", "../../../etc", "airports/learned/thirdparty/_.._.._etc/LOWI.xml"},
        {"airports/my_thirdparty/LOWI.xml", "C:\\Users", "airports/learned/thirdparty/C__Users/LOWI.xml"},
        {"airports/other/LOWI.xml", "P", "airports/learned/other/LOWI.xml"},
        {"elsewhere/LOWI.xml", "P", "elsewhere/LOWI.xml"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lf_learnedFilePath(c.source, c.publisher), c.learned) << c.source << " / " << c.publisher;
}

TEST(AirportPaths, SafeNames)
{
    struct Case {
        std::string text, folder;
    };
    // Separators, control characters and reserved signs are replaced one for one, so the six signs
    // after "Ab" give six underscores. Dots and blanks are then cut from both ends, and a name
    // with nothing left becomes "unknown".
    for (const Case& c : std::vector<Case>{{"Some Publisher", "Some Publisher"},
                                           {"a/b\\c:d", "a_b_c_d"},
                                           {"..", "unknown"},
                                           {"", "unknown"},
                                           {" . ", "unknown"},
                                           {"x\ny\tz", "x_y_z"},
                                           {"Ab*?\"<>|", "Ab______"},
                                           {".hidden.", "hidden"}})
        EXPECT_EQ(gf_safeFolderName(c.text), c.folder) << c.text;

    // Dots are refused only as a whole path part: "a..b" is an ordinary name, "a/.." is not.
    for (const std::string ok : {"archive/stock/EDDF.xml", "airports\\my_thirdparty\\X\\EDDF.xml", "a..b/c.xml"})
        EXPECT_TRUE(gf_isSafeRelativePath(ok)) << ok;
    // The explicit length 7 keeps the null character and what follows it, which a plain literal
    // would lose on conversion to a string.
    for (const std::string& bad : std::vector<std::string>{"", "/abs.xml", "\\abs.xml", "C:x.xml", "a/../b.xml", "..\\b.xml", "a/..",
                                  std::string("a\0b.xml", 7), "a\x01.xml"})
        EXPECT_FALSE(gf_isSafeRelativePath(bad)) << bad;

    // The code's case is kept, which matters on file systems that tell EDDF from eddf.
    EXPECT_EQ(gf_xmlFileName("eddf"), "eddf.xml");
    EXPECT_EQ(gf_txtFileName("EDDF"), "EDDF.txt");
}

} // namespace
