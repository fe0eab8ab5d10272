/*
 * Serves HTTP from one accept thread plus one thread per connection. The constructor binds and
 * listens before it starts acceptLoop, which hands each accepted connection to serve; that reads
 * the request head, counts the path and answers from specials_ or from the folder. The mutex
 * guards the state these threads share with the test: stopping_, the two maps and the growth of
 * connections_. The destructor sets stopping_, wakes the waiting threads and joins them before it
 * closes the listener.
 */
#include "support/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

bool lf_sendAll(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that
        // has gone away into an error result; otherwise SIGPIPE could end the whole test process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// `extra` holds whole header lines, each with its own CR LF, as the Location line of a redirect
// does.
std::string lf_header(const std::string& status, std::size_t length, const std::string& extra = "")
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(length) + "\r\n" + extra +
           "Connection: close\r\n\r\n";
}

} // namespace

HttpServer::HttpServer(fs::path folder) : folder_(std::move(folder))
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) throw std::runtime_error("HttpServer: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address still has port 0, so bind chooses a free port and getsockname writes the chosen
    // number into the address.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener_);
        throw std::runtime_error("HttpServer: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // Started last: the thread uses listener_ at once, and a throw above must not leave a running
    // thread behind.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

HttpServer::~HttpServer()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    // The accept thread is joined first because it adds to connections_; afterwards the list can
    // no longer grow while it is walked.
    acceptThread_.join();
    for (std::thread& t : connections_) t.join();
    ::close(listener_);
}

std::string HttpServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

void HttpServer::redirect(const std::string& path, const std::string& location)
{
    std::lock_guard lock(mutex_);
    specials_[path] = {Special::redirect, location, 0};
}

void HttpServer::cutBody(const std::string& path, std::size_t bytes)
{
    std::lock_guard lock(mutex_);
    specials_[path] = {Special::cut, "", bytes};
}

void HttpServer::stall(const std::string& path, std::size_t bytes)
{
    std::lock_guard lock(mutex_);
    specials_[path] = {Special::stall, "", bytes};
}

void HttpServer::endless(const std::string& path)
{
    std::lock_guard lock(mutex_);
    // The interval 0 makes sendForever skip its wait and send chunks of 65536 bytes back to back.
    specials_[path] = {Special::endless, "", 65536, std::chrono::milliseconds(0)};
}

void HttpServer::drip(const std::string& path, std::size_t bytes, std::chrono::milliseconds interval)
{
    std::lock_guard lock(mutex_);
    specials_[path] = {Special::drip, "", bytes, interval};
}

void HttpServer::sendForever(int connection, std::size_t bytes, std::chrono::milliseconds interval)
{
    const std::string chunk(bytes, 'e');
    for (;;) {
        {
            // The lock ends with this block, before the send, so a slow client cannot hold up the
            // other threads or the destructor.
            std::unique_lock lock(mutex_);
            if (interval.count() > 0)
                stopped_.wait_for(lock, interval, [this] { return stopping_; });
            if (stopping_) return;
        }
        if (!lf_sendAll(connection, chunk)) return;
    }
}

int HttpServer::requests(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    const auto it = requests_.find(path);
    return it == requests_.end() ? 0 : it->second;
}

void HttpServer::acceptLoop()
{
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        // Waiting at most 20 ms lets the loop see stopping_ soon even when no client connects; a
        // bare accept would block.
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) continue;
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, connection] {
            serve(connection);
            ::close(connection);
        });
    }
}

void HttpServer::waitForStop()
{
    std::unique_lock lock(mutex_);
    stopped_.wait(lock, [this] { return stopping_; });
}

void HttpServer::serve(int connection)
{
    std::string request;
    char buffer[2048];
    // The head may arrive in several pieces, so reading goes on until its blank line or 65536
    // bytes. A client silent for 5 seconds is dropped without an answer or a count.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd p{connection, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return;
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    std::istringstream line(request.substr(0, request.find("\r\n")));
    std::string method, target;
    line >> method >> target;
    // "/downloads/a.zip" becomes "downloads/a.zip", the form in which specials_ and requests_ hold
    // their keys.
    const std::string path = target.empty() ? "" : target.substr(1);
    Special special{};
    bool isSpecial = false;
    {
        std::lock_guard lock(mutex_);
        ++requests_[path];
        if (const auto it = specials_.find(path); it != specials_.end()) {
            // Copied under the lock, so the answer can be sent without holding it.
            special = it->second;
            isSpecial = true;
        }
    }
    if (isSpecial && special.kind == Special::redirect) {
        const std::string body = "moved";
        lf_sendAll(connection, lf_header("302 Found", body.size(), "Location: " + special.location + "\r\n") + body);
        return;
    }
    if (isSpecial && (special.kind == Special::endless || special.kind == Special::drip)) {
        if (lf_sendAll(connection, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"))
            sendForever(connection, special.bytes, special.interval);
        return;
    }
    const fs::path file = folder_ / path;
    std::ifstream in(file, std::ios::binary);
    // Paths set to cut or stall get here too and so need a real file, or they are answered with
    // 404.
    if (method != "GET" || path.find("..") != std::string::npos || !fs::is_regular_file(file) || !in) {
        const std::string body = "not found";
        lf_sendAll(connection, lf_header("404 Not Found", body.size()) + body);
        return;
    }
    const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!isSpecial) {
        lf_sendAll(connection, lf_header("200 OK", body.size()) + body);
        return;
    }
    // For a file of 1000 bytes and `bytes` 300, the header announces 1000 and 300 are sent. A cut
    // then returns and the connection closes, while a stall keeps it open until the destructor
    // runs.
    const std::string part = body.substr(0, std::min(special.bytes, body.size()));
    lf_sendAll(connection, lf_header("200 OK", body.size()) + part);
    if (special.kind == Special::stall) waitForStop();
}
