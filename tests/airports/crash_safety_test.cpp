// A learned file survives a crash in the middle of its save: a child process
// saves it over and over, alternating two contents, and is killed at a random
// moment; what is left on disk always parses and is one of the two.
#include "airports/airport_file.h"

#include "support/temp_dir.h"
#include "support/current_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

AirportFile lf_fileOf(int stands)
{
    AirportFile file;
    file.airportName = "Crash Test";
    file.publisher = "stock";
    for (int i = 0; i < stands; ++i) {
        StandOption use;
        use.reg = "D-AB" + std::to_string(i);
        use.airl = "DLH";
        use.type = "A320";
        use.day = 1 + i % 7;
        use.seq = 1;
        use.hh.set(static_cast<std::size_t>(i % 48));
        file.stands.emplace_back("S" + std::to_string(i), std::vector<StandOption>(20, use),
                                 StandPlace{50.0 + i * 1e-4, 8.5, 0.0}, 20.0, false, false, false);
    }
    return file;
}

// Saves the two files in turn for ever; one byte on the pipe after each save.
[[noreturn]] void lf_saveForEver(int pipeOut, const fs::path& path)
{
    const AirportFile files[2] = {lf_fileOf(150), lf_fileOf(300)};
    for (unsigned i = 0;; ++i) {
        if (!files[i % 2].write(path, AirportFile::learnedFile, false)) _exit(3);
        const char saved = 1;
        if (::write(pipeOut, &saved, 1) != 1) _exit(4);
    }
}

TEST(LearnedFileCrashSafety, AKilledSaveLeavesTheOldOrTheNewFile)
{
    TempDir dir;
    ScopedCurrentDir cwd(dir.path());
    const fs::path path = "EDDF.xml";
    std::mt19937 random(20);
    std::uniform_int_distribution<int> savesBeforeKill(1, 12);
    for (int round = 0; round < 15; ++round) {
        SCOPED_TRACE(round);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            lf_saveForEver(fds[1], path);
        }
        ::close(fds[1]);
        const int saves = savesBeforeKill(random);
        char byte = 0;
        bool fine = true;
        for (int i = 0; i < saves && fine; ++i) fine = ::read(fds[0], &byte, 1) == 1;
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(fds[0]);
        ASSERT_TRUE(fine) << "the child ended before it was killed";

        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(path.c_str())) << "the file does not parse";
        const std::optional<int> stands = lf_readIntParameter(doc, "num_parkpos");
        ASSERT_TRUE(stands == 150 || stands == 300);
        std::vector<Stand> read;
        lf_readParkPositions(doc, read);
        EXPECT_EQ(static_cast<int>(read.size()), *stands);
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().filename() != path) fs::remove(entry.path());  // a temporary file the kill left
    }
}

} // namespace
