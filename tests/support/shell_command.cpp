/*
 * Runs a shell command to its end and hands back its exit status with the captured output. The two
 * X helpers repeat such runs under waitFor until one succeeds or their limit passes.
 */
#include "support/shell_command.h"
#include "support/wait_for.h"

#include <sys/wait.h>

#include <cstdio>

std::pair<int, std::string> runCommand(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {-1, {}};
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int status = ::pclose(pipe);
    // A command ended by a signal has no exit status and reports -1, the same value as a pipe that
    // could not be opened.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::pair<int, std::string> runXCommand(const std::string& command, std::chrono::milliseconds limit) {
    std::pair<int, std::string> result;
    waitFor(
        [&] {
            result = runCommand(command);
            return result.first == 0;
        },
        limit);
    return result;
}

std::string findXWindow(const std::string& title, std::chrono::milliseconds limit) {
    std::string window;
    waitFor(
        [&] {
            auto [rc, out] = runCommand("xdotool search --name '^" + title + "$' 2>/dev/null");
            if (rc != 0 || out.empty()) return false;
            window = out.substr(0, out.find('\n'));
            return true;
        },
        limit);
    return window;
}
