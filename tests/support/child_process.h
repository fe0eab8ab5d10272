#pragma once
// Starts a program as a child process for end-to-end tests.
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

class ChildProcess {
public:
    struct Options {
        std::filesystem::path program;
        std::vector<std::string> args;
        std::filesystem::path workingDir;                 // empty: the current folder
        std::map<std::string, std::string> setEnv;        // added or replaced
        std::vector<std::string> unsetEnv;                // removed
        std::filesystem::path outputFile;                 // stdout and stderr; empty: inherited
    };

    explicit ChildProcess(const Options& options);
    ~ChildProcess();  // kills the child when it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int pid() const { return childPid; }
    // The exit code (a signal n gives 128 + n) once the child ended within the limit.
    std::optional<int> waitExit(std::chrono::milliseconds limit);
    bool running();
    void terminate();  // SIGTERM, then SIGKILL after a bounded wait

private:
    int childPid = -1;
    std::optional<int> exitCode;
};

// The built program and tools, from the VNTR_BINARY_DIR the test environment sets.
std::filesystem::path gf_binaryDir();
std::filesystem::path gf_sourceDir();
