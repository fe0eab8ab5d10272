// "parameters.xml": saves of single options, from several threads too, and
// the values the loader shows in the edit boxes.
#include "parameters_fixture.h"

#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using namespace parameters_test;

namespace {

TEST_F(ParametersTest, SaveOfABrokenFileKeepsItAside)
{
    writeFile(file(), "<parameters><parameter name=\"afolder1\" value=\"x\"");
    AEROWINX.value = true;
    AEROWINX.save();
    EXPECT_EQ(fileText(data.path() / "parameters.xml.bad"), "<parameters><parameter name=\"afolder1\" value=\"x\"");
    EXPECT_THAT(fileEntries(file()), ElementsAreArray({std::pair<std::string, std::string>{"AEROWINX", "true"}}));
}

TEST_F(ParametersTest, SaveWithoutFileCreatesOneEntry)
{
    PORT_NUMBER.setAndSave("10800");
    EXPECT_EQ(fileText(file()),
              "<?xml version=\"1.0\"?>\n<parameters>\n\t<parameter name=\"PORT_NUMBER\" value=\"10800\" />\n</parameters>\n");
    EXPECT_TRUE(log.contains("PORT_NUMBER=10800"));
}

TEST_F(ParametersTest, MissingDataFolderKeepsDefaultsAndSaysSo)
{
    gf_setDataFolder(data.path() / "missing");
    gf_loadParameters();
    EXPECT_TRUE(log.contains("could not save to \""));
    LOG.save();
    EXPECT_TRUE(log.contains("saving xml did not work?"));
    EXPECT_FALSE(fs::exists(data.path() / "missing"));
}

TEST_F(ParametersTest, ConcurrentSavesLoseNoChange)
{
    gf_loadParameters();
    constexpr int kRounds = 40;
    std::thread a([] {
        for (int i = 0; i < kRounds; ++i) {
            LAST_EPOCH_TIME.value = i + 1;
            LAST_EPOCH_TIME.save();
        }
    });
    std::thread b([] {
        for (int i = 0; i < kRounds; ++i) {
            DESTINATION.setAndSave("ED" + std::to_string(i));
        }
    });
    a.join();
    b.join();
    std::map<std::string, std::string> m;
    for (const auto& [k, v] : fileEntries(file())) {
        m[k] = v;
    }
    EXPECT_EQ(m["LAST_EPOCH_TIME"], std::to_string(kRounds));
    EXPECT_EQ(m["DESTINATION"], "ED" + std::to_string(kRounds - 1));
    EXPECT_EQ(m.size(), kNewFile.size());
    EXPECT_FALSE(fs::exists(data.path() / "parameters.xml.tmp"));
}

TEST_F(ParametersTest, LoaderShowsValuesInTheEditBoxes)
{
    static std::vector<std::string> shown;
    shown.clear();
    gf_setOptionBoxWriters([](TextBoxParameter<int>& p) { shown.push_back(p.name + "=" + p.valueText()); },
                           [](TextBoxParameter<std::string>& p) { shown.push_back(p.name + "=" + p.valueText()); });
    writeFile(file(), entries(entry("BLOCK_CALLSIGN", "BAW1") + entry("MAX_FIT", "3")));
    gf_loadParameters();
    gf_setOptionBoxWriters(nullptr, nullptr);
    EXPECT_THAT(shown, ::testing::ElementsAre("MATCHING_DEPTH=4", "LATERAL_RANGE=40", "AUTO_RANGE_ABOVE_HEIGHT=49000",
                                              "MAX_LIVE=-1", "AIRPORT_RANGE=20", "AIRPORT_HEIGHT=18000",
                                              "CUSTOM_MAX_PARK=-1", "BLOCK_CALLSIGN=BAW1"));
    EXPECT_EQ(MAX_FIT.value, 3);
}

// The controls are filled after the file's mutex is let go: a save on the
// window's thread takes the window lock first, then the file's mutex.
TEST_F(ParametersTest, LoaderFillsTheControlsWithoutHoldingTheFileMutex)
{
    static std::vector<std::string> heldWhileShown;
    heldWhileShown.clear();
    const auto note = [&](const std::string& name) {
        // Asked from another thread: this one may hold the mutex.
        const bool free = std::async(std::launch::async, [] {
                              if (!gf_parametersFileMutex().try_lock()) return false;
                              gf_parametersFileMutex().unlock();
                              return true;
                          }).get();
        if (!free) heldWhileShown.push_back(name);
    };
    static std::function<void(const std::string&)> s_note;
    s_note = note;
    gf_setOptionBoxWriters([](TextBoxParameter<int>& p) { s_note(p.name); },
                           [](TextBoxParameter<std::string>& p) { s_note(p.name); });
    for (const bool fileThere : {true, false}) {
        SCOPED_TRACE(fileThere ? "file read" : "defaults written");
        if (fileThere)
            writeFile(file(), entries(entry("MAX_FIT", "3")));
        else
            fs::remove(file());
        gf_loadParameters();
    }
    gf_setOptionBoxWriters(nullptr, nullptr);
    EXPECT_TRUE(heldWhileShown.empty()) << ::testing::PrintToString(heldWhileShown);
}


}  // namespace
