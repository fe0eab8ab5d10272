// The program end to end, in this process: the real entry, start-up thread, run
// phase, main loop and exit thread, against the simulator stand-in and the
// traffic feed on loopback, with the headless window. Checked through Log.txt,
// the stand-ins' state and the exit code.
#include "foundation/geometry.h"
#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "frame/entry.h"
#include "frame/exit.h"
#include "frame/main_loop.h"
#include "frame/option_input.h"
#include "frame/program_state.h"
#include "frame/run_phase.h"
#include "frame/start_up.h"
#include "platform/window_shell.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_link_state.h"
#include "simlink/sim_queues.h"
#include "status/reader_status.h"
#include "traffic/readers.h"
#include "records/traffic_filter.h"
#include "status/main_window.h"
#include "aircraft/dbase_queries.h"
#include "scenario.h"
#include "simulator.h"
#include "support/child_process.h"
#include "support/free_port.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/update_server.h"
#include "support/wait_for.h"
#include "traffic_feed.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <thread>
#include <optional>
#include <functional>
#include <set>
#include <array>
#include <algorithm>
#include <regex>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The liveries are scanned from the demo simulator's two AI packages, named
// as folders of their own (manual mode).
std::vector<std::pair<std::string, std::string>> demoLiveryFolders() {
    const fs::path addons = gf_sourceDir() / "demo" / "sim" / "Addons";
    return {{"LIG_AUTOMATIC", "false"},
            {"lfolder0", (addons / "Vantrell AI Traffic" / "SimObjects").string()},
            {"lfolder1", (addons / "Vantrell AI Extras" / "SimObjects").string()}};
}

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        // A run before this one in the same process ended with a final exit.
        gf_resetProgramState();
        ::setenv("VNTR_APPDATA", appData.path().c_str(), 1);
        gf_setDataFolder(appData.path() / "Vantrell_P3D");
        fs::create_directory(log.folder() / "docs");
        fs::create_directory(log.folder() / "input");
        fs::copy_file(gf_sourceDir() / "demo" / "input" / "airports_p3d.xml",
                      log.folder() / "input" / "airports_p3d.xml");
        serverPort = gf_freeTcpPort();
        options = {{"SIM_INSTALL_PATH", (gf_sourceDir() / "demo" / "sim").string()},
                   {"PORT_NUMBER", std::to_string(serverPort)}};
        for (const auto& [key, value] : demoLiveryFolders()) options[key] = value;
        simOptions.installFolder = gf_sourceDir() / "demo" / "sim";
        simOptions.autoClock = true;
        simOptions.frameRate = 30;
        // Restarts count down in short steps here; the messages stay the same.
        gf_exitTimings().countdownStep = 20ms;
        // The program's own pauses (the readers started one after the other,
        // the exit's grace after the readers stopped and after the removals
        // were handed over) are shortened: the link removes what is left when
        // it stops.
        gf_runTimings().trafficReaderDelay = 50ms;
        gf_exitTimings().readersStopped = 50ms;
        gf_exitTimings().removalsHandedOver = 100ms;
        shell = &shell::gf_useHeadlessShell();
    }
    void TearDown() override {
        if (HasFailure())
            for (const auto& line : log.lines()) std::cerr << "  log| " << line << '\n';
        if (program.valid()) {
            if (program.wait_for(0s) != std::future_status::ready) shell->requestClose();
            EXPECT_EQ(program.wait_for(30s), std::future_status::ready) << "the program did not end";
        }
        EXPECT_TRUE(waitFor([] { return g_exitThreadsRunning.load() == 0; }, 10s));
        gf_stopSimClient();
        if (feed) feed->stop();
        if (sim) sim->stop();
        gf_setDataFolder({});
        ::unsetenv("VNTR_APPDATA");
        gf_exitTimings() = ExitTimings{};
        gf_runTimings() = RunTimings{};
    }

    void realTrafficOnThisComputer() {
        fs::create_directories(appData.path() / "InsideSystems");
        std::ofstream(appData.path() / "InsideSystems" / "RealTraffic.jar") << "";
    }
    void writeParameters() {
        fs::create_directories(appData.path() / "Vantrell_P3D");
        pugi::xml_document doc;
        auto root = doc.append_child("parameters");
        for (const auto& [key, value] : options) lf_appendStringParameter(root, key, value);
        doc.save_file((appData.path() / "Vantrell_P3D" / "parameters.xml").c_str());
    }
    void startSimulator() {
        sim = std::make_unique<vsim::Simulator>(simOptions);
        if (!simPrepared) {
            sim->start();
            sim->writeClientConfig(log.folder());
        }
    }
    // The simulator on a fixed port written into SimConnect.cfg before it runs.
    void prepareLateSimulator() {
        simOptions.port = gf_freeTcpPort();
        vsim::Simulator probe(simOptions);
        std::ofstream(log.folder() / "SimConnect.cfg")
            << "[SimConnect]\nProtocol=IPv4\nAddress=127.0.0.1\nPort=" << simOptions.port << "\n";
        simPrepared = true;
    }
    static std::vector<feed::Entry> demoRecording() {
        return feed::loadRecording((gf_sourceDir() / "demo" / "traffic" / "eddf_demo.rec").string());
    }
    // The feed's client, and unless told otherwise the demo recording played.
    void startFeed(bool useServer = true, bool play = true) {
        feed::Options o;
        o.serverPort = std::to_string(serverPort);
        o.useServer = useServer;
        feed = std::make_unique<feed::TrafficFeed>(o);
        if (play) feed->startPlayback(demoRecording());
        if (useServer) feed->startClient();
    }
    void startProgram() {
        writeParameters();
        program = std::async(std::launch::async, [] { return lf_windowMain(); });
    }
    bool logged(const std::string& part, std::chrono::milliseconds limit = 30s) {
        return waitFor([&] { return log.contains(part); }, limit);
    }
    int count(const std::string& part) const {
        int n = 0;
        for (const auto& line : log.lines())
            if (line.find(part) != std::string::npos) ++n;
        return n;
    }
    std::optional<int> exitCode(std::chrono::milliseconds limit = 30s) {
        if (program.wait_for(limit) != std::future_status::ready) return std::nullopt;
        return program.get();
    }
    bool inMainLoop(std::chrono::milliseconds limit = 30s) {
        return waitFor([] { return g_mainLoopRunning.load(); }, limit);
    }
    // The whole run set up: the simulator, then `beforeFeed` (such as placing
    // the user aircraft), the feed (its client on the program's server unless
    // told otherwise, the demo recording played unless told otherwise), the
    // program; true once the program's main loop runs.
    bool runToMainLoop(bool useServer = true, bool play = true, const std::function<void()>& beforeFeed = nullptr) {
        startSimulator();
        if (beforeFeed) beforeFeed();
        startFeed(useServer, play);
        startProgram();
        return inMainLoop();
    }
    // Requests of the user aircraft's data once (the position) the simulator had.
    int userPositionRequests() const {
        int n = 0;
        for (const auto& call : sim->calls())
            if (call.kind == "RequestDataOnSimObject" && !call.args.empty() &&
                call.args[0] == std::to_string(kReqUserAircraft))
                ++n;
        return n;
    }
    bool simCalled(const std::string& text) const {
        for (const auto& call : sim->calls())
            if (call.text == text) return true;
        return false;
    }
    // True when nothing listens on the program's server port.
    bool serverPortClosed() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(serverPort);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool refused = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno == ECONNREFUSED;
        ::close(fd);
        return refused;
    }
    // The log ends with the UTC time line of the final steps.
    void expectFinalTimeLine() {
        const auto lines = log.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(std::regex_match(lines.back(), std::regex(R"(\w{3} \w{3} \d{2} \d{2}:\d{2}:\d{2} \d{4})")))
            << lines.back();
    }

    void expectBusyPortEndsWithASystemError(std::uint16_t port, const std::string& reader,
                                            const std::atomic<int>& state);

    TempDir appData;
    LogCapture log;
    LocalUpdateServer updateServer;  // the data base comes from it
    std::uint16_t serverPort = 0;
    std::map<std::string, std::string> options;
    vsim::Options simOptions;
    bool simPrepared = false;
    std::unique_ptr<vsim::Simulator> sim;
    std::unique_ptr<feed::TrafficFeed> feed;
    shell::HeadlessShell* shell = nullptr;
    std::future<int> program;
};

TEST_F(ProgramRun, StartsHandshakesRunsAndEndsWhenTheUserCloses) {
    realTrafficOnThisComputer();
    ASSERT_TRUE(runToMainLoop());
    ASSERT_TRUE(logged("RealTraffic connected")) << "the handshake with the feed";
    EXPECT_TRUE(logged("RealTraffic detected at this PC"));
    EXPECT_TRUE(waitFor([&] {
        for (const auto& l : feed->receivedLines())
            if (l.rfind("Qs121=", 0) == 0) return true;
        return false;
    }, 10s)) << "the user position goes to RealTraffic";
    EXPECT_FALSE(log.contains("No traffic in this region?"));

    shell->requestClose();
    const auto code = exitCode();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(log.contains("Exiting: USER CLOSED SIM"));
    EXPECT_TRUE(log.contains("User closed Vantrell_P3D"));
    const auto lines = feed->receivedLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "exit"), lines.end()) << "\"exit\" to RealTraffic";
    EXPECT_FALSE(g_mainLoopRunning.load());
    expectFinalTimeLine();
    EXPECT_FALSE(log.contains("a main loop is running already"));
}

TEST_F(ProgramRun, WaitsForASimulatorThatStartsLaterAndRunsTheFlight) {
    prepareLateSimulator();
    simOptions.simRunning = false;
    startFeed(false);
    startProgram();
    ASSERT_TRUE(logged("RealTraffic not detected at this PC"));
    // The link thread has started its tries to open the connection.
    ASSERT_TRUE(logged("Waiting for Prepar3Dv"));
    EXPECT_FALSE(g_mainLoopRunning.load()) << "no simulator yet";
    startSimulator();
    sim->start();
    ASSERT_TRUE(sim->waitForOpenClient(20s));
    // Connected and subscribed to "Sim": only its event lets the run go on.
    ASSERT_TRUE(waitFor([&] { return simCalled("SubscribeToSystemEvent " + std::to_string(kEvSim) + " \"Sim\""); }, 20s));
    ASSERT_TRUE(logged(") connected"));
    EXPECT_FALSE(g_mainLoopRunning.load()) << "the flight does not run yet";
    sim->setSimRunning(true);
    ASSERT_TRUE(inMainLoop());
    shell->requestClose();
    EXPECT_EQ(exitCode(), 0);
}

TEST_F(ProgramRun, WaitsForARealUserPosition) {
    startSimulator();
    sim->moveUser(0.0, 0.0, 0.0, 0.0);
    startFeed(false);
    startProgram();
    ASSERT_TRUE(sim->waitForOpenClient(20s));
    // An answer at (0, 0) has come, and the position was asked for twice since:
    // the program has looked at it and goes on waiting.
    ASSERT_TRUE(waitFor([] { return gf_lastUserAircraftSim().zuluYear != 0; }, 20s));
    const int asked = userPositionRequests();
    ASSERT_TRUE(waitFor([&] { return userPositionRequests() >= asked + 2; }, 20s));
    EXPECT_FALSE(g_mainLoopRunning.load()) << "(0, 0) is no position yet";
    sim->moveUser(50.0379, 8.5622, 364.0, 250.0);
    ASSERT_TRUE(inMainLoop());
    shell->requestClose();
    EXPECT_EQ(exitCode(), 0);
}

TEST_F(ProgramRun, AerowinxModeRunsWithoutServerOrHandshake) {
    realTrafficOnThisComputer();
    options["AEROWINX"] = "true";
    ASSERT_TRUE(runToMainLoop());
    // Past the point where a server would have been started: none listens.
    EXPECT_TRUE(serverPortClosed());
    EXPECT_FALSE(feed->connected()) << "no server to connect to";
    EXPECT_FALSE(log.contains("RealTraffic connected"));
    shell->requestClose();
    EXPECT_EQ(exitCode(), 0);
}

TEST_F(ProgramRun, FlightLoadedAndTeleportRestartWithOneMainLoop) {
    ASSERT_TRUE(runToMainLoop(false));
    const int banners = count(" parameters ");

    sim->loadFlight("Flights\\EDDF.fxml");
    ASSERT_TRUE(logged("Exiting: RESTART"));
    ASSERT_TRUE(logged("Restarting after 30 seconds"));
    ASSERT_TRUE(waitFor([&] { return count(" parameters ") > banners; }, 30s)) << "a second start-up";
    ASSERT_TRUE(inMainLoop());
    EXPECT_TRUE(g_restarting.load()) << "no version check this time";
    EXPECT_TRUE(g_dbaseRead.load());

    // A jump of the user position far away restarts again. The program must
    // know the position first: an answer came after the one it started with
    // (the simulator's clock runs), so the first one is its reference now.
    const std::int64_t started = gf_lastUserAircraftSim().zuluTime;
    ASSERT_TRUE(waitFor([&] { return gf_lastUserAircraftSim().zuluTime != started; }, 30s));
    sim->moveUser(51.47, -0.46, 83.0, 270.0);
    ASSERT_TRUE(waitFor([&] { return count("Exiting: RESTART") == 2; }, 30s));
    ASSERT_TRUE(waitFor([&] { return count(" parameters ") > banners + 1; }, 30s));
    ASSERT_TRUE(inMainLoop());
    EXPECT_FALSE(log.contains("a main loop is running already"));
    EXPECT_FALSE(log.contains("Exiting: USER CLOSED SIM"));
    shell->requestClose();
    EXPECT_EQ(exitCode(), 0);
}

TEST_F(ProgramRun, SimulatorQuitEndsTheProgram) {
    ASSERT_TRUE(runToMainLoop(false));
    sim->quit();
    const auto code = exitCode();
    ASSERT_TRUE(code.has_value()) << "the program ends by itself";
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(log.contains("Exiting: SIM WAS CLOSED"));
    EXPECT_FALSE(log.contains("User closed"));
    expectFinalTimeLine();
}

TEST_F(ProgramRun, SimulatorConnectionLostEndsTheProgram) {
    ASSERT_TRUE(runToMainLoop(false));
    sim->dropClients();
    sim->stop();
    const auto code = exitCode();
    ASSERT_TRUE(code.has_value()) << "the program ends by itself";
    EXPECT_TRUE(log.contains("Exiting: SIM WAS CLOSED"));
}

// RealTraffic is installed here but never connects: the close button still ends
// the program, although the start-up thread is blocked on the connection.
TEST_F(ProgramRun, CloseWhileWaitingForRealTraffic) {
    realTrafficOnThisComputer();
    startSimulator();
    startProgram();
    ASSERT_TRUE(logged("Waiting for RealTraffic to connect to Vantrell_P3D ..."));
    shell->requestClose();
    EXPECT_EQ(exitCode(20s), 0);
    EXPECT_TRUE(log.contains("User closed Vantrell_P3D"));
    EXPECT_FALSE(g_startUpActive.load()) << "the start-up thread has ended";
}

// A fresh options file without the simulator's install path: the start-up
// stops with its question, the path typed into the install-path box restarts
// the program with it, and the run reaches the simulator.
TEST_F(ProgramRun, InstallPathTypedIntoTheWindowRestartsWithIt) {
    options.erase("SIM_INSTALL_PATH");
    // No livery folder either (one would stand in for the install path): the
    // liveries come from the simulator's package list (automatic mode).
    for (const auto& [key, value] : demoLiveryFolders()) options.erase(key);
    const fs::path addons = gf_sourceDir() / "demo" / "sim" / "Addons";
    const fs::path packageList = appData.path() / "Lockheed Martin" / "Prepar3D v5" / "add-ons.cfg";
    fs::create_directories(packageList.parent_path());
    std::ofstream(packageList) << "[Package.0]\r\nPATH=" << (addons / "Vantrell AI Traffic").string()
                               << "\r\nACTIVE=true\r\n[Package.1]\r\nPATH=" << (addons / "Vantrell AI Extras").string()
                               << "\r\nACTIVE=true\r\n";
    startSimulator();
    startFeed(false);
    startProgram();
    ASSERT_TRUE(logged("Error 151: No P3D install path detected, type full Install Path above, and press Enter"));
    const int installBox = ALL_INSTALL_PATH.controlId;
    ASSERT_EQ(installBox, 32788);
    ASSERT_TRUE(waitFor([&] { return shell->isEnabled(installBox); }, 10s)) << "the box the question points at";
    EXPECT_EQ(shell->controlText(installBox), "");
    EXPECT_FALSE(g_mainLoopRunning.load());

    const std::string simPath = (gf_sourceDir() / "demo" / "sim").string();
    shell->typeAndEnter(installBox, "  " + simPath + " ");
    EXPECT_TRUE(logged("Install path exists, Vantrell_P3D will restart"));
    ASSERT_TRUE(logged("Exiting: RESTART_IPP"));
    ASSERT_TRUE(sim->waitForOpenClient(30s)) << "the restarted start-up went on to the simulator";
    ASSERT_TRUE(inMainLoop());
    EXPECT_EQ(SIM_INSTALL_PATH.getValue(), simPath);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((appData.path() / "Vantrell_P3D" / "parameters.xml").c_str()));
    EXPECT_EQ(std::string(doc.select_node(lf_parameterXPath("SIM_INSTALL_PATH").c_str())
                              .node()
                              .attribute("value")
                              .value()),
              simPath);
    EXPECT_EQ(shell->controlText(installBox), simPath);
    shell->requestClose();
    EXPECT_EQ(exitCode(), 0);
}

// Another program holds a reader's port: the reader is shown as failed and the
// program ends with a system error and a non-zero exit code.
void ProgramRun::expectBusyPortEndsWithASystemError(std::uint16_t port, const std::string& reader,
                                                     const std::atomic<int>& state) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    gf_exitTimings().systemError = 20ms;
    startSimulator();
    startProgram();
    const bool stopped = logged("The " + reader);
    const auto code = exitCode(40s);
    ::close(fd);
    ASSERT_TRUE(stopped);
    ASSERT_TRUE(code.has_value()) << "the program ends by itself";
    EXPECT_NE(*code, 0) << "a system error is no normal end";
    EXPECT_TRUE(log.contains("Error Reader error"));
    EXPECT_TRUE(log.contains("Exiting: SYSTEM ERROR"));
    EXPECT_EQ(state.load(), kReaderStopped) << "the failed reader is shown as failed";
}

TEST_F(ProgramRun, TrafficPortTakenEndsWithASystemError) {
    expectBusyPortEndsWithASystemError(kTrafficPort, "TrafficReader", g_trafficReaderState);
}

TEST_F(ProgramRun, WeatherPortTakenEndsWithASystemError) {
    expectBusyPortEndsWithASystemError(kWeatherPort, "WeatherReader", g_weatherReaderState);
}

TEST_F(ProgramRun, FeedVanishingDuringTheRunNeverBlocksTheExit) {
    realTrafficOnThisComputer();
    ASSERT_TRUE(runToMainLoop());
    ASSERT_TRUE(logged("RealTraffic connected"));
    feed->stop();
    // The program has noticed that the feed is gone.
    ASSERT_TRUE(logged("RealTraffic client socket closed"));
    EXPECT_TRUE(g_mainLoopRunning.load());
    shell->requestClose();
    EXPECT_EQ(exitCode(20s), 0);
}

} // namespace

namespace {

// The live aircraft of the recording that reached the simulator, by tail number.
std::map<std::string, vsim::ObjectState> lf_createdByTail(const vsim::Simulator& sim) {
    std::map<std::string, vsim::ObjectState> created;
    for (const auto& o : sim.state().objects)
        if (o.createdByClient) created[o.tailNumber] = o;
    return created;
}

// Created, paired, frozen, released and through its first events.
bool lf_driven(const std::map<std::string, vsim::ObjectState>& created, const std::string& tail) {
    auto it = created.find(tail);
    return it != created.end() && it->second.released && it->second.lastEvents.contains("STROBES_SET");
}

TEST_F(ProgramRun, RecordedTrafficWithinTheSetRadiusAppearsInTheSimulator) {
    options["AUTO_RANGE"] = "false";
    options["LATERAL_RANGE"] = "40";
    options["RANDOM"] = "false";  // the first of the candidate liveries
    realTrafficOnThisComputer();
    ASSERT_TRUE(runToMainLoop(true, true, [&] { sim->moveUser(50.0379, 8.5622, 364.0, 250.0); }));
    // Reports are due 30 s after they arrived; the creation follows within seconds.
    ASSERT_TRUE(waitFor([&] {
        const auto created = lf_createdByTail(*sim);
        return lf_driven(created, "CFG5TW") && lf_driven(created, "BAW907");
    }, 90s));
    const auto created = lf_createdByTail(*sim);
    const vsim::ObjectState& cfg = created.at("CFG5TW");
    // The airline has no liveries of its own: the generic A320 of the scanned liveries.
    EXPECT_EQ(cfg.title, "Vantrell Demo A320-200 House colours");
    EXPECT_TRUE(cfg.frozenLatLon && cfg.frozenAltitude && cfg.frozenAttitude);
    EXPECT_EQ(cfg.departure, "PMI");
    EXPECT_EQ(cfg.destination, "FRA");
    EXPECT_EQ(created.at("BAW907").title, "Vantrell Demo A320-200 BAW G-EUYA");
    EXPECT_TRUE(cfg.enginesRunning);
    for (const char* never : {"DLH400_", "OPS VEH2", "NULL1", "NANALT", "TOW"}) EXPECT_FALSE(created.contains(never)) << never;
    // The window counts the live aircraft that fly in the simulator.
    EXPECT_TRUE(waitFor([&] {
        return g_mainWindow.liveCount.load() == static_cast<int>(lf_createdByTail(*sim).size());
    }, 5s));
    shell->requestClose();
    EXPECT_EQ(exitCode(), 0);
    // The program took its aircraft out of the simulator as it ended.
    EXPECT_TRUE(waitFor([&] { return lf_createdByTail(*sim).empty(); }, 10s));
}

// A restart takes every object of the run before it out of the simulator
// before the next run begins.
TEST_F(ProgramRun, RestartLeavesNoObjectOfTheRunBeforeBehind) {
    options["AUTO_RANGE"] = "false";
    options["LATERAL_RANGE"] = "40";
    realTrafficOnThisComputer();
    ASSERT_TRUE(runToMainLoop(true, true, [&] { sim->moveUser(50.0379, 8.5622, 364.0, 250.0); }));
    ASSERT_TRUE(waitFor([&] { return lf_driven(lf_createdByTail(*sim), "CFG5TW"); }, 90s));
    sim->loadFlight("Flights\\EDDF.fxml");
    ASSERT_TRUE(logged("Restarting after 30 seconds"));
    // The link has stopped by now; reports of the next run fall due 30 s after they arrive.
    EXPECT_TRUE(waitFor([&] { return lf_createdByTail(*sim).empty(); }, 10s));
    shell->requestClose();
    EXPECT_EQ(exitCode(), 0);
}

TEST_F(ProgramRun, AutomaticRadiusOnTheGroundKeepsFarTrafficOut) {
    realTrafficOnThisComputer();
    ASSERT_TRUE(runToMainLoop(true, true, [&] { sim->moveUser(50.0379, 8.5622, 364.0, 250.0); }));
    // CFG5TW comes within 10 nm half a minute into the recording.
    ASSERT_TRUE(waitFor([&] { return lf_driven(lf_createdByTail(*sim), "CFG5TW"); }, 120s));
    EXPECT_EQ(g_rangeNm.load(), 10.0);
    EXPECT_FALSE(lf_createdByTail(*sim).contains("BAW907")) << "about 20 nm away";
    shell->requestClose();
    EXPECT_EQ(exitCode(), 0);
}

// The tracks of the live aircraft in the simulator by tail number, removed ones included.
std::map<std::string, vsim::Track> lf_tracksByTail(const vsim::Simulator& sim) {
    std::map<std::string, vsim::Track> tracks;
    for (vsim::Track& t : sim.tracks()) tracks[t.tailNumber] = std::move(t);
    return tracks;
}

bool lf_leftTheGround(const vsim::Track& t) {
    for (std::size_t i = 1; i < t.points.size(); ++i)
        if (t.points[i - 1].onGround && !t.points[i].onGround) return true;
    return false;
}

bool lf_reachedTheGround(const vsim::Track& t) {
    for (std::size_t i = 1; i < t.points.size(); ++i)
        if (!t.points[i - 1].onGround && t.points[i].onGround) return true;
    return false;
}

// How far the aircraft moved on the ground after it had been in the air [m].
double lf_metresOnTheGroundAfterTheAir(const vsim::Track& t) {
    double metres = 0.0;
    bool wasInTheAir = false;
    for (std::size_t i = 1; i < t.points.size(); ++i) {
        wasInTheAir = wasInTheAir || !t.points[i - 1].onGround;
        if (wasInTheAir && t.points[i - 1].onGround && t.points[i].onGround)
            metres += gf_distanceNm({t.points[i - 1].lat, t.points[i - 1].lon}, {t.points[i].lat, t.points[i].lon}) * 1852;
    }
    return metres;
}

// Every sample of a track against the stand-in's flat ground, and every step
// between two samples: finite, never below the ground, never turning back on
// the step before, and no change of height or speed faster than an aircraft
// makes in the time between them (the samples are a second or more apart).
void lf_expectSmoothTrack(const vsim::Track& t, double groundFt) {
    SCOPED_TRACE(t.tailNumber);
    for (const vsim::TrackPoint& p : t.points) {
        ASSERT_TRUE(std::isfinite(p.lat) && std::isfinite(p.lon) && std::isfinite(p.altitudeFt));
        EXPECT_GE(p.altitudeFt, groundFt) << "below the ground at " << p.seconds << " s";
    }
    for (std::size_t i = 1; i < t.points.size(); ++i) {
        const vsim::TrackPoint& a = t.points[i - 1];
        const vsim::TrackPoint& b = t.points[i];
        const double seconds = std::max(1.0, b.seconds - a.seconds);
        EXPECT_LE(std::fabs(b.altitudeFt - a.altitudeFt) / seconds, 50.0) << "height jumps at " << b.seconds << " s";
        EXPECT_LE(std::fabs(b.airspeedKt - a.airspeedKt) / seconds, 30.0)
            << "speed jumps from " << a.airspeedKt << " to " << b.airspeedKt << " kt at " << b.seconds << " s";
    }
    for (std::size_t i = 2; i < t.points.size(); ++i) {
        const LatLon a{t.points[i - 2].lat, t.points[i - 2].lon};
        const LatLon b{t.points[i - 1].lat, t.points[i - 1].lon};
        const LatLon c{t.points[i].lat, t.points[i].lon};
        if (gf_distanceNm(a, b) * 1852 < 2.0 || gf_distanceNm(b, c) * 1852 < 2.0) continue;
        double turn = std::fabs(gf_bearingRad(a, b) - gf_bearingRad(b, c)) * 180.0 / kPi;
        if (turn > 180.0) turn = 360.0 - turn;
        EXPECT_LT(turn, 120.0) << "back along the path at point " << i;
    }
}

// An arrival as a person watching it sees it: the first sample on the ground
// lies within a few hundred metres of the reported touchdown, the wings are
// level in the last 100 ft, and the roll-out slows down until it taxis.
void lf_expectLandingAsReported(const vsim::Track& t, double groundFt, LatLon reportedTouchdown) {
    SCOPED_TRACE(t.tailNumber);
    const auto touchdown = std::find_if(t.points.begin() + 1, t.points.end(), [&](const vsim::TrackPoint& p) {
        return p.onGround && !(&p - 1)->onGround;
    });
    ASSERT_NE(touchdown, t.points.end()) << "never reached the ground";
    const double errorM = gf_distanceNm({touchdown->lat, touchdown->lon}, reportedTouchdown) * 1852;
    // A sample a second after the touchdown lies some 70 m on along the runway.
    EXPECT_LT(errorM, 400.0) << "first on the ground " << errorM << " m from the reported touchdown";
    for (auto p = t.points.begin(); p != touchdown; ++p) {
        if (!p->onGround && p->altitudeFt - groundFt <= 100.0) {
            EXPECT_LT(std::fabs(p->bankDeg), 1.0) << "banked " << p->bankDeg << " deg at " << p->seconds << " s";
        }
    }
    for (auto p = touchdown + 1; p != t.points.end() && (p - 1)->airspeedKt > 20.0; ++p) {
        EXPECT_TRUE(p->onGround) << "in the air again at " << p->seconds << " s";
        EXPECT_LE(p->airspeedKt, (p - 1)->airspeedKt + 0.5) << "faster again on the roll-out at " << p->seconds << " s";
    }
}

// The demo recording's busiest stretch at Frankfurt, from 80 s to 190 s:
// DLH400 taxis, rolls and lifts off from runway 18, CFG5TW (from 40 s before
// its touchdown, so that it is created in the air with time to spare) touches
// down on 25C and taxis in, DLH9AB taxis. No park airport is activated in this
// run: the traffic filter is given Frankfurt, so that the feed's ground
// reports near it are taken, and no stand is searched. When the recording has
// ended, the aircraft in the air go at once (the automatic range is 10 nm on
// the ground) and those on the ground hold at the end of their reports. Every
// sample of the tracks is checked against the stand-in's ground and every step
// for jumps; the arrival touches down where it was reported to. The ticks keep
// the steady clock, so this holds on a busy machine too. The run's map stays
// behind as a test artefact.
TEST_F(ProgramRun, RecordedTrafficRollsLiftsOffLandsAndTaxisIn) {
    options["MAX_HOLDING_MINUTES"] = "1";
    options["LOG"] = "true";
    simOptions.groundAltitudeFt = 364.0;
    realTrafficOnThisComputer();
    ASSERT_TRUE(runToMainLoop(true, false, [&] { sim->moveUser(50.0379, 8.5622, 364.0, 250.0); }));
    gf_setParkAirportFilter({"EDDF", "FRA", 50.0333, 8.5706, 364.0});
    feed->startPlayback(feed::cutRecording(demoRecording(), 80.0, 190.0));
    const fs::path picture = gf_binaryDir() / "artefacts" / "recorded_traffic_tracks.png";
    fs::create_directories(picture.parent_path());
    struct WritePicture {
        const vsim::Simulator& sim;
        fs::path file;
        ~WritePicture() { sim.writeTrackPicture(file, "EDDF Frankfurt: the demo recording, 80 s to 190 s"); }
    } writePicture{*sim, picture};
    const auto summary = [&] {
        std::string text;
        for (const auto& [tail, t] : lf_tracksByTail(*sim))
        {
            text += fmt::format("{}: {} points, left the ground {}, reached it {}\n", tail, t.points.size(),
                                lf_leftTheGround(t), lf_reachedTheGround(t));
            for (const vsim::TrackPoint& p : t.points)
                text += fmt::format(" {:.0f}s {:.5f},{:.5f} {:.0f}ft{} {:.0f}kt {:.1f}deg\n", p.seconds, p.lat, p.lon,
                                    p.altitudeFt, p.onGround ? "g" : "a", p.airspeedKt, p.bankDeg);
            text += "\n";
        }
        return text;
    };
    // What the departure's object showed while it was there.
    std::map<std::string, std::uint32_t> departureEvents;
    const auto departed = [&] {
        if (const auto o = sim->objectByTail("DLH400")) departureEvents = o->lastEvents;
        const auto tracks = lf_tracksByTail(*sim);
        return tracks.contains("DLH400") && lf_leftTheGround(tracks.at("DLH400")) &&
               departureEvents.contains("GEAR_SET") && departureEvents.at("GEAR_SET") == 0;
    };
    ASSERT_TRUE(waitFor(departed, 150s)) << summary();
    EXPECT_EQ(departureEvents["LANDING_LIGHTS_SET"], 1u);
    EXPECT_TRUE(departureEvents.contains("SPOILERS_SET"));
    EXPECT_TRUE(logged("DLH400   took-off", 1s));
    ASSERT_TRUE(waitFor([&] {
        const auto tracks = lf_tracksByTail(*sim);
        return tracks.contains("CFG5TW") && lf_metresOnTheGroundAfterTheAir(tracks.at("CFG5TW")) > 100.0;
    }, 120s)) << summary();

    // The recording ends: the aircraft in the air go at once, those on the
    // ground hold where their reports ended.
    ASSERT_TRUE(waitFor([&] { return feed->playbackDone(); }, 60s));
    ASSERT_TRUE(waitFor([&] {
        for (const auto& o : sim->state().objects)
            if (o.createdByClient && !o.onGround) return false;
        return true;
    }, 60s)) << summary();
    const auto created = lf_createdByTail(*sim);
    EXPECT_FALSE(created.contains("DLH400"));
    for (const char* holding : {"CFG5TW", "DLH9AB"}) EXPECT_TRUE(created.contains(holding)) << holding;

    const auto tracks = lf_tracksByTail(*sim);
    for (const char* tail : {"DLH400", "CFG5TW", "DLH9AB"}) {
        ASSERT_TRUE(tracks.contains(tail)) << tail;
        lf_expectSmoothTrack(tracks.at(tail), simOptions.groundAltitudeFt);
    }
    // CFG5TW is reported touching down on 25C at 50.04461, 8.58205.
    lf_expectLandingAsReported(tracks.at("CFG5TW"), simOptions.groundAltitudeFt, {50.04461, 8.58205});
    if (HasFailure()) ADD_FAILURE() << summary();
    EXPECT_TRUE(sim->writeTrackPicture(picture, "EDDF Frankfurt: the demo recording, 80 s to 190 s"));
    shell->requestClose();
    EXPECT_EQ(exitCode(), 0);
}

// Follows one aircraft of the recording in the stand-in until its object has
// gone: when it first came within reach of the user (as `inReach` judges its
// object), how far from the user it was then and when last seen, and how
// close it came. How far it moved on within reach measures the delay in the
// program's own time, whatever the machine's load.
struct Approach {
    std::optional<std::chrono::steady_clock::time_point> inReach;
    std::optional<std::chrono::steady_clock::time_point> gone;
    double closestNm = 1e9;
    double reachNm = 0;  // from the user when it came within reach
    double lastNm = 0;   // from the user when last seen
};
Approach lf_followUntilGone(const vsim::Simulator& sim, const std::string& tail,
                            const std::function<bool(const vsim::ObjectState&, double)>& inReach,
                            std::chrono::seconds limit) {
    Approach a;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        const auto object = sim.objectByTail(tail);
        const auto now = std::chrono::steady_clock::now();
        if (!object) {
            a.gone = now;
            return a;
        }
        const vsim::ObjectState user = sim.user();
        const double d = gf_distanceNm({user.lat, user.lon}, {object->lat, object->lon});
        a.closestNm = std::min(a.closestNm, d);
        a.lastNm = d;
        if (!a.inReach && inReach(*object, d)) {
            a.inReach = now;
            a.reachNm = d;
        }
        std::this_thread::sleep_for(5ms);
    }
    return a;
}

double lf_seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The user aircraft stands on DLH9AB's taxi path ahead of it: the aircraft
// is taken out of the simulator as it comes within 1.15 half spans of the user.
TEST_F(ProgramRun, TaxiingAircraftThatWouldTouchTheUserOnTheGroundIsRemoved) {
    realTrafficOnThisComputer();
    ASSERT_TRUE(runToMainLoop(true, true, [&] { sim->moveUser(50.0379, 8.5622, 364.0, 250.0); }));
    // Ground traffic is taken near the park airport only: EDDF is made the
    // park airport here, as its activation would.
    gf_setParkAirportFilter({"EDDF", "FRA", 50.0333, 8.5706, 364.0});
    ASSERT_TRUE(waitFor([&] { return lf_driven(lf_createdByTail(*sim), "DLH9AB"); }, 120s));
    // Its reported path runs straight from 50.035,8.530 (0 s) to 50.042,8.552
    // (100 s); the user waits where it will be 20 s from now (it comes within
    // reach some 15 s later; the program learns where the user is within two
    // seconds).
    const auto dlh = sim->objectByTail("DLH9AB");
    ASSERT_TRUE(dlh);
    const double t = std::clamp((dlh->lat - 50.035) / 0.00007, 0.0, 60.0) + 20.0;
    vsim::Scenario scenario(*sim, std::cout);
    scenario.run(fmt::format("move {:.6f} {:.6f} 364 250", 50.035 + 0.00007 * t, 8.530 + 0.00022 * t));
    const double reach = 1.15 * (gf_userHalfSpan() + gf_halfWingspanNm("A321"));
    const Approach a = lf_followUntilGone(*sim, "DLH9AB", [&](const vsim::ObjectState&, double d) {
        return d <= reach + 0.001;  // its last frame may trail the program's position by a little
    }, 90s);
    ASSERT_TRUE(a.gone) << "DLH9AB still there; it came within " << a.closestNm * 1852 << " m";
    ASSERT_TRUE(a.inReach) << "gone before it came near: closest " << a.closestNm * 1852 << " m, reach " << reach * 1852;
    // Checked once a second; the removal then goes out with the next frames:
    // at 16 kt it rolls on for at most about 8 m a second.
    RecordProperty("removed_after_s", std::to_string(lf_seconds(*a.gone - *a.inReach)));
    EXPECT_LE((a.reachNm - a.lastNm) * 1852.0, 3 * 8.3) << "it rolled on within reach";
    EXPECT_GT(a.closestNm, reach / 3) << "it never rolled through the user";
    shell->requestClose();
    EXPECT_EQ(exitCode(), 0);
}

// The user flies on CFG5TW's final ahead of it: the aircraft goes once it
// is within 4 nm and 1000 ft of the user.
TEST_F(ProgramRun, ArrivalFlyingAtTheUserInTheAirIsRemoved) {
    realTrafficOnThisComputer();
    ASSERT_TRUE(runToMainLoop(true, true, [&] { sim->moveUser(50.0379, 8.5622, 364.0, 250.0); }));
    ASSERT_TRUE(waitFor([&] { return lf_driven(lf_createdByTail(*sim), "CFG5TW"); }, 120s));
    // Its final runs straight on a track of 249 degrees to the touchdown point
    // 0.2 nm past the threshold, 318 ft lower for every mile; the user flies on
    // it 2 nm ahead of the aircraft, 300 ft above the height the aircraft will
    // have there (the program learns where the user is within two seconds).
    const auto cfg = sim->objectByTail("CFG5TW");
    ASSERT_TRUE(cfg);
    constexpr double kFeetPerNm = 6076.11549;
    const LatLon touchdown = gf_destinationPoint({50.04580, 8.58690}, 249.0 * kDegToRad, 0.2 * kFeetPerNm);
    // (Past the touchdown point, when the aircraft is that close already.)
    const double userToGo = gf_distanceNm({cfg->lat, cfg->lon}, touchdown) - 2.0;
    const LatLon userAt = gf_destinationPoint(touchdown, 69.0 * kDegToRad, userToGo * kFeetPerNm);
    const double userFt = 364.0 + 318.0 * std::max(userToGo, 0.0) + 300.0;
    vsim::Scenario scenario(*sim, std::cout);
    scenario.run("ground off");
    scenario.run(fmt::format("move {:.6f} {:.6f} {:.0f} 69", userAt.lat, userAt.lon, userFt));
    const Approach a = lf_followUntilGone(*sim, "CFG5TW", [&](const vsim::ObjectState& o, double d) {
        const vsim::ObjectState user = sim->user();
        const double bearing = gf_bearingRad({user.lat, user.lon}, {o.lat, o.lon});
        const double offLineFt = d * std::fabs(std::sin(o.headingDeg * kDegToRad - bearing)) * kFeetPerNm;
        return d <= 4.0 && std::fabs(o.altitudeFt - userFt) < 1000.0 + 10.0 && offLineFt <= 700.0 + 10.0;
    }, 90s);
    ASSERT_TRUE(a.gone) << "CFG5TW still there; it came within " << a.closestNm << " nm";
    ASSERT_TRUE(a.inReach) << "gone before it came near: closest " << a.closestNm << " nm";
    // At about 180 kt it flies on for at most 0.05 nm a second before it goes.
    RecordProperty("removed_after_s", std::to_string(lf_seconds(*a.gone - *a.inReach)));
    EXPECT_LE(a.reachNm - a.lastNm, 3 * 0.05) << "it flew on within reach";
    EXPECT_GT(a.closestNm, 1.0) << "it was removed well before it reached the user";
    shell->requestClose();
    EXPECT_EQ(exitCode(), 0);
}

// The stands of the demo's EDDF file by name: position and heading [deg].
std::map<std::string, std::array<double, 3>> lf_demoStands() {
    pugi::xml_document doc;
    doc.load_file((gf_sourceDir() / "demo" / "update-server" / "P3D" / "archive" / "stock" / "EDDF.xml").c_str());
    std::map<std::string, std::array<double, 3>> stands;
    for (const pugi::xml_node& p : doc.child("parkpositions").children("parkpos"))
        stands[p.attribute("id").value()] = {p.attribute("latitude").as_double(), p.attribute("longitude").as_double(),
                                             p.attribute("heading").as_double()};
    return stands;
}

std::vector<vsim::ObjectState> lf_staticAircraft(const vsim::Simulator& sim) {
    std::vector<vsim::ObjectState> statics;
    for (const auto& [tail, o] : lf_createdByTail(sim))
        if (tail.ends_with('*')) statics.push_back(o);
    return statics;
}

TEST_F(ProgramRun, StaticAircraftParkAtTheUsersAirportAndLeaveWithIt) {
    options["AUTO_RANGE"] = "false";
    options["LATERAL_RANGE"] = "40";
    // EDDF's airport file is kept in the update server's archive.
    const fs::path archive = updateServer.folder() / "downloads" / "P3D" / "archive" / "stock";
    fs::create_directories(archive);
    fs::copy_file(gf_sourceDir() / "demo" / "update-server" / "P3D" / "archive" / "stock" / "EDDF.xml",
                  archive / "EDDF.xml");
    realTrafficOnThisComputer();
    ASSERT_TRUE(runToMainLoop(true, true, [&] { sim->moveUser(50.0379, 8.5622, 364.0, 250.0); }));
    ASSERT_TRUE(logged("User aircraft on the ground at EDDF"));
    ASSERT_TRUE(logged("The park airport is EDDF (FRA)"));
    ASSERT_TRUE(logged("Airport file read from", 60s));

    // Static aircraft on free stands of the file: installed titles, the static
    // mark on their tail numbers, the stand's position and heading.
    ASSERT_TRUE(waitFor([&] {
        const auto statics = lf_staticAircraft(*sim);
        return !statics.empty() && std::all_of(statics.begin(), statics.end(), [](const vsim::ObjectState& o) {
            return o.lastEvents.contains("ENGINE_AUTO_SHUTDOWN");
        });
    }, 60s));
    const auto stands = lf_demoStands();
    const auto titles = sim->titles();
    std::set<std::string> standsUsed;
    for (const vsim::ObjectState& o : lf_staticAircraft(*sim)) {
        SCOPED_TRACE(o.tailNumber);
        EXPECT_NE(std::find(titles.begin(), titles.end(), o.title), titles.end());
        const auto stand = std::find_if(stands.begin(), stands.end(), [&](const auto& s) {
            return std::fabs(s.second[0] - o.lat) < 1e-6 && std::fabs(s.second[1] - o.lon) < 1e-6;
        });
        ASSERT_NE(stand, stands.end());
        EXPECT_NEAR(o.headingDeg, stand->second[2], 0.1);
        EXPECT_TRUE(o.onGround);
        EXPECT_TRUE(standsUsed.insert(stand->first).second) << "one aircraft per stand";
    }

    // A changed parking setting renews the parking at the next 15 s marks.
    gf_requestParkingAdjustment();
    ASSERT_TRUE(logged("Parking adjustments: ", 45s));

    // The user takes off and flies out of sight: the statics leave the
    // simulator, and what was set and learned at EDDF is saved.
    sim->updateUser([](vsim::ObjectState& u) {
        u.onGround = false;
        u.altitudeFt = 3364.0;
    });
    for (int nm = 5; nm <= 30; nm += 5) {
        sim->moveUser(50.0379 + nm / 60.0, 8.5622, 3364.0, 0.0);
        sim->updateUser([](vsim::ObjectState& u) { u.onGround = false; });
        ASSERT_TRUE(waitFor([&] { return std::fabs(gf_lastUserAircraftSim().lat - (50.0379 + nm / 60.0)) < 1e-6; }, 10s));
    }
    ASSERT_TRUE(logged("is out of sight", 60s));
    EXPECT_TRUE(waitFor([&] { return lf_staticAircraft(*sim).empty(); }, 20s));
    EXPECT_TRUE(logged("\"airports/learned/stock/EDDF.xml\" saved with"));
    EXPECT_TRUE(fs::exists(log.folder() / "airports" / "learned" / "stock" / "EDDF.xml"));
    EXPECT_FALSE(logged("Teleport"));

    // Back within range: EDDF, now first in the park airport list, comes back
    // with its learned file.
    for (int nm = 25; nm >= 10; nm -= 5) {
        sim->moveUser(50.0379 + nm / 60.0, 8.5622, 3364.0, 180.0);
        sim->updateUser([](vsim::ObjectState& u) { u.onGround = false; });
        ASSERT_TRUE(waitFor([&] { return std::fabs(gf_lastUserAircraftSim().lat - (50.0379 + nm / 60.0)) < 1e-6; }, 10s));
    }
    ASSERT_TRUE(logged("EDDF in sight at", 60s));
    EXPECT_TRUE(logged("Read from learned airport file: \"airports/learned/stock/EDDF.xml\"", 60s));
    shell->requestClose();
    EXPECT_EQ(exitCode(), 0);
}

// The built programs themselves: the simulator stand-in, the traffic feed and
// the program (headless), as scripts/run.sh starts them.
class ProgramExecutable : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(program / "docs");
        fs::create_directories(program / "input");
        fs::copy_file(gf_sourceDir() / "demo" / "input" / "airports_p3d.xml", program / "input" / "airports_p3d.xml");
        fs::create_directories(appData / "Vantrell_P3D");
        fs::create_directories(appData / "InsideSystems");
        std::ofstream(appData / "InsideSystems" / "RealTraffic.jar") << "";
        pugi::xml_document doc;
        auto params = doc.append_child("parameters");
        lf_appendStringParameter(params, "SIM_INSTALL_PATH", (gf_sourceDir() / "demo" / "sim").string());
        lf_appendStringParameter(params, "PORT_NUMBER", std::to_string(port));
        for (const auto& [key, value] : demoLiveryFolders()) lf_appendStringParameter(params, key, value);
        doc.save_file((appData / "Vantrell_P3D" / "parameters.xml").c_str());
    }
    // Starts the three programs and waits until the program reads the traffic.
    void startAll() {
        const fs::path portFile = root.path() / "simulator.port";
        fs::remove(portFile);
        fs::remove(program / "Log.txt");  // the waits below read the log of this start only
        ChildProcess::Options simulator;
        simulator.program = gf_binaryDir() / "tools" / "simulator" / "vntr-simulator";
        simulator.args = {"--port", "0", "--port-file", portFile.string(), "--config-dir", program.string(),
                          "--install", (gf_sourceDir() / "demo" / "sim").string(),
                          "--script", (gf_sourceDir() / "demo" / "scenario.txt").string()};
        simulator.outputFile = root.path() / "simulator.txt";
        sim = std::make_unique<ChildProcess>(simulator);
        ASSERT_TRUE(waitFor([&] { return fs::exists(portFile); }, 10s));

        ChildProcess::Options player;
        player.program = gf_binaryDir() / "tools" / "traffic-feed" / "vntr-traffic-feed";
        player.args = {"--recording", (gf_sourceDir() / "demo" / "traffic" / "eddf_demo.rec").string(),
                       "--server-port", std::to_string(port)};
        player.outputFile = root.path() / "feed.txt";
        feedProcess = std::make_unique<ChildProcess>(player);

        ChildProcess::Options run;
        run.program = gf_binaryDir() / "src" / "Vantrell_P3D";
        run.workingDir = program;
        run.outputFile = root.path() / "program.txt";
        run.setEnv = {{"VNTR_APPDATA", appData.string()},
                      {"VNTR_DOWNLOAD_BASE", updateServer.base()},
                      {"VNTR_WINDOW", "headless"},
                      {"XDG_RUNTIME_DIR", root.path().string()},
                      {"LSAN_OPTIONS", "suppressions=" + (gf_sourceDir() / "scripts" / "lsan.supp").string()}};
        app = std::make_unique<ChildProcess>(run);
        ASSERT_TRUE(waitFor([&] { return logHas("RealTraffic connected"); }, 30s));
        ASSERT_TRUE(waitFor([&] { return logHas("Traffic Reader connected"); }, 30s));
    }
    void TearDown() override {
        if (feedProcess) feedProcess->terminate();
    }
    bool logHas(const std::string& part) const {
        for (const auto& line : readLines(program / "Log.txt"))
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    std::string output() const {
        std::ifstream in(root.path() / "program.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempDir root;
    const fs::path program = root.path() / "program";
    const fs::path appData = root.path() / "appdata";
    const std::uint16_t port = gf_freeTcpPort();
    std::unique_ptr<ChildProcess> sim;
    LocalUpdateServer updateServer;  // the data base comes from it
    std::unique_ptr<ChildProcess> feedProcess;
    std::unique_ptr<ChildProcess> app;
};

// The simulator ending ends the program with exit code 0.
TEST_F(ProgramExecutable, RunsAgainstTheStandInProgramsAndEndsWithTheSimulator) {
    ASSERT_NO_FATAL_FAILURE(startAll());
    sim->terminate();  // the stand-in sends QUIT as it ends
    const auto code = app->waitExit(30s);
    ASSERT_TRUE(code.has_value()) << "the program ends with the simulator";
    EXPECT_EQ(*code, 0) << output();
    EXPECT_TRUE(logHas("Exiting: SIM WAS CLOSED"));
    // The first start scanned the demo's liveries; the final exit sums up the matching.
    EXPECT_TRUE(logHas("liveries scan manual starts"));
    EXPECT_TRUE(logHas("similar model definitions"));
    EXPECT_TRUE(logHas(" live traffic livery matching summary "));
}

// Ctrl-C and SIGTERM are the user's close: the whole exit runs, RealTraffic is
// told, the window position is stored and the log ends with its time line.
TEST_F(ProgramExecutable, InterruptAndTerminateCloseTheProgramAsTheWindowDoes) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        ASSERT_NO_FATAL_FAILURE(startAll());
        ASSERT_EQ(::kill(app->pid(), signal), 0);
        const auto code = app->waitExit(30s);
        ASSERT_TRUE(code.has_value()) << "the program ends";
        EXPECT_EQ(*code, 0) << output();
        EXPECT_TRUE(logHas("Exiting: USER CLOSED SIM"));
        EXPECT_TRUE(logHas("User closed Vantrell_P3D"));
        const auto lines = readLines(program / "Log.txt");
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(std::regex_match(lines.back(), std::regex(R"(\w{3} \w{3} \d{2} \d{2}:\d{2}:\d{2} \d{4})")))
            << lines.back();
        const auto exiting = std::find(lines.begin(), lines.end(), "Exiting: USER CLOSED SIM");
        EXPECT_NE(std::find(exiting, lines.end(), "MAIN_WINDOW_X=400"), lines.end()) << "the window position is stored";
        EXPECT_TRUE(waitFor([&] {
            const auto received = readLines(root.path() / "feed.txt");
            return std::find(received.begin(), received.end(), "exit") != received.end();
        }, 10s)) << "\"exit\" to RealTraffic";
        feedProcess->terminate();
        sim->terminate();
    }
}

} // namespace
