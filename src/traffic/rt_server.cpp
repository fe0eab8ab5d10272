/*
 * Runs a loopback TCP server for one RealTraffic client: it exchanges text lines, asks for the
 * version, and sends the user position and simulator time. gf_startRealTrafficServer must open the
 * listener first; gf_connectRealTraffic then waits for a peer that answers the version request.
 * After that gf_sendUserPosition also serves as the connection check, clearing the aircraft when a
 * send fails and taking a waiting peer back on later calls. The handles and the connected flag are
 * atomic because shutdown may run while another thread waits on a socket, and unread text is kept
 * between calls to receive.
 */
#include "traffic/rt_server.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <cmath>
#include <mutex>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "foundation/exceptions.h"
#include "foundation/geometry.h"
#include "foundation/log.h"
#include "foundation/week_time.h"
#include "foundation/run_state.h"
#include "simlink/sim_link_state.h"
#include "status/reader_status.h"
#include "traffic/readers.h"
#include "traffic/removal_rules.h"
#include "traffic/socket_errors.h"
#include "status/messages.h"

std::atomic<sock::Handle> g_rtListenSocket{sock::kInvalid};
std::atomic<sock::Handle> g_rtClientSocket{sock::kInvalid};
std::atomic<bool> g_rtClientConnected{false};

std::int64_t gf_professionalFeedSeconds() {
    if (!g_rtProfessional) return 0;
    const double stamp = g_trafficReader.lastTimestamp.load();
    // Checked before the cast, since turning a NaN or an out-of-range double into an integer is
    // undefined. 0 means no usable time.
    if (!std::isfinite(stamp) || stamp < 0 || stamp > 4.0e12) return 0;
    return static_cast<std::int64_t>(stamp);
}

namespace {

// Serves both as the most bytes taken by one read and as the limit on waiting text without a line
// end.
constexpr std::size_t kReceiveSize = 8192;

// Guards closing against another thread's wake of the same socket.
std::mutex s_socketMutex;
// Pairs each successful startup with one cleanup, whether the start fails later or the server is
// closed.
bool s_libraryStarted = false;
uint16_t s_port = 0;
// Bytes received after the last complete line (main thread only).
std::string s_pending;

// The exchange makes the handle invalid before it is closed, so no other caller can pick it up and
// close it again. The connected flag is left to the callers.
void lf_closeClient() {
    std::lock_guard<std::mutex> lock(s_socketMutex);
    sock::closeSocket(g_rtClientSocket.exchange(sock::kInvalid));
}

// Undoes a half-finished start before throwing. The callers build the error text in the arguments,
// so the last socket error is read before closing can change it.
[[noreturn]] void lf_failStart(int code, const std::string& text, sock::Handle handle) {
    sock::closeSocket(handle);
    g_rtListenSocket = sock::kInvalid;
    sock::cleanup();
    s_libraryStarted = false;
    throw vtl::SysErrorException(code, text);
}

// Covers only a small box north and east of 0/0: latitude 0.0005 with longitude 0.03 counts as no
// position, but with longitude -0.03 it does not.
bool lf_nullPosition(double lat, double lon) { return lat >= 0 && lat <= 0.0009 && lon >= 0 && lon <= 0.05; }

// A whole number scaled from a value, without exponent and without "-0".
std::string lf_whole(double value) { return fmt::format("{:.0f}", std::round(value) + 0.0); }

// The shortest text that reads back to the same value ("1e+05" for 100000).
std::string lf_shortest(double value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// The brace test keeps bare JSON values such as 2 from passing as a reply. An object that is still
// incomplete fails the parse, so receive goes on reading.
bool lf_wholeJsonObject(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    return first != std::string::npos && text[first] == '{' && nlohmann::json::accept(text);
}

// Asks the peer just connected for its version and edition; false when it
// gave no proper answer.
// The main loop asks a feed that came back only this long: a peer that connects
// and stays silent must not hold up every aircraft.
constexpr std::chrono::milliseconds kMainLoopReplyTimeout{500};

}  // namespace

// A failed send skips the wait for a reply. Silence until the timeout gives an empty text, which
// the parser turns into false.
bool lf_askVersion(std::chrono::milliseconds timeout) {
    return sendDataPacket("Qs999=version\r\n") && lf_parseRealTrafficVersion(receive(timeout));
}

// Returned by reference so that a caller can change the timeout for later requests.
std::chrono::milliseconds& gf_rtReplyTimeout() {
    static std::chrono::milliseconds timeout{10000};
    return timeout;
}

// Each step that can fail throws with its own code, 0 to 6, and leaves neither an open socket nor
// a started library behind.
void gf_startRealTrafficServer(const std::string& port) {
    int rc = sock::startup();
    if (rc != 0) throw vtl::SysErrorException(0, fmt::format("WSAStartup failed with error {}", rc));
    s_libraryStarted = true;
    sock::Address address;
    rc = sock::resolve("", port, true, address, sock::kLoopback);
    if (rc != 0) {
        sock::cleanup();
        s_libraryStarted = false;
        throw vtl::SysErrorException(1, fmt::format("getaddrinfo failed with error {}", rc));
    }
    sock::Handle h = sock::openTcp();
    if (h == sock::kInvalid)
        lf_failStart(2, "socket failed with error " + gf_winsockErrorText(sock::lastError()), h);
    if (!sock::setBlocking(h, true))
        lf_failStart(3, "ioctlsocket failed with error " + gf_winsockErrorText(sock::lastError()), h);
    // Has to be set before the bind to have an effect on it.
    if (!sock::setReuseAddress(h)) lf_failStart(4, "setsockopt(SO_REUSEADDR) failed", h);
    if (!sock::bindTo(h, address))
        lf_failStart(5, "Bind failed at port " + port + " with error " + gf_winsockErrorText(sock::lastError()), h);
    if (!sock::listenOn(h))
        lf_failStart(6, "listen failed with error " + gf_winsockErrorText(sock::lastError()), h);
    sock::Address bound;
    // With port 0 the system picks a free port, so the real one is read back from the socket; the
    // requested port is only the fallback.
    s_port = sock::localAddress(h, bound) ? bound.port : address.port;
    // Published last, so that other functions see the listener only once it accepts connections.
    g_rtListenSocket = h;
}

uint16_t gf_realTrafficServerPort() { return s_port; }

// True only for a newly accepted client; false when one is already connected, the listener is gone
// or accepting failed. It blocks as long as the listener is in blocking mode.
bool waitForClient() {
    if (g_rtClientConnected) return false;
    for (;;) {
        // Read again in each round, so a listener closed in the meantime ends the loop.
        const sock::Handle listener = g_rtListenSocket;
        if (listener == sock::kInvalid) return false;
        sock::Address peer;
        sock::Handle client = sock::acceptPeer(listener, &peer);
        if (client == sock::kInvalid) return false;
        // A refused peer does not end the wait; the next one is accepted in the same call.
        if (!sock::isLoopback(peer.ip)) {
            gf_log(fmt::format("RealTraffic server: connection from {} refused", sock::addressText(peer.ip)));
            sock::closeSocket(client);
            continue;
        }
        if (!sock::setNoDelay(client)) {
            // Built only for its message text and not thrown: the caller just sees that no client
            // came.
            const vtl::SysErrorException e(
                7, fmt::format("{} setsockopt failed with error {}", gf_utcNowHms(), gf_winsockErrorText(sock::lastError())));
            gf_log(fmt::format("waitForClient interrupted: {}", e.what()));
            sock::closeSocket(client);
            return false;
        }
        {
            std::lock_guard<std::mutex> lock(s_socketMutex);
            g_rtClientSocket = client;
            // Text left over from an earlier connection must not be taken for this client's first
            // reply.
            s_pending.clear();
        }
        g_rtClientConnected = true;
        return true;
    }
}

std::string receive() { return receive(gf_rtReplyTimeout()); }

// Text already waiting is used up before the socket is read: after "a\r\nb" arrives, "a" is
// returned and "b" stays for the next call. An empty result can mean a timeout, an error, a closed
// connection, an oversized reply or an empty line.
std::string receive(std::chrono::milliseconds timeout) {
    const sock::Handle client = g_rtClientSocket;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[kReceiveSize + 1];
    for (;;) {
        // A line ends in CR LF or LF alone; a reply that is one whole JSON
        // object needs no line end at all.
        const std::size_t end = s_pending.find('\n');
        if (end != std::string::npos) {
            std::string line = s_pending.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            s_pending.erase(0, end + 1);
            return line;
        }
        if (lf_wholeJsonObject(s_pending)) return std::exchange(s_pending, std::string());
        // Tested after the search for a line end, so it applies only to a reply that is still
        // unfinished.
        if (s_pending.size() > kReceiveSize) {
            gf_log(fmt::format("receive: a reply of more than {} bytes was refused", kReceiveSize));
            s_pending.clear();
            return {};
        }
        // The deadline covers the whole call, so a peer sending single bytes cannot stretch the
        // wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (client == sock::kInvalid || left.count() <= 0) return {};
        const int ready = sock::waitReadable(client, static_cast<int>(left.count()));
        if (ready == 0) {
            gf_log("receive: no reply from RealTraffic in time");
            return {};
        }
        const long n = ready < 0 ? -1 : sock::receive(client, buffer, kReceiveSize);
        if (n < 0) {
            gf_log(fmt::format("receive: {}", gf_winsockErrorText(sock::lastError())));
            return {};
        }
        // The peer closed the connection. The connected flag stays set here; a failing send is
        // what clears it.
        if (n == 0) return {};
        buffer[n] = '\0';
        // The text ends at the first NUL byte.
        s_pending.append(buffer, std::char_traits<char>::length(buffer));
    }
}

// A failed send also ends the connection: when this returns false, the client socket is closed and
// the flag is cleared, so callers need not do it.
bool sendDataPacket(const std::string& line) {
    const sock::Handle client = g_rtClientSocket;
    if (client != sock::kInvalid && sock::sendAll(client, line.data(), line.size())) return true;
    gf_log(fmt::format("sendDataPacket to RealTraffic failed: {}", gf_winsockErrorText(sock::lastError())));
    g_rtClientConnected = false;
    lf_closeClient();
    gf_log("RealTraffic client socket closed");
    return false;
}

bool lf_parseRealTrafficVersion(const std::string& reply) {
    if (reply.empty()) {
        gf_showMessage("No RealTraffic version received?", true);
        g_rtProfessional = false;
        return false;
    }
    std::string version = "?";
    // A reply without a level counts as professional and one without a version shows "?". With a
    // level, only 2 is professional, so 1 gives the standard edition.
    bool professional = true;
    try {
        const nlohmann::json doc = nlohmann::json::parse(reply);
        if (!doc.is_object()) throw std::runtime_error("not a JSON object");
        auto v = doc.find("version");
        // A version that is not a string throws here and ends in the handler below, like broken
        // JSON.
        if (v != doc.end() && !v->is_null()) version = v->get<std::string>();
        auto level = doc.find("level");
        if (level != doc.end() && !level->is_null()) {
            if (!level->is_number()) throw std::runtime_error("the level is not a number");
            professional = level->get<double>() == 2;
        }
    } catch (const std::exception& e) {
        gf_log(fmt::format("RealTraffic version reply not understood: {}", e.what()));
        g_rtProfessional = false;
        return false;
    }
    // Set only once the whole reply was understood, so the flag and the edition text agree.
    g_rtProfessional = professional;
    gf_setRtEditionText(fmt::format("RT{} edition: {}", version, professional ? " prof" : " stnd"));
    gf_invalidateStatusBand();
    return true;
}

void gf_connectRealTraffic() {
    if (!g_realTrafficOnThisPc) return;
    gf_showMessage("Waiting for RealTraffic to connect to Vantrell_P3D ...", true);
    gf_resetReaderState();
    // A peer that does not answer the version request properly is not RealTraffic.
    while (!g_exiting && waitForClient()) {
        if (lf_askVersion(gf_rtReplyTimeout())) {
            g_rtConnectedShown = true;
            gf_invalidateStatusBand();
            g_startingUp = false;
            gf_log("RealTraffic connected");
            break;
        }
        // Without clearing the flag, waitForClient would return false at once and end the loop
        // instead of taking the next peer.
        g_rtClientConnected = false;
        lf_closeClient();
    }
    gf_clearMessage();
}

// The fields differ in scale: a pitch of 0.05 is sent as 5000, an altitude of 1200.5 as 1200500
// and a latitude of 45 degrees as 0.785398 radians, while the heading goes out unscaled.
std::string gf_positionLine(const UserAircraftData& user) {
    return "Qs121=" + lf_whole(user.pitch * 100000) + ";" + lf_whole(user.bank * 100000) + ";" +
           fmt::format("{:.6f}", user.heading) + ";" + lf_whole(user.altitude * 1000) + ";" +
           lf_shortest(user.groundSpeed * 1000) + ";" + fmt::format("{:.6f}", user.lat * kDegToRad) + ";" +
           fmt::format("{:.6f}", user.lon * kDegToRad) + "\r\n";
}

void gf_sendSimTime(int64_t seconds) {
    // Sent in milliseconds: 10 seconds become "Qs123=10000". Zero and negative times are not sent.
    if (g_rtClientConnected && seconds > 0) sendDataPacket(fmt::format("Qs123={}\r\n", seconds * 1000));
}

// Does one of two things per call: sends the position while connected, or else looks once for a
// peer wanting to connect. A position near 0/0 skips both.
void gf_sendUserPosition() {
    if (!g_realTrafficOnThisPc || lf_nullPosition(g_userAircraft.lat, g_userAircraft.lon)) return;
    if (g_rtClientConnected) {
        if (sendDataPacket(gf_positionLine(g_userAircraft))) return;
        // The failed send has already cleared the connected flag, so this clean-up runs once and
        // later calls go on to the reconnection below.
        g_rtConnectedShown = false;
        gf_invalidateStatusBand();
        gf_removeProgramAircraft();
        gf_resetReaderState();
        gf_showMessage(fmt::format("{} RealTraffic gone? Wait for RealTraffic to re-connect ...", gf_utcNowHms()), true);
        return;
    }
    if (g_exitReason != 0) return;
    // Take RealTraffic back only when it is already knocking: the main loop
    // keeps running (and removing aircraft) while it is away.
    const sock::Handle listener = g_rtListenSocket;
    // A zero timeout only polls, so a missing feed costs the main loop no waiting time.
    if (listener == sock::kInvalid || sock::waitReadable(listener, 0) != 1) return;
    // Non-blocking for this accept: a peer that left meanwhile must not stop us.
    sock::setBlocking(listener, false);
    const bool back = waitForClient();
    // Restored before the result is looked at, so that each way out leaves the listener blocking
    // again.
    sock::setBlocking(listener, true);
    if (!back) return;
    // The feed that came back may be another edition: it is asked again.
    if (!lf_askVersion(std::min(gf_rtReplyTimeout(), kMainLoopReplyTimeout))) {
        // A peer without a proper answer is dropped, and a later call can try the next one.
        g_rtClientConnected = false;
        lf_closeClient();
        return;
    }
    {
        g_rtConnectedShown = true;
        gf_invalidateStatusBand();
        gf_showMessage(fmt::format("{} RealTraffic re-connected", gf_utcNowHms()), true);
        gf_clearMessage();
    }
}

void gf_closeRealTraffic() {
    {
        // The listener goes first, so that no new connection comes in meanwhile;
        // a main loop blocked in accept is woken before the close.
        std::lock_guard<std::mutex> lock(s_socketMutex);
        // Emptied before the wake, so a thread coming out of accept finds no listener and leaves
        // waitForClient.
        const sock::Handle listener = g_rtListenSocket.exchange(sock::kInvalid);
        sock::wake(listener);
        sock::closeSocket(listener);
    }
    // Sent without holding the mutex: a failed send closes the client through lf_closeClient,
    // which locks the same mutex and would block forever.
    if (g_rtClientConnected) sendDataPacket("exit\r\n");
    {
        std::lock_guard<std::mutex> lock(s_socketMutex);
        // Yields the invalid handle if the failed send above has already closed the client.
        const sock::Handle client = g_rtClientSocket.exchange(sock::kInvalid);
        sock::wake(client);
        sock::closeSocket(client);
    }
    // A second call finds the flag cleared and does not clean up again.
    if (s_libraryStarted) {
        sock::cleanup();
        s_libraryStarted = false;
    }
    g_rtClientConnected = false;
}
