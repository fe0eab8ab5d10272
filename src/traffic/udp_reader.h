#pragma once
// The receiver base of the two RealTraffic readers: owns the UDP socket, the
// receive buffer and the receive loop, and hands every datagram to the
// derived class's processDatagram.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sockets.h"

// RealTraffic runs on this computer (loopback) or on another computer of the
// local network: a private (10/8, 172.16/12, 192.168/16), link-local
// (169.254/16) or shared (100.64/10, VPN and carrier-grade NAT) address, or one
// of the networks of this computer's own interfaces (`ownSubnets`). Datagrams
// from anywhere else are refused.
bool gf_udpSenderAllowed(uint32_t ip, bool onThisPc, const std::vector<sock::Subnet>& ownSubnets = {});

class UdpReader {
public:
    static constexpr std::size_t kBufferSize = 16384;

    explicit UdpReader(std::string displayName);
    virtual ~UdpReader();
    UdpReader(const UdpReader&) = delete;
    UdpReader& operator=(const UdpReader&) = delete;

    // Handles the datagram now in `text`.
    virtual void processDatagram() = 0;
    // Called once when the receive loop ends.
    virtual void onStopped() = 0;

    // Starts the socket library and creates the socket; SysErrorException 30/31.
    void openSocket();
    // Binds to the port on 127.0.0.1 when RealTraffic runs on this computer,
    // else on every interface; SysErrorException 32. Port 0 picks a free port.
    void bindPort(uint16_t port);
    // The bound port (useful after port 0).
    uint16_t boundPort() const;
    // Receives until a stop is requested, then closes the socket and calls
    // onStopped.
    void receiveLoop();
    // Sets the stop flag and wakes a blocked receive; the reader thread itself
    // closes the socket.
    void requestStop();
    // Closes the socket (reader thread, or when no thread runs) and ends the
    // socket library use of this reader.
    void closeSocket();
    bool socketOpen() const;

    // Logs the text the first time a kind of bad input is seen in this run;
    // later ones are counted, and while they keep arriving their number is
    // logged once a minute. True when the text was logged.
    bool logBadInputOnce(const std::string& kind, const std::string& text);
    void forgetBadInputKinds();
    // The clock of those minutes (tests set their own).
    std::chrono::steady_clock::time_point (*badInputClock)() = &std::chrono::steady_clock::now;

    const std::string& displayName() const { return name; }

    std::string_view text;                   // the current datagram, inside buffer
    std::atomic<bool> stopRequested{false};
    std::atomic<int32_t> datagramCount{0};   // datagrams received
    int32_t previousCount = 0;               // datagramCount at the last indicator refresh
    std::array<char, kBufferSize> buffer{};
    std::string lastText;                    // last datagram handed on (duplicate filter)
    std::atomic<int32_t> badInputCount{0};   // datagrams or lines refused as bad input

private:
    std::string name;
    mutable std::mutex socketMutex;          // guards socket against close/wake races
    sock::Handle socket = sock::kInvalid;
    // requestStop has shut the current socket down; cleared only by openSocket.
    std::atomic<bool> stopWoken{false};
    sock::Address address{};
    bool libraryStarted = false;
    // Per kind of bad input logged: when its last line was logged, and how
    // many more arrived since.
    struct BadKind {
        std::chrono::steady_clock::time_point lastLogged;
        std::int32_t more = 0;
    };
    std::mutex badKindsMutex;
    std::map<std::string, BadKind> badKindsLogged;
};
