// Versions, XML attribute readers, the meta block and the saver.
#include "foundation/options.h"
#include "foundation/version.h"
#include "foundation/xml.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <random>
#include <regex>

namespace {

TEST(Version, ParseTexts)
{
    struct Case {
        std::string text;
        Version v;
    };
    // A separator may be any single character, so "12345" reads as 1, 3 and 5 with the 2 and the 4
    // as separators. Fields are taken in order and reading stops at the first one that fails:
    // "1.99999999999.1" keeps major 1 but drops the valid patch, and the JSON text with minor "x"
    // likewise keeps just major 11.
    for (const Case& c : {Case{"10.9.4", {10, 9, 4}}, Case{"10-9-4", {10, 9, 4}}, Case{"", {0, 0, 0}},
                          Case{"v10.9.4", {0, 0, 0}}, Case{"10.9", {0, 0, 0}}, Case{"1.2.3.4", {0, 0, 0}},
                          Case{"12345", {1, 3, 5}}, Case{"99999999999.1.1", {0, 0, 0}}, Case{"1.99999999999.1", {1, 0, 0}},
                          Case{R"({"major":10,"minor":9,"patch":5})", {10, 9, 5}}, Case{R"({"major":11})", {11, 0, 0}},
                          Case{R"({"major":11,"minor":"x","patch":1})", {11, 0, 0}},
                          Case{R"({"major":18446744073709551615})", {0, 0, 0}}, Case{"[1,2,3]", {0, 0, 0}},
                          Case{"{broken", {0, 0, 0}}}) {
        EXPECT_EQ(gf_parseVersion(c.text), c.v) << c.text;
    }
}

// The dotted form is the whole-text match of "(\d+).(\d+).(\d+)" as a
// backtracking regular expression finds its groups: short texts of digits,
// separators and line ends against std::regex itself.
TEST(Version, DottedFormMatchesTheRegularExpression)
{
    // The dots are unescaped on purpose of the match: each stands for any character except a line
    // end, which is why the alphabet below holds both \n and \r.
    const std::regex dotted("(\\d+).(\\d+).(\\d+)");
    const std::string alphabet = "0123456789.-x\n\r";
    // The fixed seed makes the 20000 texts the same on each run with the same library, so a
    // failure can be repeated.
    std::mt19937 random(20261227);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const std::size_t length = random() % 11;
        // Positions 0, 3, 6 and 9 draw from the first ten characters of the alphabet, which must
        // therefore stay the digits. Without this bias far fewer texts would match and the
        // comparison would mostly see 0.0.0.
        for (std::size_t k = 0; k < length; ++k) text += alphabet[random() % (k % 3 == 0 ? 10 : alphabet.size())];
        Version expected;
        std::smatch groups;
        if (std::regex_match(text, groups, dotted)) {
            int* fields[] = {&expected.major, &expected.minor, &expected.patch};
            for (int g = 0; g < 3; ++g) {
                const std::string digits = groups[g + 1].str();
                int value = 0;
                const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
                // A group that does not fit an int ends the reading and leaves the later fields at
                // 0, as the parser is expected to do. Texts here have at most 10 characters, so a
                // group has at most 6 digits; the overflow itself is covered by the fixed cases.
                if (ec != std::errc() || end != digits.data() + digits.size()) break;
                *fields[g] = value;
            }
        }
        ASSERT_EQ(gf_parseVersion(text), expected) << '"' << text << '"';
    }
}

// These lengths are checked against fixed results and not against std::regex, whose common
// implementations recurse along the text and can run out of stack on long input.
TEST(Version, ThousandsOfDigits)
{
    const std::string many(5000, '7');
    EXPECT_EQ(gf_parseVersion(many + "x"), (Version{0, 0, 0}));
    // The greedy first group takes 4996 of the 5000 digits and leaves one for each separator and
    // each other group.
    EXPECT_EQ(gf_parseVersion(many), (Version{0, 0, 0}));             // the first group does not fit an int
    EXPECT_EQ(gf_parseVersion("1.2." + many), (Version{1, 2, 0}));  // nor does the third
    // The value decides, not the number of digits: 5000 leading zeros before the 4 still give
    // patch 4.
    EXPECT_EQ(gf_parseVersion("10.9." + std::string(5000, '0') + "4"), (Version{10, 9, 4}));
    EXPECT_EQ(gf_parseVersion(many + ".1.1"), (Version{0, 0, 0}));
}

TEST(Version, TextsAndOrder)
{
    EXPECT_EQ((Version{10, 9, 4}).toString(), "10.9.4");
    EXPECT_EQ((Version{10, 9, 4}).text(), "10.9.4");
    // The meta block test expects this same version as text, so a new program version means
    // changing both places.
    EXPECT_EQ(g_programVersion(), (Version{10, 9, 4}));
    // Major, minor and patch are compared in that order, so the larger patch 99 does not lift 10.8
    // above 10.9.
    EXPECT_LT((Version{10, 8, 99}), (Version{10, 9, 0}));
}

TEST(Xml, AttributeReaders)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<a t="x" t2="y" b1="yes" b2="no" b3="True" b4="0" b5="" i="-42" h="0x1F" d="3.25e1" />)"));
    const pugi::xml_node a = doc.child("a");
    EXPECT_EQ(gf_attributeText(a, "t"), "x");
    EXPECT_EQ(gf_attributeText(a, "missing"), "");
    EXPECT_TRUE(gf_attributeBool(a, "b1"));
    EXPECT_FALSE(gf_attributeBool(a, "b2"));
    EXPECT_TRUE(gf_attributeBool(a, "b3"));
    EXPECT_FALSE(gf_attributeBool(a, "b4"));
    EXPECT_FALSE(gf_attributeBool(a, "b5"));
    EXPECT_EQ(gf_attributeInt(a, "i"), -42);
    EXPECT_EQ(gf_attributeInt(a, "h"), 31);
    // Text that is no number reads as 0, just like a missing attribute, so a caller cannot tell
    // either from a real 0.
    EXPECT_EQ(gf_attributeInt(a, "t"), 0);
    EXPECT_DOUBLE_EQ(gf_attributeDouble(a, "d"), 32.5);
    EXPECT_EQ(gf_attributeDouble(a, "missing"), 0.0);
    // A default-constructed node is pugixml's null handle. The readers must accept it, so callers
    // can pass on the result of a failed child lookup unchecked.
    const pugi::xml_node none;
    EXPECT_EQ(gf_attributeText(none, "t"), "");
    EXPECT_EQ(gf_attributeInt(none, "i"), 0);
}

TEST(Xml, MetaBlockWrittenAndChecked)
{
    LogCapture log;
    pugi::xml_document doc;
    ASSERT_TRUE(gf_appendMeta(doc));
    const pugi::xml_node meta = doc.child("meta");
    std::vector<std::string> names;
    for (pugi::xml_node info : meta.children("info")) {
        names.emplace_back(info.attribute("name").value());
        // The order of the attributes is part of the format: name first, value last.
        EXPECT_STREQ(info.first_attribute().name(), "name");
        EXPECT_STREQ(info.last_attribute().name(), "value");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"author", "version", "date", "copyright"}));
    EXPECT_STREQ(meta.find_child_by_attribute("info", "name", "author").attribute("value").value(), "Vantrell_P3D");
    EXPECT_STREQ(meta.find_child_by_attribute("info", "name", "version").attribute("value").value(), "10.9.4");
    EXPECT_FALSE(g_metaCopyright.getValue().empty());

    // The check reads the block just written back into the g_meta options, which the lines below
    // compare with it.
    EXPECT_TRUE(gf_checkMeta(doc));
    EXPECT_EQ(g_metaAuthor.getValue(), "Vantrell_P3D");
    EXPECT_EQ(g_metaVersion.getValue(), "10.9.4");
    // The date changes from run to run, so it is compared with the block's own entry instead of a
    // fixed text.
    EXPECT_EQ(g_metaDate.getValue(), gf_attributeText(meta.find_child_by_attribute("info", "name", "date"), "value"));
    EXPECT_FALSE(log.contains("meta data incorrect?"));
}

TEST(Xml, MetaWithoutDateFailsAfterReadingTheAuthor)
{
    LogCapture log;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(
        R"(<meta><info name="author" value="someone" /><info name="version" value="1.2.3" /></meta>)"));
    // A marker that shows how far the check gets. Author is read first, then the missing date ends
    // it, so the version 1.2.3 in the document never replaces "before".
    g_metaVersion.setValue("before");
    EXPECT_FALSE(gf_checkMeta(doc));
    EXPECT_EQ(g_metaAuthor.getValue(), "someone");
    EXPECT_EQ(g_metaDate.getValue(), "");
    EXPECT_EQ(g_metaVersion.getValue(), "before");
    EXPECT_TRUE(log.contains("===> meta data incorrect?"));
}

TEST(Xml, SaveLogsAndWritesWholeFiles)
{
    LogCapture log;
    pugi::xml_document doc;
    doc.append_child("root").append_child("x").append_attribute("a") = "1";
    const auto path = log.folder() / "out.xml";
    EXPECT_TRUE(gf_saveXml(doc, path));
    EXPECT_TRUE(log.contains("\"" + path.string() + "\" saved"));
    // Binary mode keeps line ends untranslated, so the comparison below sees the exact bytes.
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(text, "<?xml version=\"1.0\"?>\n<root>\n\t<x a=\"1\" />\n</root>\n");
    // No ".tmp" file may remain beside the target after a successful save.
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));

    // The folder "missing" does not exist, so the file cannot be created. The saver must report
    // that by its result and a log line.
    const auto bad = log.folder() / "missing" / "out.xml";
    EXPECT_FALSE(gf_saveXml(doc, bad));
    EXPECT_TRUE(log.contains("could not save to \"" + bad.string() + "\""));
}

}  // namespace
