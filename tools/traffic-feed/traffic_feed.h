#pragma once
// The RealTraffic stand-in: replays a recording of traffic lines and weather
// as UDP datagrams at their recorded pace, and connects to the program's TCP
// server as RealTraffic does (answers the version request, reads the user
// position and simulator time lines until "exit").
//
// Recording format, one entry per line:
//     <seconds> T <traffic line>      traffic datagram (to the traffic port)
//     <seconds> W <weather JSON>      weather datagram (to the weather port)
// <seconds> is the offset from the start of the recording. Empty lines and
// lines starting with '#' are ignored. In the payload, "\xNN" stands for the
// byte NN (for recordings of damaged datagrams).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/feed_format.h"

namespace feed {

struct Entry {
    double at = 0.0;     // seconds from the start
    char kind = 'T';     // 'T' traffic, 'W' weather
    std::string payload;
};

// Reads a recording; lines that are not entries are reported in `errors`
// ("line N: ...") and skipped.
std::vector<Entry> loadRecording(const std::string& path, std::vector<std::string>* errors = nullptr);
// One recording line; nothing when it is not an entry (comment, empty, bad).
std::optional<Entry> parseEntry(const std::string& line);
// The entries from `from` to `until` seconds (both included), their offsets
// counted from `from`: a part of a recording to be played as a whole.
std::vector<Entry> cutRecording(const std::vector<Entry>& entries, double from, double until);

struct Options {
    std::string host = "127.0.0.1";
    uint16_t trafficPort = rtfeed::kTrafficPort;
    uint16_t weatherPort = rtfeed::kWeatherPort;
    std::string serverPort = rtfeed::kServerPort;  // the program's TCP server
    bool useServer = true;
    double speed = 1.0;                // 2 plays twice as fast
    bool loop = false;
    // Field 14 (time stamp) of each traffic line becomes "now" plus the
    // recorded offset, so that the program sees fresh reports.
    bool restamp = true;
    std::string version = "9.0.1234";  // the version reply
    int level = 2;                     // 2 professional, 1 standard
    bool answerVersion = true;
};

class TrafficFeed {
public:
    explicit TrafficFeed(Options options);
    ~TrafficFeed();

    // Sends the entries at their pace on a thread of its own.
    void startPlayback(std::vector<Entry> entries);
    // True once every entry was sent (never with loop).
    bool playbackDone() const { return done; }
    int datagramsSent() const { return sent; }

    // Sends one datagram at once.
    bool sendTraffic(const std::string& line);
    bool sendWeather(const std::string& json);

    // Connects to the program's server on a thread of its own, retrying until
    // it succeeds or stop(); then answers and records the lines it receives.
    void startClient();
    bool connected() const { return isConnected; }
    // Drops the connection (the program should notice and wait for us).
    void disconnect();
    // Lines received from the program, without CR LF.
    std::vector<std::string> receivedLines() const;
    // "exit" came since startClient().
    bool exitReceived() const { return exitWasReceived; }
    // Called for each received line (printing in the program).
    void onLine(std::function<void(const std::string&)> callback);

    void stop();

private:
    void playbackLoop(std::vector<Entry> entries);
    void clientLoop();
    bool sleepUntil(std::chrono::steady_clock::time_point when);
    std::string restamped(const std::string& line, double offset) const;
    std::string versionReply() const;

    Options settings;
    int udpSocket = -1;
    std::atomic<int> tcpSocket{-1};
    std::atomic<bool> stopping{false};
    std::atomic<bool> done{false};
    std::atomic<int> sent{0};
    std::atomic<bool> isConnected{false};
    std::atomic<bool> exitWasReceived{false};
    std::atomic<bool> dropRequested{false};
    double startEpoch = 0.0;
    mutable std::mutex stateMutex;
    std::condition_variable wakeUp;
    std::vector<std::string> lines;
    std::function<void(const std::string&)> lineCallback;
    std::thread player;
    std::thread client;
};

}  // namespace feed
