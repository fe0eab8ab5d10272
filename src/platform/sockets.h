#pragma once
// The sockets seam: IPv4 UDP and TCP over the system's socket library.
//
// Error codes are those of Windows Sockets (10048 "address already in use",
// 10054 "connection reset", ...) so that the program's error texts are the
// same on every platform; lastError() gives the code of the last failed call
// on the calling thread.
//
// Stopping a thread that is blocked in receiveFrom/receive/accept: another
// thread calls wake() (shutdown of both directions), which makes the blocked
// call return at once; the owner of the socket then closes it. Never close a
// socket that another thread may still be using.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sock {

using Handle = int;
inline constexpr Handle kInvalid = -1;

// Address and port in host byte order.
struct Address {
    std::uint32_t ip = 0;
    std::uint16_t port = 0;
};
inline constexpr std::uint32_t kLoopback = 0x7F000001u;  // 127.0.0.1
inline constexpr std::uint32_t kAnyAddress = 0u;          // every local interface

// True for an address of 127.0.0.0/8.
bool isLoopback(std::uint32_t ip);
// The IPv4 network of one of this computer's interfaces.
struct Subnet {
    std::uint32_t ip = 0;
    std::uint32_t mask = 0;
    bool contains(std::uint32_t other) const { return (other & mask) == (ip & mask); }
};
// The networks of this computer's IPv4 interfaces (empty when they cannot be read).
std::vector<Subnet> localSubnets();
// "a.b.c.d"
std::string addressText(std::uint32_t ip);

// The code of the last failed call on this thread (Windows Sockets numbering;
// a system error without a Windows Sockets counterpart keeps its own number).
int lastError();

// Start and end of the socket library for one user; 0 on success. Every
// successful startup() is matched by one cleanup().
int startup();
void cleanup();

// Resolves an IPv4 address and a port text (a number or a service name). With
// passive set and an empty host, the result is the given local address
// (`passiveAddress`). Returns 0 or the resolver's error code.
int resolve(const std::string& host, const std::string& port, bool passive, Address& out,
            std::uint32_t passiveAddress = kAnyAddress);

Handle openUdp();
Handle openTcp();

bool setBlocking(Handle handle, bool blocking);
bool setReuseAddress(Handle handle);
bool setNoDelay(Handle handle);

bool bindTo(Handle handle, const Address& address);
// The locally bound address (the port chosen for port 0).
bool localAddress(Handle handle, Address& out);

bool listenOn(Handle handle);
// Blocks until a peer connects; kInvalid on failure or after wake().
Handle acceptPeer(Handle listener, Address* peer);
bool connectTo(Handle handle, const Address& address);

// One datagram into buffer. The result is the datagram's full length (larger
// than capacity when it did not fit; then only capacity bytes are stored), 0
// after wake(), or -1 on an error. `sender` may be null.
long receiveFrom(Handle handle, char* buffer, std::size_t capacity, Address* sender);
// Sends one datagram; the number of bytes sent or -1.
long sendTo(Handle handle, const char* data, std::size_t length, const Address& to);

// One receive on a stream: bytes received, 0 when the peer closed (or after
// wake()), -1 on an error.
long receive(Handle handle, char* buffer, std::size_t capacity);
// Sends the whole buffer (continues partial sends); false on an error. Never
// raises a signal when the peer has gone.
bool sendAll(Handle handle, const char* data, std::size_t length);

// Waits until the socket can be read, at most timeoutMs (negative: no limit).
// 1 readable, 0 timed out, -1 error.
int waitReadable(Handle handle, int timeoutMs);

// Makes blocked calls on the socket return (shutdown of both directions).
void wake(Handle handle);
// Closes the socket; safe on kInvalid.
void closeSocket(Handle handle);

}  // namespace sock
