/*
 * Starts a program with posix_spawn and follows it until it ends. The constructor prepares
 * arguments, environment, output redirection and working folder, then keeps the process id.
 * waitExit is the one place that collects the child's status; running, terminate and the
 * destructor all go through it. It stores the exit code because a child can be collected only
 * once. Two helpers read folders from environment variables and throw when these are not set.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {
std::vector<std::string> buildEnvironment(const ChildProcess::Options& o) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv(*e);
        auto eq = kv.find('=');
        if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    // Names are removed before the settings are applied, so a name in both lists ends up set.
    for (const auto& name : o.unsetEnv) env.erase(name);
    for (const auto& [k, v] : o.setEnv) env[k] = v;
    std::vector<std::string> out;
    for (const auto& [k, v] : env) out.push_back(k + "=" + v);
    return out;
}
} // namespace

ChildProcess::ChildProcess(const Options& o) {
    std::vector<std::string> argStrings{o.program.string()};
    argStrings.insert(argStrings.end(), o.args.begin(), o.args.end());
    std::vector<char*> argv;
    // The pointers refer into argStrings, which must be complete by now and outlive the spawn
    // call.
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    auto envStrings = buildEnvironment(o);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!o.outputFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, o.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Must follow the opening of descriptor 1, so that stderr joins the same file.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    if (!o.workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, o.workingDir.c_str());
    pid_t pid = -1;
    int rc = posix_spawn(&pid, o.program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno.
    if (rc != 0) throw std::runtime_error("cannot start " + o.program.string() + ": " + std::strerror(rc));
    childPid = pid;
}

ChildProcess::~ChildProcess() {
    if (running()) terminate();
}

std::optional<int> ChildProcess::waitExit(std::chrono::milliseconds limit) {
    if (exitCode) return exitCode;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(childPid, &status, WNOHANG);
        if (r == childPid) {
            // A child ended by SIGTERM (15) gives 143.
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return exitCode;
        }
        if (r < 0) return std::nullopt;
        // The deadline is tested after waitpid, so a limit of zero still checks once.
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool ChildProcess::running() { return childPid > 0 && !waitExit(std::chrono::milliseconds(0)); }

void ChildProcess::terminate() {
    if (!running()) return;
    ::kill(childPid, SIGTERM);
    if (!waitExit(std::chrono::seconds(5))) {
        ::kill(childPid, SIGKILL);
        // Waits again so that the killed child is collected.
        waitExit(std::chrono::seconds(5));
    }
}

std::filesystem::path gf_binaryDir() {
    const char* v = std::getenv("VNTR_BINARY_DIR");
    if (!v) throw std::runtime_error("VNTR_BINARY_DIR is not set");
    return v;
}

std::filesystem::path gf_sourceDir() {
    const char* v = std::getenv("VNTR_SOURCE_DIR");
    if (!v) throw std::runtime_error("VNTR_SOURCE_DIR is not set");
    return v;
}
