#pragma once
// The TCP server that RealTraffic on this computer connects to: it asks for
// RealTraffic's version once, sends the user position about once a second
// and the simulator time every 15 seconds, and says "exit" at the end.
//
// The server listens on the loopback interface only and accepts only
// loopback peers (RealTraffic runs on this computer whenever it is used).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/sockets.h"
#include "simlink/sim_data.h"
#include "status/reader_status.h"

extern std::atomic<sock::Handle> g_rtListenSocket;
extern std::atomic<sock::Handle> g_rtClientSocket;
// A client connection is open and usable.
extern std::atomic<bool> g_rtClientConnected;
// While the professional edition is connected, the time stamp of the latest
// traffic line in whole seconds (the week-time clock follows it); otherwise 0.
std::int64_t gf_professionalFeedSeconds();

// How long a reply line may take to arrive (tests shorten it).
std::chrono::milliseconds& gf_rtReplyTimeout();

// Creates the listening socket; vtl::SysErrorException 0..6 on failure.
void gf_startRealTrafficServer(const std::string& port);
// The port the server listens on (useful after port "0").
uint16_t gf_realTrafficServerPort();
// Waits for RealTraffic and performs the version exchange; returns when it is
// connected or the server was closed.
void gf_connectRealTraffic();
// Accepts one connection (blocking); false when one is open already or the
// listening socket was closed.
bool waitForClient();
// One reply line (without its CR LF); empty on an error, a closed connection,
// a time-out or a line longer than the receive buffer.
std::string receive();
std::string receive(std::chrono::milliseconds timeout);
// Sends the line; on failure the client connection is closed.
bool sendDataPacket(const std::string& line);
// The version exchange with the connected client: the request, then the
// edition from its reply line; false when the request cannot be sent or the
// reply is missing or not understood.
bool lf_askVersion(std::chrono::milliseconds timeout);
// Takes the edition from RealTraffic's version reply; false when the reply is
// empty or not understood.
bool lf_parseRealTrafficVersion(const std::string& reply);

// "Qs121=..." of the user aircraft data, CR LF at the end.
std::string gf_positionLine(const UserAircraftData& user);
// Simulator UTC time in seconds since 1970; sends nothing for 0 or less.
void gf_sendSimTime(int64_t seconds);
// Sends the user position; notices a lost connection and takes RealTraffic
// back when it connects again (without blocking the caller).
void gf_sendUserPosition();
// "exit" to RealTraffic when connected; closes both sockets.
void gf_closeRealTraffic();
