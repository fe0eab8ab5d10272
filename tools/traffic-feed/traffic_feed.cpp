/*
 * Reads recordings into timed entries and plays them as UDP datagrams on one thread, while a
 * second thread holds a TCP connection to the program and answers its version request. The
 * playback thread waits for each entry's due time, rewrites the time stamp of traffic lines if
 * asked, and sends. The client thread cuts the byte stream into lines, stores them and passes them
 * to the callback. The two share the stopping flag and wakeUp, through which stop() interrupts
 * their waits; stateMutex guards the stored lines and the callback. Once stopped, an object cannot
 * be started again, since stopping is never cleared.
 */
#include "traffic_feed.h"

#include <charconv>
#include <chrono>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/sockets.h"

namespace feed {
namespace {

using Clock = std::chrono::steady_clock;

// Turns "\xNN" escapes into bytes.
std::string lf_unescape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must be present: a "\x4" at the end of the text stays as it is.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            unsigned value = 0;
            auto [end, ec] = std::from_chars(text.data() + i + 2, text.data() + i + 4, value, 16);
            // from_chars stops at the first character that is not a hex digit, so the end is
            // checked too: "\x4G" stays text, while "\x41" becomes the one byte 'A'.
            if (ec == std::errc() && end == text.data() + i + 4) {
                out.push_back(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// Wall-clock seconds for the time stamps; the steady clock that paces playback has no fixed
// relation to the calendar.
double lf_epochNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::optional<Entry> parseEntry(const std::string& raw) {
    std::string line = raw;
    // The file is read in binary mode, so a CR LF ending leaves the CR here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') return std::nullopt;
    Entry e;
    auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), e.at);
    if (ec != std::errc() || e.at < 0) return std::nullopt;
    std::size_t pos = static_cast<std::size_t>(end - line.data());
    if (pos + 1 >= line.size() || line[pos] != ' ') return std::nullopt;
    e.kind = line[pos + 1];
    if ((e.kind != 'T' && e.kind != 'W') || (pos + 2 < line.size() && line[pos + 2] != ' ')) return std::nullopt;
    // "5 T" without a payload is valid: pos is 1 and the size 3, so pos + 3 lies past the end and
    // substr would throw.
    e.payload = pos + 3 <= line.size() ? lf_unescape(line.substr(pos + 3)) : std::string();
    return e;
}

std::vector<Entry> cutRecording(const std::vector<Entry>& entries, double from, double until) {
    std::vector<Entry> part;
    for (const Entry& e : entries) {
        if (e.at < from || e.at > until) continue;
        part.push_back(e);
        // Cutting from 10 to 20 turns an entry at 12.5 into one at 2.5.
        part.back().at -= from;
    }
    return part;
}

std::vector<Entry> loadRecording(const std::string& path, std::vector<std::string>* errors) {
    std::vector<Entry> entries;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errors) errors->push_back("cannot open " + path);
        return entries;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::optional<Entry> e = parseEntry(line);
        if (e) {
            // parseEntry gives nothing for comments and blank lines as well as for bad ones, so
            // they are told apart here and only the bad ones are reported.
            entries.push_back(std::move(*e));
        } else if (errors && !line.empty() && line[0] != '#' && line != "\r") {
            errors->push_back(fmt::format("line {}: not an entry", number));
        }
    }
    return entries;
}

TrafficFeed::TrafficFeed(Options options) : settings(std::move(options)) { udpSocket = sock::openUdp(); }

TrafficFeed::~TrafficFeed() {
    // The playback thread uses the UDP socket, so it has to be joined before the socket is closed.
    stop();
    sock::closeSocket(udpSocket);
}

// True means only that the datagram was handed to the socket; UDP does not tell whether it
// arrived.
bool TrafficFeed::sendTraffic(const std::string& line) {
    sock::Address to;
    if (sock::resolve(settings.host, std::to_string(settings.trafficPort), false, to) != 0) return false;
    return sock::sendTo(udpSocket, line.data(), line.size(), to) >= 0;
}

bool TrafficFeed::sendWeather(const std::string& json) {
    sock::Address to;
    if (sock::resolve(settings.host, std::to_string(settings.weatherPort), false, to) != 0) return false;
    return sock::sendTo(udpSocket, json.data(), json.size(), to) >= 0;
}

// Counts commas to find the time stamp field and replaces its text. With startEpoch 1000 and
// offset 2.5 the field becomes "1002.50". A line with too few fields, no comma after the field or
// a value that is not wholly a number is returned unchanged, so damaged lines go out as recorded.
std::string TrafficFeed::restamped(const std::string& line, double offset) const {
    if (!settings.restamp) return line;
    std::size_t start = 0;
    for (std::size_t field = 0; field < rtfeed::kTimestamp; ++field) {
        start = line.find(',', start);
        if (start == std::string::npos) return line;
        ++start;
    }
    std::size_t end = line.find(',', start);
    if (end == std::string::npos) return line;
    double recorded = 0;
    auto [p, ec] = std::from_chars(line.data() + start, line.data() + end, recorded);
    if (ec != std::errc() || p != line.data() + end) return line;
    return line.substr(0, start) + fmt::format("{:.2f}", startEpoch + offset) + line.substr(end);
}

// True when the time was reached, false when stop() cut the wait short. A time already past
// returns without waiting.
bool TrafficFeed::sleepUntil(Clock::time_point when) {
    std::unique_lock<std::mutex> lock(stateMutex);
    return !wakeUp.wait_until(lock, when, [this] { return stopping.load(); });
}

// Call once per object: the finished thread stays joinable until stop(), and assigning to a
// joinable std::thread ends the process.
void TrafficFeed::startPlayback(std::vector<Entry> entries) {
    done = false;
    player = std::thread([this, e = std::move(entries)]() mutable { playbackLoop(std::move(e)); });
}

void TrafficFeed::playbackLoop(std::vector<Entry> entries) {
    double base = 0.0;
    do {
        const Clock::time_point start = Clock::now();
        startEpoch = lf_epochNow();
        for (const Entry& e : entries) {
            // Due times count from the start of the pass, not from the previous send, so small
            // delays do not add up. At speed 2 an entry at 10 s is due after 5 s; a speed of zero
            // or less plays at normal pace.
            const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(e.at / (settings.speed > 0 ? settings.speed : 1.0)));
            if (!sleepUntil(due)) return;
            const bool ok = e.kind == 'T' ? sendTraffic(restamped(e.payload, e.at + base)) : sendWeather(e.payload);
            // A failed send is neither counted nor repeated, and playback goes on.
            if (ok) ++sent;
        }
        if (!entries.empty()) base += entries.back().at + 1.0;
    } while (settings.loop && !stopping);
    done = true;
}

std::string TrafficFeed::versionReply() const {
    return nlohmann::json{{"version", settings.version}, {"level", settings.level}}.dump() + "\r\n";
}

// May be called while the client runs; the new callback applies from the next line it takes up.
void TrafficFeed::onLine(std::function<void(const std::string&)> callback) {
    std::lock_guard<std::mutex> lock(stateMutex);
    lineCallback = std::move(callback);
}

std::vector<std::string> TrafficFeed::receivedLines() const {
    std::lock_guard<std::mutex> lock(stateMutex);
    return lines;
}

// The flags are reset before the thread starts, or a dropRequested left by disconnect() would end
// the loop at once.
void TrafficFeed::startClient() {
    if (client.joinable()) client.join();
    dropRequested = false;
    exitWasReceived = false;
    client = std::thread([this] { clientLoop(); });
}

// Connects, reads until the connection ends or "exit" comes, then closes and connects again, until
// stop() or disconnect().
void TrafficFeed::clientLoop() {
    while (!stopping && !dropRequested) {
        sock::Address server;
        int h = sock::kInvalid;
        if (sock::resolve(settings.host, settings.serverPort, false, server) == 0) {
            h = sock::openTcp();
            if (h != sock::kInvalid && !sock::connectTo(h, server)) {
                sock::closeSocket(h);
                h = sock::kInvalid;
            }
        }
        if (h == sock::kInvalid) {
            // Waits on wakeUp rather than plainly sleeping, so that stop() need not sit out the
            // pause between attempts.
            if (!sleepUntil(Clock::now() + std::chrono::milliseconds(200))) return;
            continue;
        }
        // Published so that stop() and disconnect() can wake this thread while it blocks in
        // receive().
        tcpSocket = h;
        isConnected = true;
        std::string pending;
        char buffer[4096];
        for (;;) {
            long n = sock::receive(h, buffer, sizeof buffer);
            if (n <= 0) break;
            // TCP keeps no line boundaries: "Qs99" and "9=version\r\n" may arrive separately, so
            // an incomplete rest stays in pending for the next read.
            pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t end;
            bool finished = false;
            while ((end = pending.find("\r\n")) != std::string::npos) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 2);
                std::function<void(const std::string&)> cb;
                {
                    std::lock_guard<std::mutex> lock(stateMutex);
                    lines.push_back(line);
                    // The callback is copied under the lock but called outside it, so it may
                    // itself call receivedLines() or onLine() without a deadlock.
                    cb = lineCallback;
                }
                if (cb) cb(line);
                if (line == "Qs999=version" && settings.answerVersion) {
                    const std::string reply = versionReply();
                    sock::sendAll(h, reply.data(), reply.size());
                } else if (line == "exit") {
                    exitWasReceived = true;
                    finished = true;
                }
            }
            if (finished) break;
        }
        isConnected = false;
        tcpSocket = sock::kInvalid;
        sock::closeSocket(h);
    }
}

void TrafficFeed::disconnect() {
    // Set before the wake, so that the loop finds it when receive() returns and does not
    // reconnect. Not to be called from the line callback, where the client thread would join
    // itself.
    dropRequested = true;
    sock::wake(tcpSocket);
    if (client.joinable()) client.join();
}

void TrafficFeed::stop() {
    {
        // Without the lock, a thread in sleepUntil() could test the flag just before it changes,
        // miss the notification and sleep on to its due time.
        std::lock_guard<std::mutex> lock(stateMutex);
        stopping = true;
    }
    wakeUp.notify_all();
    sock::wake(tcpSocket);
    // The joinable() checks allow repeated calls, such as the destructor's after an explicit
    // stop().
    if (player.joinable()) player.join();
    if (client.joinable()) client.join();
}

}  // namespace feed
