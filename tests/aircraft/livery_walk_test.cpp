// The walk of one livery folder on a pool of its own: the liveries come back
// in the order of a one-thread walk whether a folder was listed by the walk
// or walked whole by a task; a folder that cannot be listed is passed over;
// a reader that throws loses only its file; an exit request stops the
// reading.
#include "aircraft/livery_walk.h"
#include "foundation/run_state.h"
#include "foundation/worker_pool.h"

#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

void touch(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream{file} << "x";
}

// A reader that makes one livery per file, titled with the file's path; it
// is given its own folder's entries.
std::list<LiveryData> pathLivery(int priority, const fs::path& file, bool, const FolderEntries& entries)
{
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const auto& entry) { return entry.path() == file; }))
        << file;
    return {LiveryData("DLH", "A320", file.string(), "", priority, false)};
}

std::vector<std::string> titles(const std::list<LiveryData>& liveries)
{
    std::vector<std::string> result;
    for (const LiveryData& livery : liveries) result.push_back(livery.title);
    return result;
}

class LiveryWalk : public ::testing::Test {
protected:
    void TearDown() override { g_exiting = false; }

    std::list<LiveryData> walk(WorkerPool& pool, const LiveryFileTask& task)
    {
        std::list<LiveryData> liveries;
        lf_walkLiveryFolder(3, root, root.string(), task, pool, liveries);
        return liveries;
    }
    std::vector<std::string> errorLines() const
    {
        std::vector<std::string> errors;
        for (const std::string& line : log.lines())
            if (line.find("===> ") != std::string::npos) errors.push_back(line);
        return errors;
    }

    LogCapture log;
    fs::path root = log.folder() / "liveries";
};

// Three levels of folders with configuration files at every level, more
// folders than the walk lists itself (two threads: eight), links and the
// folders it does not descend into.
TEST_F(LiveryWalk, LiveriesComeInTheOrderOfAOneThreadWalk)
{
    for (int a = 0; a < 4; ++a) {
        const fs::path top = root / ("top" + std::to_string(a));
        touch(top / "aircraft.cfg");
        for (int b = 0; b < 5; ++b) {
            const fs::path mid = top / ("mid" + std::to_string(b));
            touch(mid / (b % 2 ? "Aircraft.CFG" : "SIM.cfg"));
            touch(mid / "texture.1" / "aircraft.cfg");
            touch(mid / "model" / "model.mdl");
            touch(mid / "aircraft.cfg.bak");
        }
        fs::create_directories(top / "aircraft.cfg.folder" / "aircraft.cfg");  // a folder of that name
    }
    touch(root / "sim.cfg");
    touch(root / "airport_things" / "aircraft.cfg");   // not descended into
    touch(root / "Airport things" / "aircraft.cfg");   // read: the rule is case-sensitive
    fs::create_directory_symlink(root / "top0", root / "link to top0");  // not followed
    fs::create_directory(root / "link");
    fs::create_symlink(root / "top1" / "aircraft.cfg", root / "link" / "aircraft.cfg");  // a file: read
    const std::string deep = std::string(240, 'd');
    touch(root / "long" / deep / "aircraft.cfg");  // its folder's text is too long to descend into
    touch(root / "long" / "aircraft.cfg");

    std::vector<std::string> expected;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string text = it->path().string();
        if (text.find("airport") != std::string::npos || text.size() >= 250) it.disable_recursion_pending();
        const std::string name = it->path().filename().string();
        if (it->is_regular_file() && (name == "aircraft.cfg" || name == "Aircraft.CFG" || name == "sim.cfg" ||
                                      name == "SIM.cfg"))
            expected.push_back(text);
    }
    ASSERT_EQ(expected.size(), 4u * 11 + 4);

    for (int threads : {1, 2, 5}) {
        WorkerPool pool(threads);
        EXPECT_EQ(titles(walk(pool, pathLivery)), expected) << threads << " threads";
    }
    EXPECT_THAT(errorLines(), ::testing::IsEmpty());
}

// One thread runs the folders' tasks in turn: the first file read removes
// the other folders, which then cannot be listed. Each is passed over with
// its own line, and the walk goes on to the next.
TEST_F(LiveryWalk, AFolderThatCannotBeListedIsPassedOver)
{
    for (int i = 0; i < 6; ++i) touch(root / ("ac" + std::to_string(i)) / "aircraft.cfg");
    std::atomic<bool> first{true};
    const LiveryFileTask removeTheOthers = [&](int priority, const fs::path& file, bool ivao,
                                              const FolderEntries& entries) {
        if (first.exchange(false)) {
            for (const fs::directory_entry& entry : fs::directory_iterator(root))
                if (entry.path() != file.parent_path()) fs::remove_all(entry.path());
        }
        return pathLivery(priority, file, ivao, entries);
    };
    WorkerPool pool(1);
    EXPECT_EQ(walk(pool, removeTheOthers).size(), 1u);
    const std::vector<std::string> errors = errorLines();
    EXPECT_EQ(errors.size(), 5u);
    for (const std::string& line : errors)
        EXPECT_THAT(line, ::testing::HasSubstr("liveries search in folder " + root.string() +
                                               " aborted because of iterator problem: cannot list "));
    // A folder that is not there at all.
    root /= "missing";
    EXPECT_TRUE(walk(pool, pathLivery).empty());
    EXPECT_EQ(errorLines().size(), 6u);
}

TEST_F(LiveryWalk, AReaderThatThrowsLosesOnlyItsFile)
{
    for (int i = 0; i < 12; ++i) touch(root / ("ac" + std::to_string(i)) / "aircraft.cfg");
    touch(root / "bad" / "deeper" / "aircraft.cfg");
    const LiveryFileTask throwsOnBad = [](int priority, const fs::path& file, bool ivao,
                                          const FolderEntries& entries) {
        if (file.string().find("bad") != std::string::npos) throw std::runtime_error("unreadable file");
        return pathLivery(priority, file, ivao, entries);
    };
    WorkerPool pool(2);
    EXPECT_EQ(walk(pool, throwsOnBad).size(), 12u);
    EXPECT_THAT(errorLines(), ::testing::ElementsAre(::testing::HasSubstr(
                                  "liveries search aborted, futs outer, unreadable file")));
}

// The first file read asks for the exit: nothing more is read, and the
// tasks that did not run are no failure.
TEST_F(LiveryWalk, AnExitRequestStopsTheReading)
{
    for (int i = 0; i < 10; ++i) touch(root / ("ac" + std::to_string(i)) / "sub" / "aircraft.cfg");
    std::atomic<int> read{0};
    const LiveryFileTask exitOnFirst = [&](int priority, const fs::path& file, bool ivao,
                                          const FolderEntries& entries) {
        ++read;
        g_exiting = true;
        return pathLivery(priority, file, ivao, entries);
    };
    WorkerPool pool(1);
    EXPECT_EQ(walk(pool, exitOnFirst).size(), 1u);
    EXPECT_EQ(read.load(), 1);
    EXPECT_THAT(errorLines(), ::testing::IsEmpty());
}

} // namespace
