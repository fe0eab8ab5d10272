// vntr-traffic-feed: plays RealTraffic on this computer for the program.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "traffic_feed.h"

namespace {

// The signal handler only sets this flag, because a handler may not join threads or take locks.
// main() polls it and does the real shutdown; volatile sig_atomic_t is the type the standard lets
// a handler write.
volatile std::sig_atomic_t g_stop = 0;
void lf_onSignal(int) { g_stop = 1; }

void lf_usage() {
    std::cout << "usage: vntr-traffic-feed [options]\n"
                 "  --recording FILE     entries to replay (\"<seconds> T <line>\" / \"<seconds> W <json>\")\n"
                 "  --host ADDRESS       where the program runs (127.0.0.1)\n"
              << "  --traffic-port N     traffic datagrams (" << rtfeed::kTrafficPort << ")\n"
              << "  --weather-port N     weather datagrams (" << rtfeed::kWeatherPort << ")\n"
              << "  --server-port N      the program's TCP server (" << rtfeed::kServerPort << ")\n"
                 "  --no-server          do not connect to the program's server\n"
                 "  --speed X            play X times as fast (1)\n"
                 "  --loop               start again at the end\n"
                 "  --keep-timestamps    send the recorded time stamps unchanged\n"
                 "  --version TEXT       version in the reply to the version request\n"
                 "  --level N            edition in the reply: 2 professional, 1 standard\n";
}

}  // namespace

int main(int argc, char** argv) {
    feed::Options options;
    std::string recording;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read it
        // again as an option. For "--speed 2", i ends on "2". When nothing follows, the program
        // ends here with status 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << a << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        // std::stoi and std::stod throw on text that is not a number or is out of range; the catch
        // below turns both into a message and status 2.
        try {
            if (a == "--recording") recording = value();
            else if (a == "--host") options.host = value();
            else if (a == "--traffic-port") options.trafficPort = static_cast<uint16_t>(std::stoi(value()));
            else if (a == "--weather-port") options.weatherPort = static_cast<uint16_t>(std::stoi(value()));
            else if (a == "--server-port") options.serverPort = value();
            else if (a == "--no-server") options.useServer = false;
            else if (a == "--speed") options.speed = std::stod(value());
            else if (a == "--loop") options.loop = true;
            else if (a == "--keep-timestamps") options.restamp = false;
            else if (a == "--version") options.version = value();
            else if (a == "--level") options.level = std::stoi(value());
            else if (a == "--help" || a == "-h") {
                lf_usage();
                return 0;
            } else {
                std::cerr << "unknown option " << a << "\n";
                lf_usage();
                return 2;
            }
        } catch (const std::exception&) {
            std::cerr << "bad value for " << a << "\n";
            return 2;
        }
    }
    // Installed before a thread is started, so that an interrupt during playback still reaches
    // feed.stop() below.
    std::signal(SIGINT, lf_onSignal);
    std::signal(SIGTERM, lf_onSignal);

    feed::TrafficFeed feed(options);
    if (options.useServer) {
        // Registered before the client starts, so that no early line goes unprinted. It runs on
        // the client thread.
        feed.onLine([](const std::string& line) { std::cout << line << std::endl; });
        feed.startClient();
    }
    if (!recording.empty()) {
        std::vector<std::string> errors;
        std::vector<feed::Entry> entries = feed::loadRecording(recording, &errors);
        // Bad lines are reported but do not prevent playback of the rest. Messages go to stderr,
        // which leaves stdout to the received lines.
        for (const std::string& e : errors) std::cerr << recording << ": " << e << "\n";
        std::cerr << "playing " << entries.size() << " entries from " << recording << "\n";
        feed.startPlayback(std::move(entries));
    }
    while (!g_stop) {
        // With the server in use, only a signal ends the program, even after the recording has run
        // out. With --no-server it leaves when playback is done, or at once without a recording;
        // --loop keeps it running until a signal.
        if (!options.useServer && (recording.empty() || feed.playbackDone())) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Joins both threads, so the count printed next is final.
    feed.stop();
    std::cerr << "sent " << feed.datagramsSent() << " datagrams\n";
    return 0;
}
