// vntr-simulator: the simulator stand-in as a program.
//
//   vntr-simulator [--port N] [--address A] [--install DIR] [--v5 | --v6]
//                  [--app-name TEXT] [--version MAJOR.MINOR.BUILD.REV]
//                  [--fps N] [--manual] [--paused] [--ground FT] [--script FILE]
//                  [--state FILE] [--picture FILE [--picture-title TEXT]]
//                  [--port-file FILE] [--config-dir DIR]
//                  [--user-title TEXT] [--user-model CODE] [--user-pos LAT,LON[,ALT[,HDG]]]
//
// Serves the simulator connection on ADDRESS:PORT (default 127.0.0.1:50500,
// port 0 = any free port). Runs the script, then reads commands from stdin
// ("help" lists them); ends on "quit", SIGINT or SIGTERM, sending QUIT to its
// clients, and writes its state as JSON to the --state file (stdout without)
// and the tracks of the AI aircraft as a PNG map to the --picture file. The
// world is flat, at sea level or at the --ground elevation in feet.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "scenario.h"
#include "simulator.h"

namespace {

std::atomic<bool> g_end{false};

void lf_onSignal(int)
{
    g_end = true;
}

[[noreturn]] void lf_usage(const char* problem)
{
    std::fprintf(stderr, "vntr-simulator: %s\n(see the top of tools/simulator/main.cpp for the options)\n", problem);
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv)
{
    vsim::Options options;
    options.port = 50500;
    options.autoClock = true;
    std::string script, stateFile, portFile, configDir, pictureFile, pictureTitle;
    std::string userTitle, userModel, userPos;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) lf_usage(("missing value after " + a).c_str());
            return argv[++i];
        };
        if (a == "--port") options.port = static_cast<std::uint16_t>(std::stoul(value()));
        else if (a == "--address") options.address = value();
        else if (a == "--install") options.installFolder = value();
        else if (a == "--v5") {
            options.appName = "Lockheed Martin\xC2\xAE Prepar3D\xC2\xAE v5";
            options.versionMajor = 5, options.versionMinor = 4, options.buildMajor = 22, options.buildMinor = 54;
        } else if (a == "--v6") {
            options.appName = "Lockheed Martin\xC2\xAE Prepar3D\xC2\xAE v6";
            options.versionMajor = 6, options.versionMinor = 0, options.buildMajor = 34, options.buildMinor = 0;
        } else if (a == "--app-name") options.appName = value();
        else if (a == "--version") {
            unsigned v[4] = {0, 0, 0, 0};
            if (std::sscanf(value().c_str(), "%u.%u.%u.%u", &v[0], &v[1], &v[2], &v[3]) < 2)
                lf_usage("--version wants MAJOR.MINOR.BUILD.REV");
            options.versionMajor = v[0], options.versionMinor = v[1], options.buildMajor = v[2], options.buildMinor = v[3];
        } else if (a == "--fps") options.frameRate = std::stod(value());
        else if (a == "--manual") options.autoClock = false;
        else if (a == "--ground") options.groundAltitudeFt = std::stod(value());
        else if (a == "--paused") options.simRunning = false;
        else if (a == "--script") script = value();
        else if (a == "--state") stateFile = value();
        else if (a == "--picture") pictureFile = value();
        else if (a == "--picture-title") pictureTitle = value();
        else if (a == "--port-file") portFile = value();
        else if (a == "--config-dir") configDir = value();
        else if (a == "--user-title") userTitle = value();
        else if (a == "--user-model") userModel = value();
        else if (a == "--user-pos") userPos = value();
        else if (a == "--help" || a == "-h") {
            std::printf("see the top of tools/simulator/main.cpp\n%s", vsim::kScenarioHelp);
            return 0;
        } else lf_usage(("unknown option " + a).c_str());
    }

    vsim::Simulator sim(options);
    try {
        sim.start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vntr-simulator: %s\n", e.what());
        return 1;
    }
    if (!userTitle.empty() || !userModel.empty() || !userPos.empty()) {
        double p[4] = {0, 0, 0, 0};
        int n = userPos.empty() ? 0 : std::sscanf(userPos.c_str(), "%lf,%lf,%lf,%lf", &p[0], &p[1], &p[2], &p[3]);
        sim.updateUser([&](vsim::ObjectState& u) {
            if (!userTitle.empty()) u.title = userTitle;
            if (!userModel.empty()) u.atcModel = userModel;
            if (n >= 2) u.lat = p[0], u.lon = p[1];
            if (n >= 3) u.altitudeFt = p[2];
            if (n >= 4) u.headingDeg = p[3];
        });
    }
    if (!portFile.empty()) {
        std::ofstream(portFile + ".tmp") << sim.port() << "\n";
        std::filesystem::rename(portFile + ".tmp", portFile);
    }
    if (!configDir.empty()) sim.writeClientConfig(configDir);
    std::printf("vntr-simulator listening on %s:%u, %zu installed titles\n", options.address.c_str(),
                static_cast<unsigned>(sim.port()), sim.titles().size());
    std::fflush(stdout);

    std::signal(SIGINT, lf_onSignal);
    std::signal(SIGTERM, lf_onSignal);
    std::signal(SIGPIPE, SIG_IGN);

    vsim::Scenario scenario(sim, std::cout);
    // The script (which may wait) and then stdin (which may block for ever)
    // run on a thread of their own, so that a signal ends the stand-in at once.
    std::thread([&] {
        if (!script.empty()) {
            std::ifstream in(script);
            if (!in) {
                std::fprintf(stderr, "vntr-simulator: cannot read %s\n", script.c_str());
            } else if (!scenario.runAll(in)) {
                g_end = true;
                return;
            }
        }
        if (!scenario.runAll(std::cin)) g_end = true;
    }).detach();
    while (!g_end) std::this_thread::sleep_for(std::chrono::milliseconds(50));

    sim.quit();
    for (int i = 0; i < 40 && sim.clientCount() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string text = sim.stateJson().dump(2);
    if (stateFile.empty()) {
        std::cout << text << std::endl;
    } else {
        std::ofstream out(stateFile, std::ios::binary);
        out << text << "\n";
    }
    if (!pictureFile.empty() && !sim.writeTrackPicture(pictureFile, pictureTitle))
        std::fprintf(stderr, "vntr-simulator: cannot write %s\n", pictureFile.c_str());
    sim.stop();
    std::_Exit(0);  // the stdin thread may still be blocked in its read
}
