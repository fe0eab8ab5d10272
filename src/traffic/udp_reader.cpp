#include "traffic/udp_reader.h"

#include <chrono>
#include <cstring>
#include <thread>

#include <fmt/format.h>

#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "traffic/socket_errors.h"

bool gf_udpSenderAllowed(uint32_t ip, bool onThisPc) {
    if (sock::isLoopback(ip)) return true;
    if (onThisPc) return false;
    const uint32_t a = ip >> 24, b = (ip >> 16) & 0xFF;
    return a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168) || (a == 169 && b == 254);
}

UdpReader::UdpReader(std::string displayName) : name(std::move(displayName)) {}

UdpReader::~UdpReader() {
    std::lock_guard<std::mutex> lock(socketMutex);
    sock::closeSocket(socket);
    socket = sock::kInvalid;
}

void UdpReader::openSocket() {
    std::lock_guard<std::mutex> lock(socketMutex);
    if (!libraryStarted) {
        int rc = sock::startup();
        if (rc != 0) throw vtl::SysErrorException(30, fmt::format("WSA startup error: {}", rc));
        libraryStarted = true;
    }
    sock::closeSocket(socket);
    socket = sock::openUdp();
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

void UdpReader::logBadInputOnce(const std::string& kind, const std::string& line) {
    badInputCount.fetch_add(1);
    {
        std::lock_guard<std::mutex> lock(badKindsMutex);
        if (!badKindsLogged.insert(kind).second) return;
    }
    gf_log(line);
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
        handle = socket;
    }
    int failures = 0;
    bool firstSenderLogged = false;
    while (!stopRequested.load()) {
        sock::Address sender{};
        long n = sock::receiveFrom(handle, buffer.data(), buffer.size(), &sender);
        if (n == 0) continue;  // an empty datagram, or the wake of a stop
        if (n < 0) {
            if (stopRequested.load()) break;
            // A failing socket must not spin: log once, then back off a little.
            if (++failures == 1)
                gf_log(fmt::format("{}: receive failed: {}", name, gf_winsockErrorText(sock::lastError())));
            std::this_thread::sleep_for(std::chrono::milliseconds(failures < 10 ? 1 : 50));
            continue;
        }
        failures = 0;
        if (!gf_udpSenderAllowed(sender.ip, onThisPc)) {
            logBadInputOnce("sender", fmt::format("{}: datagram from {} refused", name, sock::addressText(sender.ip)));
            continue;
        }
        if (!onThisPc && !firstSenderLogged) {
            firstSenderLogged = true;
            gf_log(fmt::format("{}: first datagram from {}", name, sock::addressText(sender.ip)));
        }
        if (static_cast<std::size_t>(n) >= kBufferSize) {
            logBadInputOnce("overrun", fmt::format("buffer overrun: {} bytes", n));
            continue;
        }
        buffer[static_cast<std::size_t>(n)] = '\0';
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
