// The version check against a local update server, and the version step.
#include "update/version_check.h"

#include "foundation/exceptions.h"
#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "update/downloads.h"

#include "support/dbase_builder.h"
#include "support/http_server.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr const char* kManualDownload =
    "The downloading/unzipping of the new version failed? Try manually via fenmarq website";

std::string lf_fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Serves a release folder and turns the result of the check into a text. An empty text from
// check() means that the start-up goes on, which also holds when a download failed; the log tells
// those cases apart.
class VersionCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(release);
        ::setenv("VNTR_DOWNLOAD_BASE", server.url("downloads/").c_str(), 1);
    }
    void TearDown() override { ::unsetenv("VNTR_DOWNLOAD_BASE"); }
    void serveVersion(const std::string& text) { gf_writeFile(release / "version_P3D.json", text); }
    void serveInstaller(const std::string& version, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        // The name has to match the one the check builds from the version it read, or the
        // installer is not found.
        gf_writeZip(release / ("setup_Vantrell_P3D_d_v" + version + ".zip"), entries);
    }
    // The text of the UserErrorException thrown, or "" when none was.
    std::string check()
    {
        try {
            // Other exception types are not caught here, so they reach the test framework and fail
            // the test.
            gf_checkForNewVersion();
        } catch (const vtl::UserErrorException& e) {
            return e.what();
        }
        return "";
    }

    // Declared first because release and server take their paths from it while they are
    // initialised.
    LogCapture log;
    fs::path release = log.folder() / "server" / "downloads" / "release";
    HttpServer server{log.folder() / "server"};
};

TEST_F(VersionCheck, OnlyANewerVersionFetchesItsInstaller)
{
    struct Case {
        const char* file;
        const char* version;  // the installer asked for, or ""
    };
    // The running version is 10.9.4, so 10.8.9 and 10.9.4 itself fetch nothing. 10.10.0 is newer
    // because parts compare as numbers; as text it would sort before 10.9.4. The file may be plain
    // text, of which the first line counts, or JSON with the three parts.
    for (const Case& c : {Case{"10.8.9", ""}, Case{"10.9.4", ""}, Case{"10.10.0", "10.10.0"},
                          Case{"11.0.0\r\nnotes", "11.0.0"}, Case{R"({"major":10,"minor":9,"patch":5})", "10.9.5"}}) {
        SCOPED_TRACE(c.file);
        serveVersion(c.file);
        const std::string shown = check();
        if (*c.version) {
            // No installer is served here, so a newer version shows as one request and a logged
            // failure. The versions in the table differ, which keeps the request counts of the
            // rounds apart.
            EXPECT_EQ(server.requests(std::string("downloads/release/setup_Vantrell_P3D_d_v") + c.version + ".zip"), 1);
            EXPECT_TRUE(log.contains(std::string("Downloading program installer file version ") + c.version +
                                     " failed"));
        }
        EXPECT_EQ(shown, "");
        // The fetched version file is removed whether or not a newer version was found.
        EXPECT_FALSE(fs::exists("version.json"));
    }
}

TEST_F(VersionCheck, UnpackedInstallerStopsTheStartUp)
{
    serveVersion("10.10.0");
    // The installer lies in a subfolder and ends in .EXE in capitals; it is still found among the
    // folder and the text file, and is unpacked under a fixed name in the current folder.
    serveInstaller("10.10.0", {{"docs/", ""}, {"readme.txt", "read me"}, {"setup/Setup_Vantrell.EXE", "MZ installer"}});
    const std::string shown = check();
    // The message carries the full path, since the user is to start the file outside the program.
    EXPECT_EQ(shown, "New version 10.10.0 available. Exit here, and run as administrator:   \"" +
                         (log.folder() / "install_new_version.exe").string() + "\"");
    EXPECT_EQ(lf_fileText("install_new_version.exe"), "MZ installer");
    EXPECT_FALSE(fs::exists("setup_Vantrell_P3D_d_v10.10.0.zip"));
    EXPECT_TRUE(log.contains("downloaded setup_Vantrell_P3D_d_v10.10.0.zip"));
    EXPECT_TRUE(log.contains("setup_Vantrell_P3D_d_v10.10.0.zip unzipped to install_new_version.exe"));
}

TEST_F(VersionCheck, ArchiveWithoutExactlyOneInstallerFails)
{
    serveVersion("10.10.0");
    // No installer, two of them, and a folder whose name ends in .exe, which does not count as
    // one.
    for (const auto& entries : std::vector<std::vector<std::pair<std::string, std::string>>>{
             {{"readme.txt", "read me"}}, {{"a.exe", "MZ a"}, {"b.exe", "MZ b"}}, {{"setup.exe/", ""}}}) {
        // An installer from an earlier run must survive a failed attempt, so the new one may
        // replace it only after the archive has been accepted.
        gf_writeFile("install_new_version.exe", "old");
        serveInstaller("10.10.0", entries);
        EXPECT_EQ(check(), "");
        EXPECT_TRUE(log.contains(kManualDownload));
        EXPECT_EQ(lf_fileText("install_new_version.exe"), "old");
    }
    gf_writeFile(release / "setup_Vantrell_P3D_d_v10.10.0.zip", "not a zip");
    EXPECT_EQ(check(), "");
    EXPECT_TRUE(log.contains("===> could not open setup_Vantrell_P3D_d_v10.10.0.zip"));
}

TEST_F(VersionCheck, NoVersionFile)
{
    // An empty file, one whose first line is empty although a version follows, and nullptr for no
    // file at all. All of them end in the same log text.
    for (const char* text : std::initializer_list<const char*>{"", "\r\n10.10.0", nullptr}) {
        if (text)
            serveVersion(text);
        else
            fs::remove(release / "version_P3D.json");
        EXPECT_EQ(check(), "");
        EXPECT_TRUE(log.contains("===> Program Version file not found?"));
    }
    // Comes from the last round, in which the file was removed from the server.
    EXPECT_TRUE(log.contains("===> downloading \"" + server.url("downloads/release/version_P3D.json") + "\" failed"));
}

// For tests that change the download limits. Its TearDown replaces that of the base class, so it
// has to call it, or the environment variable would stay set.
class BoundedVersionCheck : public VersionCheck {
protected:
    void TearDown() override
    {
        gf_setDownloadLimits({});
        VersionCheck::TearDown();
    }
    const std::string zipName = "setup_Vantrell_P3D_d_v10.10.0.zip";
};

TEST_F(BoundedVersionCheck, AVersionFileWithoutEndDoesNotHoldTheStartUp)
{
    DownloadLimits limits;
    // Two ways out for one small file: the endless body reaches 4096 bytes, while the drip of 2
    // bytes every 20 ms brings some 30 bytes in 300 ms and so runs into the time bound.
    limits.bound(DownloadKind::versionFile) = {4096, std::chrono::milliseconds(300)};
    gf_setDownloadLimits(limits);
    const std::string url = server.url("downloads/release/version_P3D.json");
    server.endless("downloads/release/version_P3D.json");
    EXPECT_EQ(check(), "");
    EXPECT_TRUE(log.contains("download of " + url + " failed: more than 4096 bytes"));
    EXPECT_TRUE(log.contains("===> Program Version file not found?"));
    server.drip("downloads/release/version_P3D.json", 2, std::chrono::milliseconds(20));
    EXPECT_EQ(check(), "");
    EXPECT_TRUE(log.contains("download of " + url + " failed: not done within 0.3 seconds"));
    // Neither the finished name nor the partial file may remain, or a later start could read a cut
    // version text.
    EXPECT_FALSE(fs::exists("version.json"));
    EXPECT_FALSE(fs::exists("version.json.part"));
}

TEST_F(BoundedVersionCheck, OnlyAShortFirstLineIsAVersion)
{
    struct Case {
        std::string file;
        bool fetchesInstaller;
    };
    // 5000 digits exceed the 4096 bytes allowed for a first line. 3000 digits and an x fit in it
    // but form no version. The third file is far longer than both, yet its first line is short and
    // valid.
    const Case cases[] = {
        {std::string(5000, '1') + "\r\n10.10.0", false},   // a first line longer than a version text
        {std::string(3000, '9') + "x", false},               // thousands of digits: no version, at once
        {"10.10.0\r\n" + std::string(50000, 'n'), true},   // what follows the first line is not read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.substr(0, 20));
        serveVersion(c.file);
        // The installer's name is the same in all rounds, so the count is taken before and after
        // and the difference is compared. As no installer is served, check() returns "" even where
        // one is asked for.
        const int before = server.requests("downloads/release/" + zipName);
        EXPECT_EQ(check(), "");
        EXPECT_EQ(server.requests("downloads/release/" + zipName) - before, c.fetchesInstaller ? 1 : 0);
    }
    EXPECT_TRUE(log.contains("version.json has no first line of at most 4096 bytes"));
}

TEST_F(BoundedVersionCheck, AnInstallerEntryLargerThanItStatesIsNotWritten)
{
    serveVersion("10.10.0");
    struct Case {
        const char* name;
        std::string content;
        std::uint32_t stated;
        std::string logged;
    };
    // 4 << 20 zero bytes pack into very little and state 1024, which passes the cap of 4000, so
    // the inflating itself has to stop at the stated size. The second states its true 5000 and is
    // refused for that number; the third yields 1000 of 2000 bytes, which is an error too.
    const Case cases[] = {
        {"inflates beyond its size", std::string(4 << 20, '\0'), 1024,
         "setup.exe in " + zipName + " inflates to more than its 1024 bytes"},
        {"states more than the cap", std::string(5000, 'M'), 5000,
         "setup.exe in " + zipName + " states 5000 bytes, more than the 4000 an installer may have"},
        {"shorter than it states", std::string(1000, 'M'), 2000, "unzipping error code : "},
    };
    DownloadLimits limits;
    // Applies to the unpacked size of the installer entry, apart from the bounds on the
    // transferred archive.
    limits.maxInstallerBytes = 4000;
    gf_setDownloadLimits(limits);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gf_writeZipStatingSize(release / zipName, "setup.exe", c.content, c.stated);
        EXPECT_EQ(check(), "");
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_TRUE(log.contains(kManualDownload));
        // A refused entry leaves nothing behind: no installer, no partial file and no archive.
        EXPECT_FALSE(fs::exists("install_new_version.exe"));
        EXPECT_FALSE(fs::exists("install_new_version.exe.part"));
        EXPECT_FALSE(fs::exists(zipName));
    }
}

TEST_F(BoundedVersionCheck, AnInstallerThatCannotBeRenamedGivesTheManualDownload)
{
    serveVersion("10.10.0");
    serveInstaller("10.10.0", {{"setup.exe", "MZ installer"}});
    // A folder that is not empty takes the installer's name. A file cannot be renamed onto it, and
    // a plain remove would not clear it away either.
    fs::create_directories(fs::path("install_new_version.exe") / "in the way");
    EXPECT_EQ(check(), "");
    EXPECT_TRUE(log.contains("===> could not rename install_new_version.exe.part to install_new_version.exe: "));
    EXPECT_TRUE(log.contains(kManualDownload));
    EXPECT_FALSE(fs::exists("install_new_version.exe.part"));
}

class VersionStep : public ::testing::Test {
protected:
    // The data folder is where the step saves parameters.xml, so it points into the test's own
    // folder.
    void SetUp() override { gf_setDataFolder(log.folder() / "data"); fs::create_directory(log.folder() / "data"); }
    void TearDown() override
    {
        gf_setDataFolder({});
        // The options are globals shared with other tests, hence the reset to an empty version and
        // both scans on.
        PROGRAM_VERSION.setValue("");
        SCAN_LIVERIES.value = SCAN_AIRPORTS.value = true;
    }
    LogCapture log;
};

TEST_F(VersionStep, RecordsTheRunningVersion)
{
    struct Case {
        const char* stored;
        bool update;
    };
    // Only an older stored version counts as an update: 9.12.12 does, since 9 is below 10 whatever
    // follows. An empty value, the same version and a newer one do not, yet 10.9.4 is recorded in
    // all cases.
    for (const Case& c : {Case{"", false}, Case{"10.9.3", true}, Case{"9.12.12", true}, Case{"10.9.4", false},
                          Case{"10.9.5", false}, Case{"11.0.0", false}}) {
        SCOPED_TRACE(c.stored);
        PROGRAM_VERSION.setValue(c.stored);
        // Both start as false, so true afterwards can only have been set by the step. An update
        // asks for new scans and also removes the installer, while otherwise both stay as they
        // were.
        SCAN_LIVERIES.value = SCAN_AIRPORTS.value = false;
        gf_writeFile("install_new_version.exe", "MZ");
        gf_updateProgramVersion();
        EXPECT_EQ(PROGRAM_VERSION.getValue(), "10.9.4");
        EXPECT_EQ(SCAN_LIVERIES.value, c.update);
        EXPECT_EQ(SCAN_AIRPORTS.value, c.update);
        EXPECT_EQ(fs::exists("install_new_version.exe"), !c.update);
        EXPECT_EQ(log.contains(std::string("This is a version update from ") + c.stored + " -> 10.9.4"), c.update);
    }
    // Saved in parameters.xml.
    EXPECT_THAT(lf_fileText(log.folder() / "data" / "parameters.xml"),
                HasSubstr("name=\"PROGRAM_VERSION\" value=\"10.9.4\""));
}

} // namespace
