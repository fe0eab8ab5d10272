/*
 * Receives UDP datagrams on one socket and hands the accepted ones to a derived class. openSocket
 * comes first, then bindPort, then receiveLoop, which copies the handle and receives without
 * holding socketMutex. The loop drops refused senders and oversized datagrams, exposes the rest
 * through text, and finally closes the socket and calls onStopped. requestStop ends it from
 * another thread by setting flags and waking the receive.
 */
#include "traffic/udp_reader.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include <fmt/format.h>

#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "traffic/socket_errors.h"
#include "status/messages.h"

bool gf_udpSenderAllowed(uint32_t ip, bool onThisPc, const std::vector<sock::Subnet>& ownSubnets) {
    if (sock::isLoopback(ip)) return true;
    if (onThisPc) return false;
    const uint32_t a = ip >> 24, b = (ip >> 16) & 0xFF;
    if (a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168) || (a == 169 && b == 254) ||
        (a == 100 && b >= 64 && b <= 127))
        return true;
    return std::any_of(ownSubnets.begin(), ownSubnets.end(), [&](const sock::Subnet& net) { return net.contains(ip); });
}

UdpReader::UdpReader(std::string displayName) : name(std::move(displayName)) {}

UdpReader::~UdpReader() {
    std::lock_guard<std::mutex> lock(socketMutex);
    sock::closeSocket(socket);
    socket = sock::kInvalid;
}

void UdpReader::openSocket() {
    std::lock_guard<std::mutex> lock(socketMutex);
    // libraryStarted pairs startup with cleanup, so reopening without closeSocket in between does
    // not start the library twice.
    if (!libraryStarted) {
        int rc = sock::startup();
        if (rc != 0) throw vtl::SysErrorException(30, fmt::format("WSA startup error: {}", rc));
        libraryStarted = true;
    }
    sock::closeSocket(socket);
    socket = sock::openUdp();
    // stopRequested is left alone here: if it is still set, the next receiveLoop ends without
    // receiving.
    stopWoken.store(false);
    if (socket == sock::kInvalid)
        throw vtl::SysErrorException(
            31, fmt::format("failed to create the socket with error: {}", gf_winsockErrorText(sock::lastError())));
}

void UdpReader::bindPort(uint16_t port) {
    std::lock_guard<std::mutex> lock(socketMutex);
    address = sock::Address{g_realTrafficOnThisPc.load() ? sock::kLoopback : sock::kAnyAddress, port};
    if (!sock::bindTo(socket, address))
        throw vtl::SysErrorException(
            32, fmt::format("bind to stream socket failed with error: {}", gf_winsockErrorText(sock::lastError())));
    // Reads the address back so that boundPort reports the port actually chosen when 0 was asked
    // for.
    sock::localAddress(socket, address);
}

uint16_t UdpReader::boundPort() const {
    std::lock_guard<std::mutex> lock(socketMutex);
    return address.port;
}

bool UdpReader::socketOpen() const {
    std::lock_guard<std::mutex> lock(socketMutex);
    return socket != sock::kInvalid;
}

void UdpReader::requestStop() {
    stopRequested.store(true);
    std::lock_guard<std::mutex> lock(socketMutex);
    // The socket is shut down for good: the loop must end even when the stop
    // flag is cleared again (a reset) before the loop has seen it.
    if (socket != sock::kInvalid) stopWoken.store(true);
    sock::wake(socket);
}

void UdpReader::closeSocket() {
    std::lock_guard<std::mutex> lock(socketMutex);
    sock::closeSocket(socket);
    socket = sock::kInvalid;
    if (libraryStarted) {
        sock::cleanup();
        libraryStarted = false;
    }
}

// Only a kind's first arrival logs the line and returns true. Example: after a first at 0 s, five
// more within the minute only count; the next at 70 s logs "6 more ... in the last 70 s", restarts
// the count and returns false.
bool UdpReader::logBadInputOnce(const std::string& kind, const std::string& line) {
    constexpr auto kSummaryEvery = std::chrono::minutes(1);
    badInputCount.fetch_add(1);
    const auto now = badInputClock();
    std::string summary;
    {
        std::lock_guard<std::mutex> lock(badKindsMutex);
        auto [it, first] = badKindsLogged.try_emplace(kind, BadKind{now, 0});
        if (!first) {
            BadKind& seen = it->second;
            ++seen.more;
            if (now - seen.lastLogged < kSummaryEvery) return false;
            summary = fmt::format("{}: {} more of \"{}\" in the last {} s", name, seen.more, kind,
                                  std::chrono::duration_cast<std::chrono::seconds>(now - seen.lastLogged).count());
            seen = BadKind{now, 0};
        }
    }
    if (!summary.empty()) {
        gf_log(summary);
        return false;
    }
    gf_log(line);
    return true;
}

void UdpReader::forgetBadInputKinds() {
    std::lock_guard<std::mutex> lock(badKindsMutex);
    badKindsLogged.clear();
}

void UdpReader::receiveLoop() {
    const bool onThisPc = g_realTrafficOnThisPc.load();
    sock::Handle handle;
    {
        std::lock_guard<std::mutex> lock(socketMutex);
        // The lock covers only the copy; held across a blocking receive, it would keep requestStop
        // from ever reaching its wake.
        handle = socket;
    }
    int failures = 0;
    bool firstSenderLogged = false;
    const std::vector<sock::Subnet> ownSubnets = onThisPc ? std::vector<sock::Subnet>() : sock::localSubnets();
    const auto stopping = [this] { return stopRequested.load() || stopWoken.load(); };
    while (!stopping()) {
        sock::Address sender{};
        long n = sock::receiveFrom(handle, buffer.data(), buffer.size(), &sender);
        if (n == 0) continue;  // an empty datagram, or the wake of a stop
        if (n < 0) {
            // A stop can also surface as a receive error; leaving here keeps it out of the log.
            if (stopping()) break;
            // A failing socket must not spin: log once, then back off a little.
            if (++failures == 1)
                gf_log(fmt::format("{}: receive failed: {}", name, gf_winsockErrorText(sock::lastError())));
            // Failures 1 to 9 wait 1 ms each, later ones 50 ms; a datagram with content resets the
            // count, so a new series is logged again.
            std::this_thread::sleep_for(std::chrono::milliseconds(failures < 10 ? 1 : 50));
            continue;
        }
        failures = 0;
        if (!gf_udpSenderAllowed(sender.ip, onThisPc, ownSubnets)) {
            // Said once, on the message line too: all traffic may be lost this way.
            const std::string line = fmt::format("{}: datagram from {} refused", name, sock::addressText(sender.ip));
            // The kind "sender" is shared by all addresses, so a second refused address is counted
            // but not named.
            if (logBadInputOnce("sender", line)) gf_showMessage(line, false);
            continue;
        }
        if (!onThisPc && !firstSenderLogged) {
            firstSenderLogged = true;
            gf_log(fmt::format("{}: first datagram from {}", name, sock::addressText(sender.ip)));
        }
        // At most 16383 bytes are accepted, which leaves room for the terminator written below.
        if (static_cast<std::size_t>(n) >= kBufferSize) {
            logBadInputOnce("overrun", fmt::format("buffer overrun: {} bytes", n));
            continue;
        }
        buffer[static_cast<std::size_t>(n)] = '\0';
        // The text ends at the first zero byte, even if the datagram goes on after it.
        text = std::string_view(buffer.data(), std::strlen(buffer.data()));
        datagramCount.fetch_add(1);
        if (onThisPc) {
            processDatagram();
        } else if (text != lastText) {
            // RealTraffic on another computer may deliver a datagram twice in a row.
            lastText.assign(text);
            processDatagram();
        }
    }
    closeSocket();
    onStopped();
}
