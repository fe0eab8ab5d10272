// Simulator detection through the registry file, the drive table and the
// conversion of Windows paths.
#include "foundation/exceptions.h"
#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "foundation/sim_detect.h"
#include "platform/folders.h"
#include "platform/registry.h"

#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps every byte as given, which matters for the CR LF line ends and the UTF-16 text
// below. The temporary stream closes at the end of the statement, so the file is complete before
// the caller reads it.
void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Gives each test its own data folder and points the registry reader at a file inside it. That
// file does not exist until a test calls registry(), so a test that never calls it runs with the
// file missing.
class SimDetectTest : public ::testing::Test {
protected:
    // The options are globals that outlive a test, so each one used here is reset before every
    // test. Otherwise a folder set by one test would change what detection decides in the next.
    void SetUp() override
    {
        gf_setDataFolder(data.path());
        gf_setRegistryFile(data.path() / "registry.reg");
        for (auto* f : gf_liveryFolderOptions()) {
            f->setValue("");
        }
        for (auto* f : gf_airportFolderOptions()) {
            f->setValue("");
        }
        SIM_INSTALL_PATH.setValue("");
        // "old" is a marker: a test that later finds "" knows that detection cleared the option
        // and did not merely leave it alone.
        ALL_INSTALL_PATH.setValue("old");
        P3D_VERSION.value = 5;
    }
    // Drops the paths into this test's folder. The options keep their last values until the next
    // SetUp.
    void TearDown() override
    {
        gf_setDataFolder({});
        gf_setRegistryFile({});
    }
    void registry(const std::string& text) { writeFile(data.path() / "registry.reg", text); }

    TempDir data;
    LogCapture log;
};

// Returns the message so that callers can compare the whole text, code number included. If nothing
// is thrown, the substitute text fails the comparison and shows up in the report. Exceptions of
// other types pass through and fail the test.
std::string expectUserError(const std::function<void()>& f)
{
    try {
        f();
    } catch (const vtl::UserErrorException& e) {
        return e.what();
    }
    return "no exception";
}

TEST_F(SimDetectTest, OnlyV6WithSetupPath)
{
    // The folder on disk is "P3D v6" while the registry says "p3d V6", so the expected path proves
    // that the spelling on disk wins. Drive D has no [Drives] entry and therefore maps to drive_d
    // in the data folder.
    fs::create_directories(data.path() / "drive_d" / "P3D v6");
    registry("Windows Registry Editor Version 5.00\r\n\r\n"
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lockheed Martin\\Prepar3D v6]\r\n"
             "\"SetupPath\"=\"D:\\\\p3d V6\\\\\"\r\n");
    EXPECT_FALSE(lf_p3dKeyExists(5));
    ASSERT_TRUE(lf_p3dKeyExists(6));
    lf_detectP3d(lf_p3dKeyExists(5), lf_p3dKeyExists(6));
    const std::string expected = (data.path() / "drive_d" / "P3D v6").string();
    EXPECT_TRUE(log.contains("P3Dv6detected"));
    EXPECT_EQ(SIM_INSTALL_PATH.getValue(), expected);
    EXPECT_EQ(ALL_INSTALL_PATH.getValue(), expected);
    // Reads the saved file itself, because the option in memory would look right even if nothing
    // had been written.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((data.path() / "parameters.xml").c_str()));
    EXPECT_EQ(std::string(doc.select_node(lf_parameterXPath("SIM_INSTALL_PATH").c_str()).node().attribute("value").value()),
              expected);
    // P3D_VERSION is still 5 from SetUp, so "6" has to come from the "v6" in the path.
    EXPECT_EQ(gf_p3dVersion(), "6");
}

TEST_F(SimDetectTest, OnlyV5WithoutSetupPath)
{
    // The key is there, in the short HKLM form and with plain LF line ends, but holds no
    // SetupPath. The version is therefore logged as detected before the missing path raises the
    // error.
    registry("[HKLM\\SOFTWARE\\Lockheed Martin\\Prepar3D v5]\n\"Other\"=\"x\"\n");
    EXPECT_EQ(expectUserError([] { lf_detectP3d(lf_p3dKeyExists(5), lf_p3dKeyExists(6)); }),
              "151: No P3D install path detected, type full Install Path above, and press Enter");
    EXPECT_TRUE(log.contains("P3Dv5detected"));
    EXPECT_EQ(ALL_INSTALL_PATH.getValue(), "");
}

TEST_F(SimDetectTest, NoneInstalledWithHandSetFolders)
{
    // One folder set by hand is enough to turn the error into a mere log line; clearing it again
    // brings error 151 back.
    afolder3.setValue("E:\\Addon Airports");
    EXPECT_NO_THROW(lf_detectP3d(false, false));
    EXPECT_TRUE(log.contains("P3D not detected?"));
    afolder3.setValue("");
    EXPECT_EQ(expectUserError([] { lf_detectP3d(false, false); }),
              "151: No P3D install path detected, type full Install Path above, and press Enter");
    EXPECT_EQ(ALL_INSTALL_PATH.getValue(), "");
}

TEST_F(SimDetectTest, BothInstalled)
{
    // The two flags are passed in directly, so no registry file is needed. Detection does not
    // choose between two versions.
    EXPECT_EQ(expectUserError([] { lf_detectP3d(true, true); }),
              "153: More than one P3D version detected, type full Install Path to wanted version above and press Enter");
}

TEST_F(SimDetectTest, VersionFromThePath)
{
    struct Case {
        std::string path;
        int p3dVersion;
        std::string result;
    };
    // The path is searched first, in either case, and P3D_VERSION counts only if the path names no
    // version. v5 is preferred to v6: "C:\v5\v6" gives "5" although the option says 6. A lone "v"
    // names no version and falls back on the option.
    for (const Case& c : {Case{"C:\\Sims\\P3DV6", 5, "6"}, Case{"C:\\Sims\\P3D", 5, "5"}, Case{"C:\\Sims\\P3D", 6, "6"},
                          Case{"C:\\v5\\v6", 6, "5"}, Case{"v", 6, "6"}}) {
        SIM_INSTALL_PATH.setValue(c.path);
        P3D_VERSION.value = c.p3dVersion;
        EXPECT_EQ(gf_p3dVersion(), c.result) << c.path;
    }
    SIM_INSTALL_PATH.setValue("C:\\Sims\\P3D");
    P3D_VERSION.value = 4;  // only by hand in memory: the option's minimum is 5
    EXPECT_EQ(expectUserError([] { gf_p3dVersion(); }),
              "77: P3D install path does not contain v5 or v6? Use hidden parameter P3D_VERSION, set it at 5 or 6");
}

TEST_F(SimDetectTest, RegistryFileForms)
{
    // UTF-16 as the registry editor exports it, escapes, comments, case
    std::u16string text = u"\uFEFFWindows Registry Editor Version 5.00\r\n; comment\r\n"
                          u"[hkey_local_machine\\software\\lockheed martin\\prepar3d v5]\r\n"
                          u"\"setuppath\" = \"C:\\\\Program Files\\\\Lockheed Martin\\\\Prepar3D v5\\\\\"\r\n"
                          u"\"Quote\"=\"say \\\"hi\\\"\"\r\n"
                          u"\"Broken=\"x\r\n"
                          u"[Drives]\r\n\"c\"=\"/mnt/windows-c\"\r\n";
    std::string bytes;
    // Writes the low byte first, whatever the byte order of the machine: the mark U+FEFF becomes
    // FF FE and "[" becomes 5B 00.
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    registry(bytes);
    EXPECT_TRUE(gf_registryKeyExists(RegistryRoot::LocalMachine, "SOFTWARE\\Lockheed Martin\\Prepar3D v5"));
    // The root is part of the key, so the same path under another root is not found.
    EXPECT_FALSE(gf_registryKeyExists(RegistryRoot::CurrentUser, "SOFTWARE\\Lockheed Martin\\Prepar3D v5"));
    EXPECT_EQ(gf_registryString(RegistryRoot::LocalMachine, "SOFTWARE\\Lockheed Martin\\Prepar3D v5", "SetupPath"),
              std::optional<std::string>("C:\\Program Files\\Lockheed Martin\\Prepar3D v5\\"));
    EXPECT_EQ(gf_registryString(RegistryRoot::LocalMachine, "SOFTWARE\\Lockheed Martin\\Prepar3D v5", "Quote"),
              std::optional<std::string>("say \"hi\""));
    // A name without its closing quote is skipped, and reading goes on: the [Drives] section after
    // it is still used below.
    EXPECT_EQ(gf_registryString(RegistryRoot::LocalMachine, "SOFTWARE\\Lockheed Martin\\Prepar3D v5", "Broken"),
              std::nullopt);
    EXPECT_EQ(gf_driveFolder('C'), fs::path("/mnt/windows-c"));
    EXPECT_EQ(gf_driveFolder('e'), data.path() / "drive_e");
    // Joins the steps above: the SetupPath value is read, C: is replaced from the drive table, and
    // the final backslash is dropped.
    EXPECT_EQ(lf_p3dSetupPath(5), fs::path("/mnt/windows-c/Program Files/Lockheed Martin/Prepar3D v5"));
    EXPECT_EQ(lf_p3dSetupPath(6), fs::path());
}

TEST_F(SimDetectTest, MissingOrGarbageRegistryFile)
{
    EXPECT_FALSE(lf_p3dKeyExists(5));
    EXPECT_EQ(lf_p3dSetupPath(6), fs::path());
    // The explicit length is needed because the text starts with a NUL, which would otherwise end
    // it at once.
    registry(std::string("\0\xFF[\n\"=\n[]\n\"\"=\"\"\n", 14));
    EXPECT_FALSE(lf_p3dKeyExists(6));
}

TEST_F(SimDetectTest, WindowsPathsFindNamesRegardlessOfCase)
{
    // Maps drive E to the folder "e" in place of the default drive_e.
    registry("[Drives]\n\"E\"=\"" + (data.path() / "e").string() + "\"\n");
    fs::create_directories(data.path() / "e" / "AI" / "Aircraft" / "Boeing 737");
    std::ofstream(data.path() / "e" / "AI" / "Aircraft" / "Boeing 737" / "Aircraft.CFG") << "x";
    EXPECT_EQ(gf_localPath("E:\\ai\\AIRCRAFT\\boeing 737\\aircraft.cfg"),
              data.path() / "e" / "AI" / "Aircraft" / "Boeing 737" / "Aircraft.CFG");
    // Forward slashes, a small drive letter and a trailing slash are accepted too; the result has
    // no trailing slash.
    EXPECT_EQ(gf_localPath("e:/AI/Aircraft/"), data.path() / "e" / "AI" / "Aircraft");
    // the first missing name and all after it are kept as written
    EXPECT_EQ(gf_localPath("E:\\AI\\New Folder\\x.cfg"), data.path() / "e" / "AI" / "New Folder" / "x.cfg");
    // a local absolute path stays one
    EXPECT_EQ(gf_localPath((data.path() / "E" / "ai").string()), data.path() / "e" / "AI");
    EXPECT_EQ(gf_findNoCase(data.path() / "e", "ai"), data.path() / "e" / "AI");
    EXPECT_EQ(gf_findNoCase(data.path() / "e", "none"), fs::path());
}

TEST(SimDetectRelative, RelativeWindowsPathsBecomeRelativeLocalPaths)
{
    // The order of these two matters: cwd is destroyed before dir.
    TempDir dir;
    ScopedCurrentDir cwd(dir.path());
    fs::create_directories("SimObjects/Airplanes");
    EXPECT_EQ(gf_localPath("simobjects\\airplanes\\x"), fs::path("SimObjects/Airplanes/x"));
    EXPECT_EQ(gf_localPath("..\\Other"), fs::path("../Other"));
}

}  // namespace
