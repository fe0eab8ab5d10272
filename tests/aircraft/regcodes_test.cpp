// The readers of the AIG regcodes and of the user's regcode text files.
#include "aircraft/regcodes.h"

#include "support/dbase_builder.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Runs the line parser over a table of inputs and checks three results separately: the entries
// made, the ok flag and the error line. They do not always go together: "AB,D-ABCD" clears the
// flag and still yields an entry for the good registration.
TEST(RegcodeLine, Forms)
{
    struct Case {
        const char* line;
        std::vector<RegcodeEntry> entries;
        bool ok;
        const char* logged;  // a part of the one error line, or "" for none
    };
    // The test creates no such file; the path is handed over because the error lines quote it.
    const fs::path file = "input/my_regcodes/mine.TXT";
    // The expected registrations are sorted and free of repeats, so D-ABCE,D-ABCD,D-ABCE becomes
    // D-ABCD, D-ABCE. The third field makes an entry special only when it is "#"; "x" does not.
    // Length is judged differently by position: "AB" passes as the only item but is wrong inside a
    // list, while the 13 characters of D-ABCDEFGHIJK are too many even alone.
    const std::vector<Case> cases = {
        {"Title A", {{"Title A", {}, false}}, true, ""},  // a title that must not be used
        {"Title A;D-ABCD", {{"Title A", {"D-ABCD"}, true}}, true, ""},  // a lone registration is special
        {"Title A;AB", {{"Title A", {"AB"}, true}}, true, ""},
        {"Title A;D-ABCDEFGHIJK", {}, false, "wrong regcode length \"D-ABCDEFGHIJK\" in input/my_regcodes/mine.TXT"},
        {"Title A;D-ABCD,D-ABCE", {{"Title A", {"D-ABCD", "D-ABCE"}, false}}, true, ""},
        {"Title A;D-ABCE,D-ABCD,D-ABCE;#", {{"Title A", {"D-ABCD", "D-ABCE"}, true}}, true, ""},
        {"Title A;D-ABCD,D-ABCE;x", {{"Title A", {"D-ABCD", "D-ABCE"}, false}}, true, ""},
        {"Title A;AB,D-ABCD", {{"Title A", {"D-ABCD"}, false}}, false, "wrong regcode length \"AB\" in"},
        {"Title A;AB,CD", {}, false, "input/my_regcodes/mine.TXT ; regs empty? "},
        {"Title A;", {}, true, ""},  // nothing bound: no entry, and no don't-use title either
        {"Title A;;#", {}, true, ""},
        {"Title A; , ;", {}, true, ""},
        // The lone-registration rule is for a field of one item: an empty item
        // of a list is of a wrong length and binds nothing.
        {"Title A;,ABCDE", {{"Title A", {"ABCDE"}, false}}, false, "wrong regcode length \"\" in"},
        {"Title A;ABCDE, ,;#", {{"Title A", {"ABCDE"}, true}}, false, "wrong regcode length \"\" in"},
        {"Title A;D-ABCD,", {{"Title A", {"D-ABCD"}, true}}, true, ""},  // a trailing comma makes no item
        {"a;b;c;d", {}, false, "input/my_regcodes/mine.TXT: wrong format \"a;b;c;d\""},
        // registrations bound to no title
        {";D-ABCD", {}, false, "input/my_regcodes/mine.TXT: wrong format \";D-ABCD\""},
        {" ;D-ABCD,D-ABCE;#", {}, false, "input/my_regcodes/mine.TXT: wrong format \" ;D-ABCD,D-ABCE;#\""},
        {"", {}, true, ""},
        {"   ", {}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A capture for each case, so an error line from one input cannot satisfy or spoil the
        // check of the next.
        LogCapture log;
        std::list<RegcodeEntry> entries;
        // Starts as true, so a false afterwards can only have come from the parser; a good line
        // has to leave it alone.
        bool ok = true;
        lf_parseRegcodeLine(c.line, file, entries, ok);
        EXPECT_EQ(std::vector<RegcodeEntry>(entries.begin(), entries.end()), c.entries);
        EXPECT_EQ(ok, c.ok);
        const auto lines = log.lines();
        // Error lines are known by their prefix at position 0; the same characters further inside
        // a line do not count.
        const bool anyError = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("===> ", 0) == 0;
        });
        // Tests the first character: an empty text means that no error line of any kind may
        // appear, which is stricter than the absence of one message.
        if (*c.logged)
            EXPECT_TRUE(log.contains(c.logged));
        else
            EXPECT_FALSE(anyError);
    }
}

TEST(RegcodeFiles, ReadsTheTextFilesOfTheFolderOnly)
{
    LogCapture log;
    const fs::path folder = "my_regcodes";
    fs::create_directories(folder / "sub");
    // Windows line ends on purpose: the titles compared below must come out without the carriage
    // return. "Title B" has no registration and still counts as an entry. This file and the next
    // also differ in the case of their extension, and both must be read.
    gf_writeFile(folder / "a.TXT", "Title A;D-ABCD\r\nTitle B\r\n");
    gf_writeFile(folder / "b.txt", "Title C;D-ABCE,D-ABCF;#\n");
    // Neither this file nor the one in the subfolder may be read: the first has another extension,
    // and the reader does not descend into folders.
    gf_writeFile(folder / "c.csv", "Title D;D-ABCG\n");
    gf_writeFile(folder / "sub" / "d.txt", "Title E;D-ABCH\n");
    std::list<RegcodeEntry> entries;
    EXPECT_TRUE(gf_readRegcodeFiles(folder, entries));
    std::vector<std::string> titles;
    for (const RegcodeEntry& e : entries) titles.push_back(e.title);
    // A folder is listed in no guaranteed order, so the titles are sorted before they are
    // compared.
    std::sort(titles.begin(), titles.end());
    EXPECT_THAT(titles, ElementsAre("Title A", "Title B", "Title C"));
    EXPECT_TRUE(log.contains("Processing regcodes file \"my_regcodes/a.TXT\""));
    EXPECT_TRUE(log.contains("3 liveries read"));

    // A wrong line makes the result false; what was read stays.
    gf_writeFile(folder / "a.TXT", "a;b;c;d\nTitle F;D-ABCI\n");
    // With b.txt gone, the single entry expected below can only come from the good second line of
    // a.TXT, the one after the malformed line.
    fs::remove(folder / "b.txt");
    entries.clear();
    EXPECT_FALSE(gf_readRegcodeFiles(folder, entries));
    ASSERT_EQ(entries.size(), 1u);
    // The log text is matched letter for letter; a count of one has a form of its own.
    EXPECT_TRUE(log.contains("1 liverie read"));

    entries.clear();
    // A folder that does not exist gives false and an error line, and no exception reaches the
    // caller.
    EXPECT_FALSE(gf_readRegcodeFiles("missing", entries));
    EXPECT_TRUE(log.contains("===> Error in reading regcode file missing, what: "));
}

TEST(AigRegcodes, ReadsTheLiveriesAndKeepsCopies)
{
    LogCapture log;
    fs::create_directory("input");
    const fs::path path = "input/AIG-regcodes.xml";
    // Four liveries are written but three are expected back: the one with the empty title is
    // dropped although it has a registration. Title A names D-ABCD twice to show that repeats are
    // removed.
    gf_writeFile(path, gf_aigRegcodesXml({{"Title A", {"D-ABCD", "D-AIMA", "D-ABCD"}, "true"},
                                          {"Title B", {}, ""},
                                          {"", {"D-EVTA"}, ""},
                                          {"Title C", {"N123AB"}, "0"}}));
    std::list<RegcodeEntry> entries;
    ASSERT_TRUE(gf_readAigRegcodes(path, entries));
    ASSERT_EQ(entries.size(), 3u);
    const RegcodeEntry& a = entries.front();
    EXPECT_EQ(a.title, "Title A");
    EXPECT_TRUE(a.special);
    // Distinct, in the order of the stored (scrambled) texts.
    std::vector<std::string> stored = {gf_scrambleRegcode("D-ABCD"), gf_scrambleRegcode("D-AIMA")};
    std::vector<std::string> expected = {"D-ABCD", "D-AIMA"};
    // The set is ordered by the scrambled texts, not by the readable ones. The expected order is
    // worked out from gf_scrambleRegcode, so the test holds whichever of the two texts sorts
    // first.
    if (stored[1] < stored[0]) std::swap(expected[0], expected[1]);
    EXPECT_EQ(std::vector<std::string>(a.regcodes.begin(), a.regcodes.end()), expected);
    // A livery without registrations is kept, with an empty set.
    EXPECT_EQ(std::next(entries.begin())->regcodes.size(), 0u);
    // The last livery carries "0", which reads as not special, whereas "true" on the first one
    // reads as special.
    EXPECT_FALSE(entries.back().special);
    EXPECT_TRUE(log.contains("3 liveries read from input/AIG-regcodes.xml"));
    // A successful read leaves a copy beside the source with "0" added to its name. The second
    // read finds that name taken and makes one with "00", so the earlier copy is not replaced.
    EXPECT_TRUE(fs::exists("input/AIG-regcodes0.xml"));

    gf_writeFile(path, gf_aigRegcodesXml({{"Title D", {"D-ABCD"}, ""}}));
    entries.clear();
    ASSERT_TRUE(gf_readAigRegcodes(path, entries));
    EXPECT_TRUE(log.contains("1 liverie read from input/AIG-regcodes.xml"));
    EXPECT_TRUE(fs::exists("input/AIG-regcodes00.xml"));

    // Cut off inside a tag, so the XML cannot be loaded: the result is false and no half-read
    // entry may be left in the list.
    gf_writeFile(path, "<AIG-regcodes><livery title=\"x\"");
    entries.clear();
    EXPECT_FALSE(gf_readAigRegcodes(path, entries));
    EXPECT_TRUE(log.contains("===> Failed to load input/AIG-regcodes.xml"));
    EXPECT_TRUE(entries.empty());
}

} // namespace
