#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the download tests and tools: it
// serves the files of one folder (GET only, one request per connection, 404
// for anything missing), and answers chosen paths in the faulty ways a real
// server can: a redirect, a body cut short, a stall that sends nothing more.
// It listens on a free port of its own from construction until destruction.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class HttpServer {
public:
    explicit HttpServer(std::filesystem::path folder);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:PORT/" followed by the path.
    std::string url(const std::string& path = "") const;

    // Paths are relative to the folder, without a leading '/'.
    void redirect(const std::string& path, const std::string& location);  // 302 Found
    // The file's full length is announced, `bytes` of it are sent, then the connection closes.
    void cutBody(const std::string& path, std::size_t bytes);
    // The headers and `bytes` of the body are sent, then nothing until the server stops.
    void stall(const std::string& path, std::size_t bytes = 0);
    // A body without end: no length is announced and bytes are sent until the
    // client closes the connection or the server stops. (No file is needed.)
    void endless(const std::string& path);
    // A body that never ends arriving: no length is announced, and `bytes`
    // bytes are sent every `interval` until the client closes or the server
    // stops. (No file is needed.)
    void drip(const std::string& path, std::size_t bytes, std::chrono::milliseconds interval);
    // Requests received for the path so far.
    int requests(const std::string& path) const;

private:
    struct Special {
        enum Kind { redirect, cut, stall, endless, drip } kind;
        std::string location;
        std::size_t bytes = 0;
        std::chrono::milliseconds interval{0};
    };
    // Sends `bytes` bytes every `interval` (0: as fast as the client takes
    // them) until the client closes or the server stops.
    void sendForever(int connection, std::size_t bytes, std::chrono::milliseconds interval);
    void acceptLoop();
    void serve(int connection);
    void waitForStop();

    std::filesystem::path folder_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::map<std::string, Special> specials_;
    std::map<std::string, int> requests_;
    std::vector<std::thread> connections_;
};
