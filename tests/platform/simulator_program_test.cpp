// The simulator stand-in's installed titles, its scenario commands and its
// program form.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "scenario.h"
#include "sim_test_connection.h"
#include "support/child_process.h"

namespace {

TEST(SimulatorTitles, InstallFolderScan)
{
    TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directories(dir.path() / "SimObjects/Airplanes/A");
    fs::create_directories(dir.path() / "SimObjects/Rotorcraft/H");
    fs::create_directories(dir.path() / "SimObjects/Airplanes/aircraft.cfg");  // a folder, not a file
    // The upper-case file name must still be found. Both liveries get A320 although atc_model
    // stands after them in [General], so a model can only be assigned once the whole file is read.
    // Quotes and outer blanks are stripped from titles, and a title outside a fltsim section does
    // not count.
    std::ofstream(dir.path() / "SimObjects/Airplanes/A/AIRCRAFT.CFG")
        << "[fltsim.0]\r\ntitle= First Title \r\n//title=commented\r\n[FLTSIM.1]\r\ntitle=\"Second\"\r\n"
           "[General]\r\natc_model=A320\r\n[other]\r\ntitle=not a livery\r\n";
    // The two bytes are the UTF-16 little-endian byte order mark. The loop then writes each ASCII
    // character as itself plus a zero byte; the braces build a two-character string, so the zero
    // is kept.
    std::string utf16 = "\xFF\xFE";
    for (char ch : std::string("[fltsim.0]\r\ntitle=Heli\r\natc_model=EC35\r\n")) utf16 += std::string{ch, '\0'};
    std::ofstream(dir.path() / "SimObjects/Rotorcraft/H/Sim.cfg", std::ios::binary) << utf16;
    auto titles = vsim::scanInstalledTitles(dir.path());
    std::map<std::string, std::string> got;
    // Keyed by title, so the comparison does not depend on the order in which the folders are
    // scanned.
    for (const auto& t : titles) got[t.title] = t.atcModel;
    EXPECT_EQ(got, (std::map<std::string, std::string>{{"First Title", "A320"}, {"Second", "A320"}, {"Heli", "EC35"}}));
}

TEST(SimulatorTitles, DemoInstallCoversTheCategories)
{
    auto titles = vsim::scanInstalledTitles(gf_sourceDir() / "demo/sim");
    std::set<std::string> models;
    for (const auto& t : titles) models.insert(t.atcModel);
    EXPECT_GE(titles.size(), 15u);
    for (const char* m : {"A320", "B738", "B744", "C680", "C172", "EC35"}) EXPECT_TRUE(models.contains(m)) << m;
}

TEST(SimulatorScenario, CommandsChangeTheWorld)
{
    vsim::Simulator sim(testSimOptions());
    sim.start();
    std::ostringstream out;
    vsim::Scenario s(sim, out);
    TempDir dir;
    // The teleport gives no altitude, so the 1400 from the move before it must survive. "add"
    // takes everything after its numbers as the title, blanks included. The state file is written
    // at its own step, before the bad command and the quit.
    std::istringstream script("# a scenario\nmove 47.45 8.56 1400 140\nteleport 51.47 -0.45\ntitle My Jet 1\n"
                              "ground off\nzulu 2024-03-01 12:00:00\nadd N1 51.48 -0.45 83 0 Some Title\n"
                              "pause\nstate " + (dir.path() / "s.json").string() + "\nbogus 1\nquit\nmove 0 0\n");
    EXPECT_FALSE(s.runAll(script));  // ended by quit, the last line not run
    auto u = sim.user();
    EXPECT_DOUBLE_EQ(u.lat, 51.47);
    EXPECT_DOUBLE_EQ(u.lon, -0.45);
    EXPECT_DOUBLE_EQ(u.altitudeFt, 1400);
    EXPECT_EQ(u.title, "My Jet 1");
    EXPECT_FALSE(u.onGround);
    EXPECT_FALSE(sim.simRunning());
    EXPECT_TRUE(sim.quitting());
    // An unknown command is echoed with a question mark and the script goes on; otherwise the quit
    // after it would not be reached.
    EXPECT_NE(out.str().find("? bogus 1"), std::string::npos);
    std::ifstream f(dir.path() / "s.json");
    auto j = nlohmann::json::parse(f);
    EXPECT_EQ(j["zulu"], "2024-03-01T12:00:00Z");
    ASSERT_EQ(j["objects"].size(), 2u);
    EXPECT_EQ(j["objects"][1]["title"], "Some Title");
    // "ground off" changed the user aircraft only; the added one is on the ground.
    EXPECT_EQ(j["objects"][1]["onGround"], true);
}

// The program form: a script waits for the client, then quits; the state is
// written at exit.
TEST(SimulatorProgram, ServesAScriptAndWritesItsState)
{
    TempDir dir;
    std::ofstream(dir.path() / "run.txt") << "wait-client 20\nfile-less line is an error\nquit\n";
    ChildProcess::Options o;
    o.program = gf_binaryDir() / "tools/simulator/vntr-simulator";
    // Port 0 lets the system pick a free port, so parallel runs do not collide. The client learns
    // the port from the SimConnect.cfg that the program writes into the config folder.
    o.args = {"--port", "0", "--port-file", (dir.path() / "port").string(), "--config-dir", dir.path().string(),
              "--v6", "--manual", "--install", (gf_sourceDir() / "demo/sim").string(),
              "--script", (dir.path() / "run.txt").string(), "--state", (dir.path() / "state.json").string()};
    o.outputFile = dir.path() / "out.txt";
    ChildProcess child(o);
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(dir.path() / "SimConnect.cfg"); }));
    // SimConnect_Open takes its address from the current folder, so this must come after the file
    // exists and before the open.
    ScopedCurrentDir cwd(dir.path());
    HANDLE h = nullptr;
    ASSERT_EQ(SimConnect_Open(&h, "Vantrell_P3D", nullptr, 0, nullptr, 0), S_OK);
    std::vector<DWORD> kinds;
    std::string app;
    // The callback has to be a plain function pointer and can capture nothing; the two result
    // variables travel through the context pointer instead.
    auto collect = [](SIMCONNECT_RECV* p, DWORD, void* ctx) {
        auto* self = static_cast<std::pair<std::vector<DWORD>*, std::string*>*>(ctx);
        self->first->push_back(p->dwID);
        if (p->dwID == SIMCONNECT_RECV_ID_OPEN) *self->second = static_cast<SIMCONNECT_RECV_OPEN*>(p)->szApplicationName;
    };
    std::pair<std::vector<DWORD>*, std::string*> ctx{&kinds, &app};
    EXPECT_TRUE(waitFor([&] {
        SimConnect_CallDispatch(h, collect, &ctx);
        return !kinds.empty() && kinds.back() == SIMCONNECT_RECV_ID_QUIT;
    }));
    EXPECT_EQ(kinds.front(), SIMCONNECT_RECV_ID_OPEN);
    EXPECT_NE(app.find("v6"), std::string::npos);
    SimConnect_Close(h);
    // Exit code 0 although the script held a bad line. Waiting for the exit also ensures that the
    // state file is complete before it is parsed.
    EXPECT_EQ(child.waitExit(std::chrono::seconds(10)), 0);
    std::ifstream f(dir.path() / "state.json");
    auto j = nlohmann::json::parse(f);
    EXPECT_EQ(j["objects"][0]["user"], true);
}

}  // namespace
