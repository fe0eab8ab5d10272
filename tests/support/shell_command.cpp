#include "support/shell_command.h"

#include <sys/wait.h>

#include <cstdio>
#include <thread>

std::pair<int, std::string> runCommand(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {-1, {}};
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::pair<int, std::string> runXCommand(const std::string& command, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto result = runCommand(command);
        if (result.first == 0 || std::chrono::steady_clock::now() >= end) return result;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
