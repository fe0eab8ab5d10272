// The program log: rotation over several starts, the three line forms, the
// banner lines and the exception texts.
#include "foundation/exceptions.h"
#include "foundation/log.h"

#include "support/current_dir.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace {
std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// One start of the program as far as the log goes: open, write a line, close.
void oneRun(const std::string& line) {
    lf_openLog();
    gf_log(line);
    gf_closeLog();
}
} // namespace

TEST(LogRotation, KeepsTwoOlderGenerations) {
    struct Case {
        const char* name;
        const char* before;      // existing Log.txt, or null
        const char* before0;     // existing Log0.txt, or null
        const char* expect0;     // Log0.txt afterwards, or null for absent
        const char* expect00;    // Log00.txt afterwards, or null for absent
    } cases[] = {
        {"fresh folder", nullptr, nullptr, nullptr, nullptr},
        {"Log.txt only", "run1\r\n", nullptr, "run1\r\n", nullptr},
        {"Log.txt and Log0.txt", "run2\r\n", "run1\r\n", "run2\r\n", "run1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ScopedCurrentDir cwd(dir.path());
        if (c.before) writeFile("Log.txt", c.before);
        if (c.before0) writeFile("Log0.txt", c.before0);
        oneRun("new run");
        auto lines = readLines("Log.txt");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], "new run");
        EXPECT_EQ(fs::exists("Log0.txt"), c.expect0 != nullptr);
        if (c.expect0) {
            EXPECT_EQ(fileText("Log0.txt"), c.expect0);
        }
        EXPECT_EQ(fs::exists("Log00.txt"), c.expect00 != nullptr);
        if (c.expect00) {
            EXPECT_EQ(fileText("Log00.txt"), c.expect00);
        }
    }
}

TEST(LogRotation, ThreeStartsInARow) {
    TempDir dir;
    ScopedCurrentDir cwd(dir.path());
    oneRun("first");
    oneRun("second");
    oneRun("third");
    EXPECT_EQ(readLines("Log00.txt").back(), "first");
    EXPECT_EQ(readLines("Log0.txt").back(), "second");
    EXPECT_EQ(readLines("Log.txt").back(), "third");
}

TEST(LogRotation, NameWithoutDotIsLeftAlone) {
    TempDir dir;
    ScopedCurrentDir cwd(dir.path());
    writeFile("LOGFILE", "x");
    gf_rotateFile("LOGFILE");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST(LogRotation, UnrotatableLogKeepsThePreviousRunAndSaysWhy) {
    TempDir dir;
    ScopedCurrentDir cwd(dir.path());
    writeFile("Log.txt", "old\r\n");
    fs::create_directory("Log0.txt");  // neither moved nor copied over
    fs::create_directories("Log00.txt/kept");
    oneRun("new run");
    auto lines = readLines("Log.txt");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "old") << "the previous run's log is kept";
    EXPECT_NE(lines[1].find("(utc) Vantrell_P3D version"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("===> older logs not rotated ("), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("this log goes on after the previous one"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3], "new run");
}

TEST(LogOpen, UnopenableLogThrowsCode40) {
    TempDir dir;
    ScopedCurrentDir cwd(dir.path());
    fs::create_directory("Log.txt");
    try {
        lf_openLog();
        FAIL() << "no exception";
    } catch (const vtl::SysErrorException& e) {
        EXPECT_STREQ(e.what(), "sys error 40: Failed to write file Log.txt");
    }
    gf_log("nothing happens");  // the log is closed: writers do nothing
}

TEST(LogWriters, LineFormsHeaderAndLineEnds) {
    LogCapture log;
    gf_log(std::string("plain"));
    gf_log("");
    gf_logError("");
    gf_logError("bad thing");
    gf_logIndented("");
    gf_logIndented("more");
    gf_closeLog();
    gf_log("after close");
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(R"([A-Z][a-z]{2} [A-Z][a-z]{2} \d\d \d\d:\d\d:\d\d \d{4} \(utc\) Vantrell_P3D version 10\.9\.4 for Prepar3D v5/v6)")))
        << lines[0];
    const std::vector<std::string> expected{"plain", "", "===> ", "===> bad thing", "          ", "          more"};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), expected);
    // Every line ends in CR LF.
    const auto text = fileText(log.folder() / "Log.txt");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'));
}

// Texts with line breaks of their own (the banners) become lines that end in
// CR LF like all others: checked on the raw bytes of the file.
TEST(LogWriters, EmbeddedLineBreaksEndInCrLf) {
    LogCapture log;
    gf_log(gf_bannerLine(70, 0, true, false, "parameters"));
    gf_log(gf_bannerLine(70, 10, false, true, ""));
    gf_logError("two\nlines");
    gf_log("already\r\nright");
    gf_closeLog();
    const std::string text = fileText(log.folder() / "Log.txt");
    const std::string body = text.substr(text.find("\r\n") + 2);  // after the header
    const std::string stars = std::string(34, '*') + " parameters " + std::string(34, '*');
    EXPECT_EQ(body, "\r\n" + stars + "\r\n" + std::string(80, '*') + "\r\n\r\n" +
                        "===> two\r\nlines\r\nalready\r\nright\r\n");
}

TEST(LogWriters, BeforeOpeningNothingIsWritten) {
    TempDir dir;
    ScopedCurrentDir cwd(dir.path());
    gf_log("early");
    gf_logError("early");
    EXPECT_FALSE(fs::exists("Log.txt"));
}

TEST(BannerLine, Forms) {
    struct Case {
        std::int64_t width, extra;
        bool lead, trail;
        const char* text;
        std::string expected;
    } cases[] = {
        {3, 0, false, false, "", "****"},
        {4, 0, false, false, "abc", "abc"},
        {5, 0, false, false, "abc", "** abc **"},
        {8, 0, true, true, "ab", "\n*** ab ***\n"},
        {70, 10, false, true, "", std::string(80, '*') + "\n"},
        {70, 0, true, false, "parameters", "\n" + std::string(34, '*') + " parameters " + std::string(34, '*')},
    };
    for (const auto& c : cases) EXPECT_EQ(gf_bannerLine(c.width, c.extra, c.lead, c.trail, c.text), c.expected);
}

TEST(Exceptions, MessageTexts) {
    EXPECT_STREQ(vtl::UserErrorException(99, "abc").what(), "abc");
    EXPECT_STREQ(vtl::UserErrorException(98, "abc").what(), "98: abc");
    EXPECT_STREQ(vtl::UserErrorException(41, "X").what(), "41: X");
    EXPECT_STREQ(vtl::SysErrorException(0, "abc").what(), "sys error 0: abc");
    EXPECT_STREQ(vtl::SysErrorException(40, "X").what(), "sys error 40: X");
    // Both are runtime errors, caught as such by the central handlers.
    EXPECT_THROW(throw vtl::SysErrorException(1, "x"), std::runtime_error);
}
