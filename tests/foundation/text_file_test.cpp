// Text files of any encoding: probe and reader on byte arrays, the line rules,
// and the writers.
#include "foundation/text_file.h"

#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <list>

namespace fs = std::filesystem;

namespace {

// Binary mode, so that line ends and NUL bytes reach the file exactly as the case lists them.
void writeBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Reads the raw bytes, blanks and line ends included, so that the writer tests can tell CR LF from
// LF.
std::string fileBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// UTF-16 bytes of an ASCII/UTF-16 text, with the byte order mark first.
std::string utf16(const std::u16string& text, bool bigEndian)
{
    std::string out = bigEndian ? std::string("\xFE\xFF", 2) : std::string("\xFF\xFE", 2);
    // "A" is 0x0041 and becomes 00 41 in big-endian order, 41 00 in little-endian. A surrogate
    // pair is simply two such units, so a lone half can be written as well.
    for (const char16_t c : text) {
        const char lo = static_cast<char>(c & 0xFF);
        const char hi = static_cast<char>(c >> 8);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

struct EncodingCase {
    const char* name;
    // Bytes containing NUL need an explicit length, or the text would end at the first NUL. A
    // literal is split where a hex digit follows, since "\xBBA" would be read as one escape.
    std::string bytes;
    CharacterEncoding encoding;
    bool ok;
    // Expected lines are UTF-8 whatever the encoding of the input. For a case that fails, they are
    // the lines read before the bad one.
    std::vector<std::string> lines;
};

// GoogleTest finds this by the type's namespace and prints the case name in reports in place of a
// dump of the object's bytes.
void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class EncodingCases : public ::testing::TestWithParam<EncodingCase> {
protected:
    TempDir dir;
    LogCapture log;
};

// Runs once per case and sends the same bytes through the file reader and the memory reader, which
// must agree on both the result and the lines. The probe is checked on its own, so a wrong
// encoding is told apart from a wrong conversion.
TEST_P(EncodingCases, ProbeAndLines)
{
    const EncodingCase& c = GetParam();
    const fs::path file = dir.path() / "in.cfg";
    writeBytes(file, c.bytes);
    EXPECT_EQ(lf_characterEncoding(file), c.encoding);
    std::vector<std::string> lines;
    EXPECT_EQ(gf_readExtTextFileToStringVector(file, lines), c.ok);
    EXPECT_EQ(lines, c.lines);
    // The same bytes held in memory give the same lines.
    std::vector<std::string> fromBytes;
    EXPECT_EQ(gf_textLinesFromBytes(c.bytes, fromBytes), c.ok);
    EXPECT_EQ(fromBytes, c.lines);
}

// The line rules: LF ends a line, a CR just before it is dropped, and a lone CR stays in the text,
// so "a\r\nb\rc" gives "a" and "b\rc". A final LF adds no line. An empty file has no lines, but a
// file holding only the UTF-8 mark has one empty line. One invalid byte makes the whole file
// Windows-1252: beside a lone E9, even the valid pair C3 A9 turns into two characters. The case
// names become part of the test names and must stay unique, without blanks or hyphens.
INSTANTIATE_TEST_SUITE_P(
    Bytes, EncodingCases,
    ::testing::Values(
        EncodingCase{"Empty", "", CharacterEncoding::ANSI, true, {}},
        EncodingCase{"OneByte", "x", CharacterEncoding::ANSI, true, {"x"}},
        EncodingCase{"AnsiCrLfAndLoneCr", "a\r\nb\rc\r\n\r\nlast", CharacterEncoding::ANSI, true, {"a", "b\rc", "", "last"}},
        EncodingCase{"AnsiFinalLfAddsNoLine", "a\nb\n", CharacterEncoding::ANSI, true, {"a", "b"}},
        EncodingCase{"Utf8WithoutMarkUnchanged", "caf\xC3\xA9\n\xE2\x82\xAC", CharacterEncoding::ANSI, true,
                     {"caf\xC3\xA9", "\xE2\x82\xAC"}},
        // Bytes that are not UTF-8 are Windows-1252, the whole file alike.
        EncodingCase{"Windows1252", "caf\xE9\r\n\xC3\xA9 \x80\x9F\x81", CharacterEncoding::ANSI, true,
                     {"caf\xC3\xA9", "\xC3\x83\xC2\xA9 \xE2\x82\xAC\xC5\xB8\xC2\x81"}},
        EncodingCase{"Utf8CutShortIsWindows1252", "\xC3", CharacterEncoding::ANSI, true, {"\xC3\x83"}},
        EncodingCase{"Utf16LeWithoutMark", std::string("[\0A\0]\0\r\0\n\0\xE4\0", 12), CharacterEncoding::Unicode,
                     true, {"[A]", "\xC3\xA4"}},
        EncodingCase{"Utf16BeWithoutMark", std::string("\0x\0\n\0y", 6), CharacterEncoding::Unicode_big_endian, true,
                     {"x", "y"}},
        EncodingCase{"StrayNulBytesAreNoUtf16", std::string("abc\0def\n", 8), CharacterEncoding::ANSI, true,
                     {std::string("abc\0def", 7)}},
        EncodingCase{"Utf8Bom", "\xEF\xBB\xBF" "title=A\xC3\xA9\r\nx", CharacterEncoding::UTF8_with_BOM, true,
                     {"title=A\xC3\xA9", "x"}},
        EncodingCase{"Utf8BomOnly", "\xEF\xBB\xBF", CharacterEncoding::UTF8_with_BOM, true, {""}},
        EncodingCase{"EfBbWithoutBf", "\xEF\xBB" "ABC", CharacterEncoding::UTF8_with_BOM, true, {"BC"}},
        EncodingCase{"Utf16LeCrLf", utf16(u"[fltsim.0]\r\ntitle=x\r\n\r\nend", false), CharacterEncoding::Unicode, true,
                     {"[fltsim.0]", "title=x", "", "end"}},
        EncodingCase{"Utf16LeLfOnly", utf16(u"a\n\nb\n", false), CharacterEncoding::Unicode, true, {"a", "", "b"}},
        EncodingCase{"Utf16BeAndNonAscii", utf16(u"\u00c4rger\r\n\u65e5\u672c", true),
                     CharacterEncoding::Unicode_big_endian, true, {"\xC3\x84rger", "\xE6\x97\xA5\xE6\x9C\xAC"}},
        EncodingCase{"Utf16SurrogatePair", utf16(u"x\U0001F600y", false), CharacterEncoding::Unicode, true,
                     {"x\xF0\x9F\x98\x80y"}},
        EncodingCase{"Utf16UnpairedSurrogateFails", utf16(std::u16string(u"ok\r\nbad") + char16_t(0xD800) + u"\r\nmore", false),
                     CharacterEncoding::Unicode, false, {"ok"}},
        EncodingCase{"Utf16OddLastByteDropped", utf16(u"ab", false) + "c", CharacterEncoding::Unicode, true, {"ab"}}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

TEST(TextFile, MissingFileIsReportedAndFails)
{
    // Has to exist before the calls below so that it catches their messages; it also supplies the
    // folder.
    LogCapture log;
    const fs::path missing = log.folder() / "nope.cfg";
    std::vector<std::string> lines;
    EXPECT_EQ(lf_characterEncoding(missing), CharacterEncoding::none_found);
    EXPECT_FALSE(gf_readExtTextFileToStringVector(missing, lines));
    // Error 2 is the system's "no such file or directory".
    EXPECT_TRUE(log.contains("cannot open file " + missing.string() + " for character encoding, err: 2"));
    // Calls the reader without the probe, so it has to notice the missing file by itself.
    EXPECT_FALSE(lf_readTextFileByEncoding(CharacterEncoding::ANSI, missing, lines));
    TextFile tf{missing, {}};
    EXPECT_EQ(tf.readLines(10), nullptr);
}

TEST(TextFile, AFolderIsNotAReadableFile)
{
    LogCapture log;
    std::vector<std::string> lines;
    // On Linux a folder can be opened for reading and fails only when it is read, so a successful
    // open does not prove that there is a file.
    EXPECT_FALSE(gf_readExtTextFileToStringVector(log.folder(), lines));
    // The error number is left out of the comparison; only the text before it is fixed.
    EXPECT_TRUE(log.contains("cannot open file " + log.folder().string() + " for character encoding, err: "));
    TextFile tf{log.folder(), {}};
    EXPECT_EQ(tf.readLines(1), nullptr);
}

TEST(TextFile, ReadLinesGivesNullForAnEmptyFile)
{
    TempDir dir;
    writeBytes(dir.path() / "empty.txt", "");
    writeBytes(dir.path() / "two.txt", "a\r\nb");
    TextFile empty{dir.path() / "empty.txt", {}};
    // Null here means that there are no lines, not only that opening failed.
    // gf_readExtTextFileToStringVector differs: it reports success for an empty file.
    EXPECT_EQ(empty.readLines(4), nullptr);
    TextFile two{dir.path() / "two.txt", {}};
    ASSERT_NE(two.readLines(4), nullptr);
    EXPECT_THAT(two.lines, ::testing::ElementsAre("a", "b"));
}

TEST(TextFile, ListReaderAppends)
{
    TempDir dir;
    writeBytes(dir.path() / "l.txt", "x\ny\n");
    TextFileIn in;
    ASSERT_TRUE(in.open(dir.path() / "l.txt"));
    // The item already in the list shows that readLines adds to the end and does not clear the
    // list first.
    std::list<std::string> lines{"first"};
    in.readLines(lines);
    EXPECT_THAT(lines, ::testing::ElementsAre("first", "x", "y"));
}

TEST(TextFile, WritersEndLinesWithCrLfAndTruncate)
{
    TempDir dir;
    const fs::path f = dir.path() / "out.txt";
    // The old content is longer than anything written below, so leftover bytes would show if a
    // writer did not truncate the file.
    writeBytes(f, "old content that is longer");
    EXPECT_TRUE(gf_writeLinesToFile({"a", "", "b"}, f));
    // The last line gets its CR LF too, and an empty line is a CR LF alone.
    EXPECT_EQ(fileBytes(f), "a\r\n\r\nb\r\n");
    EXPECT_TRUE(gf_writeListToFile({"x"}, f));
    EXPECT_EQ(fileBytes(f), "x\r\n");
    // The flag decides whether CR LF is added; with false the text is written exactly as given.
    EXPECT_TRUE(gf_writeTextFile("no end", f, false));
    EXPECT_EQ(fileBytes(f), "no end");
    EXPECT_TRUE(gf_writeTextFile("with end", f, true));
    EXPECT_EQ(fileBytes(f), "with end\r\n");
    // and read back by the reader
    std::vector<std::string> lines;
    // The CR LF added by the writer is removed again and does not turn into an extra empty line.
    EXPECT_TRUE(gf_readExtTextFileToStringVector(f, lines));
    EXPECT_THAT(lines, ::testing::ElementsAre("with end"));
}

TEST(TextFile, WritersFailWhenTheFileCannotBeOpened)
{
    TempDir dir;
    // The parent folder does not exist, and the writers do not create it. They return false and do
    // not throw.
    const fs::path f = dir.path() / "no-such-folder" / "out.txt";
    EXPECT_FALSE(gf_writeTextFile("x", f, true));
    EXPECT_FALSE(gf_writeLinesToFile({"x"}, f));
    EXPECT_FALSE(gf_writeListToFile({"x"}, f));
}

TEST(TextFile, WriteFailureOnAFullDeviceIsNotSuccess)
{
    // /dev/full is a Linux device that opens normally but refuses each write as if the disk were
    // full. Systems without it skip the test.
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    // A successful open is not enough here: the failure comes only when data reaches the device. 1
    // << 16 is 65536 characters, more than a stream usually buffers; a short text might not fail
    // until the flush or close.
    EXPECT_FALSE(gf_writeLinesToFile({std::string(1 << 16, 'x')}, "/dev/full"));
    EXPECT_FALSE(gf_writeTextFile(std::string(1 << 16, 'x'), "/dev/full", false));
}

}  // namespace
