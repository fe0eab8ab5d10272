// Arbitrary bytes where the program expects its files: parameters.xml, text
// files of other programs and the registry file. Nothing may crash, every
// option keeps a value within its limits, and the user's file is kept.
#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "foundation/sim_detect.h"
#include "foundation/text_file.h"
#include "platform/registry.h"

#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

// Gives 0 to maxLen bytes, each picked from `alphabet`; a character listed twice comes up twice as
// often. The alphabet must not be empty, since size() - 1 would wrap to the largest size. The
// callers seed their generators with fixed numbers, so a failing run can be repeated.
std::string randomBytes(std::mt19937& rng, std::size_t maxLen, const std::string& alphabet)
{
    std::uniform_int_distribution<std::size_t> len(0, maxLen);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string s(len(rng), '\0');
    for (char& c : s) {
        c = alphabet[pick(rng)];
    }
    return s;
}

void writeFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Bytes are picked singly, so the words here only supply letters. The markup signs make tags
// likely, and the last five bytes are those of the UTF-8 and UTF-16 byte order marks.
std::string xmlish()
{
    return "<>/=\"' \t\n\r!?-[]&;#x0123456789abcdefparameter name value LATERAL_RANGE lfolder1 LOG true \xEF\xBB\xBF\xFF\xFE";
}

TEST(BadInput, ParametersFileOfAnyContent)
{
    TempDir data;
    LogCapture log;
    gf_setDataFolder(data.path());
    std::mt19937 rng(12345);
    for (int i = 0; i < 60; ++i) {
        std::string body = randomBytes(rng, 200, xmlish());
        // Every third body gets a proper root around it, to take the random part past the first
        // tag.
        if (i % 3 == 0) {
            body = "<parameters>" + body + "</parameters>";
        }
        writeFile(data.path() / "parameters.xml", body);
        gf_loadParameters();
        EXPECT_GE(LATERAL_RANGE.value, LATERAL_RANGE.minValue);
        EXPECT_LE(LATERAL_RANGE.value, LATERAL_RANGE.maxValue);
        EXPECT_GE(MATCHING_DEPTH.value, 1);
        EXPECT_LE(MATCHING_DEPTH.value, 4);
        EXPECT_GE(g_rangeNm.load(), 2.0);
        ASSERT_TRUE(fs::exists(data.path() / "parameters.xml"));
    }
    // every file that did not parse is still there, beside the new one
    int kept = 0;
    // rfind with position 0 is a prefix test, so a name counts whatever follows the .bad.
    for (const auto& e : fs::directory_iterator(data.path())) {
        kept += e.path().filename().string().rfind("parameters.xml.bad", 0) == 0 ? 1 : 0;
    }
    EXPECT_GT(kept, 0);
    // The data folder is a global setting, so it is reset here to keep later tests from inheriting
    // the temporary one.
    gf_setDataFolder({});
}

TEST(BadInput, TextFilesOfAnyBytes)
{
    TempDir dir;
    LogCapture log;
    std::mt19937 rng(777);
    std::string all;
    for (int c = 0; c < 256; ++c) {
        all.push_back(static_cast<char>(c));
    }
    for (int i = 0; i < 200; ++i) {
        std::string bytes = randomBytes(rng, 300, all);
        // After the empty start come the two UTF-16 marks, the UTF-8 mark, and that mark cut short
        // after two bytes; i % 5 gives each start 40 of the 200 rounds.
        static const char* const kMarks[] = {"", "\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF", "\xEF\xBB"};
        bytes = std::string(kMarks[i % 5]) + bytes;
        writeFile(dir.path() / "x.cfg", bytes);
        std::vector<std::string> lines;
        const bool ok = gf_readExtTextFileToStringVector(dir.path() / "x.cfg", lines);
        // Refusing a file is allowed; one that is accepted must come out split, with no line feed
        // left inside a line.
        if (ok) {
            for (const std::string& line : lines) {
                EXPECT_EQ(line.find('\n'), std::string::npos);
            }
        }
    }
}

TEST(BadInput, RegistryFileOfAnyContent)
{
    TempDir dir;
    LogCapture log;
    gf_setRegistryFile(dir.path() / "registry.reg");
    std::mt19937 rng(4242);
    const std::string alphabet = "[]\"\\=@; \t\r\nHKLMSOFTWARE Lockheed Martin Prepar3D v5 v6 SetupPath Drives C:\xFF\xFE";
    for (int i = 0; i < 100; ++i) {
        // The results of the lookups are thrown away, as they only have to return for whatever
        // content is here.
        writeFile(dir.path() / "registry.reg", randomBytes(rng, 300, alphabet));
        (void)lf_p3dKeyExists(5);
        (void)lf_p3dSetupPath(6);
        (void)gf_driveFolder('C');
        // force a fresh read next round even within the file clock's resolution
        fs::last_write_time(dir.path() / "registry.reg", fs::file_time_type::clock::now() + std::chrono::seconds(i + 1));
    }
    gf_setRegistryFile({});
}

}  // namespace
