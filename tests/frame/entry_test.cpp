// The process entry with the real executable: one instance only, the log and
// its failures, the stale lock, and the real window closed as a window manager would.
#include "support/child_process.h"
#include "support/log_capture.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <regex>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A program folder, an application-data folder and a private lock folder.
struct ProgramFolders {
    // Declared first because the three paths below are built from root.path(), and members are
    // initialised in the order of their declaration. It is also destroyed last.
    TempDir root;
    fs::path program = root.path() / "program";
    fs::path appData = root.path() / "appdata";
    fs::path runtime = root.path() / "runtime";
    // All three folders exist once this has run, so a test that needs a missing or blocked one
    // removes or replaces it before it starts the process.
    ProgramFolders() {
        fs::create_directories(program);
        fs::create_directories(appData);
        fs::create_directories(runtime);
    }
    // Two processes started with the same ProgramFolders share the working folder, the data folder
    // and the lock folder. A second process needs its own outputName, so that what it prints can
    // be told from the output of the first.
    ChildProcess::Options options(bool headless, const std::string& outputName = "out.txt") const {
        ChildProcess::Options o;
        o.program = gf_binaryDir() / "src" / "Vantrell_P3D";
        o.workingDir = program;
        o.outputFile = root.path() / outputName;
        o.setEnv = {{"VNTR_APPDATA", appData.string()},
                    {"XDG_RUNTIME_DIR", runtime.string()},
                    {"LSAN_OPTIONS", "suppressions=" + (gf_sourceDir() / "scripts" / "lsan.supp").string()}};
        // The variable is removed explicitly for the real window, since the test run itself may
        // have it set and a child process would normally inherit it.
        if (headless)
            o.setEnv["VNTR_WINDOW"] = "headless";
        else
            o.unsetEnv.push_back("VNTR_WINDOW");
        return o;
    }
    // Reads the file afresh at each call, so a waitFor condition built on it sees the lines that
    // the running process adds.
    std::vector<std::string> log() const { return readLines(program / "Log.txt"); }
};

// The lock file of this user.
std::string lockFileName() { return "Local__Vantrell_P3D_." + std::to_string(::getuid()) + ".lock"; }

// Looks for the part within single lines; a text that runs over a line break is not found.
bool logHas(const ProgramFolders& f, const std::string& part) {
    for (const auto& line : f.log())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// A file that cannot be opened gives an empty string, so a search in it fails like a search for a
// text that was not written.
std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST(ProcessEntry, SecondInstanceEndsAtOnceAndLeavesTheLogAlone) {
    ProgramFolders f;
    ChildProcess first(f.options(true));
    ASSERT_TRUE(waitFor([&] { return !f.log().empty(); })) << "first instance wrote no log";
    // The data folder comes right after the log's first lines.
    ASSERT_TRUE(waitFor([&] { return fs::exists(f.appData / "Vantrell_P3D"); })) << "data folder not created";
    // Taken while the first instance is running, which may go on writing. The check further down
    // therefore compares just the first logBefore.size() bytes: added lines are allowed, changed
    // or lost ones are not.
    const auto logBefore = fileText(f.program / "Log.txt");

    ChildProcess second(f.options(true, "out2.txt"));
    auto code = second.waitExit(10s);
    ASSERT_TRUE(code.has_value()) << "second instance did not end";
    // An exit status keeps the low eight bits, so -1 arrives as 255. That tells this ending from
    // the failures below, which end with 1.
    EXPECT_EQ(*code, 255);  // -1
    EXPECT_NE(fileText(f.root.path() / "out2.txt").find("Vantrell_P3D is already running"), std::string::npos);
    EXPECT_TRUE(first.running());
    EXPECT_FALSE(fs::exists(f.program / "Log0.txt")) << "second instance rotated the log";
    EXPECT_EQ(fileText(f.program / "Log.txt").substr(0, logBefore.size()), logBefore);
    first.terminate();
}

TEST(ProcessEntry, MissingApplicationDataFolderIsCreatedWithTheDataFolder) {
    ProgramFolders f;
    // The constructor has just created this folder; without it the program has to make two levels,
    // the application-data folder and Vantrell_P3D inside it.
    fs::remove_all(f.appData);
    ChildProcess p(f.options(true));
    EXPECT_TRUE(waitFor([&] { return fs::is_directory(f.appData / "Vantrell_P3D"); }));
    EXPECT_TRUE(p.running());
    p.terminate();
}

TEST(ProcessEntry, StaleLockFileDoesNotBlockTheNextStart) {
    ProgramFolders f;
    // A crashed run leaves its lock file behind; nobody holds it.
    std::ofstream(f.runtime / lockFileName()) << "stale";
    ChildProcess p(f.options(true));
    EXPECT_TRUE(waitFor([&] { return !f.log().empty(); }));
    EXPECT_TRUE(p.running());
    p.terminate();
}

// A lock file that another account put in place (a file it owns, or a link to
// somewhere else) never blocks the start and is not written through.
TEST(ProcessEntry, LockFileOfAnotherUserIsNotUsed) {
    // The link comes first on purpose: the skip in the other round leaves the whole test, and by
    // then the link case, which needs no root rights, has already run.
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "link" : "foreign owner");
        ProgramFolders f;
        const fs::path lock = f.runtime / lockFileName();
        // This file is never created here, so the link dangles. A program that opened its lock
        // file through the link with creation allowed would bring the target into being, which the
        // check for its existence would show.
        const fs::path target = f.root.path() / "target.txt";
        if (link) {
            fs::create_symlink(target, lock);
        } else {
            if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another account needs root";
            std::ofstream(lock) << "";
            ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
        }
        ChildProcess p(f.options(true));
        EXPECT_TRUE(waitFor([&] { return !f.log().empty(); })) << "the program did not start";
        EXPECT_TRUE(p.running());
        EXPECT_FALSE(fs::exists(target)) << "the link was followed";
        p.terminate();
        EXPECT_NE(fileText(f.root.path() / "out.txt").find("belongs to another user and is not used"),
                  std::string::npos);
    }
}

TEST(ProcessEntry, LogThatCannotBeOpenedIsReportedAndTheProgramEnds) {
    ProgramFolders f;
    fs::create_directory(f.program / "Log.txt");  // not a file: cannot be opened, even by root
    ChildProcess p(f.options(true));
    auto code = p.waitExit(10s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 1);
    // Searched for in the captured output, because Log.txt is a folder here and cannot take the
    // message.
    EXPECT_NE(fileText(f.root.path() / "out.txt").find("sys error 40: Failed to write file Log.txt"),
              std::string::npos);
}

TEST(ProcessEntry, DataFolderThatCannotBeCreatedIsReported) {
    ProgramFolders f;
    fs::remove_all(f.appData);
    // A regular file now has the name of the folder, so no folder can be made at or below that
    // path, whatever the rights of the account. The log still works in this case, and the message
    // is looked for there.
    std::ofstream(f.appData) << "a file where the folder should be";
    ChildProcess p(f.options(true));
    auto code = p.waitExit(10s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 1);
    EXPECT_TRUE(logHas(f, "===> The data folder"));
}

TEST(MainWindow, OpensAtItsSizeAndClosesLikeAWindowManagerAsks) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test.sh starts a virtual one)";
    ProgramFolders f;
    ChildProcess p(f.options(false));
    // On a failure, show what the program said.
    struct Dump {
        // The destructor also runs when an ASSERT leaves the test early. Being declared after f
        // and p, the object is destroyed before them, while the temporary folder with the log and
        // the output still exists.
        const ProgramFolders& f;
        ~Dump() {
            if (!::testing::Test::HasFailure()) return;
            for (const auto& line : f.log()) std::cerr << "  log| " << line << '\n';
            std::cerr << "  out| " << fileText(f.root.path() / "out.txt") << '\n';
        }
    } dump{f};
    const std::string window = findXWindow("Vantrell_P3D", 60s);
    ASSERT_FALSE(window.empty()) << "window did not appear";
    auto [rc, geometry] = runXCommand("xdotool getwindowgeometry " + window);
    EXPECT_NE(geometry.find("880x476"), std::string::npos) << geometry;

    const auto artefacts = gf_binaryDir() / "artefacts";
    fs::create_directories(artefacts);
    // The result is not checked: the picture is an extra for whoever reads the test run, and a
    // failed screenshot does not fail the test.
    runXCommand("xwd -silent -id " + window + " | convert xwd:- png:" + (artefacts / "main_window.png").string());

    // WM_DELETE_WINDOW, the close button.
    EXPECT_EQ(runXCommand("xdotool windowclose " + window).first, 0);
    auto code = p.waitExit(60s);
    ASSERT_TRUE(code.has_value()) << "program did not end after the close request";
    EXPECT_EQ(*code, 0);
    auto lines = f.log();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(logHas(f, "User closed Vantrell_P3D"));
    // The log has to end with a bare time stamp, as regex_match compares the whole line. The day
    // needs two digits, so the fifth of a month must be written 05; a day padded with a space
    // would not match.
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex(R"([A-Z][a-z]{2} [A-Z][a-z]{2} \d\d \d\d:\d\d:\d\d \d{4})")))
        << lines.back();
}
