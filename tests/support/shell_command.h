#pragma once
#include <chrono>
#include <string>
#include <utility>

// Runs a shell command; its exit status and standard output.
std::pair<int, std::string> runCommand(const std::string& command);

// Runs a command that talks to the X server until it succeeds or the limit
// passes: a busy (virtual) display refuses a connection now and then. Returns
// the last run's exit status and output.
std::pair<int, std::string> runXCommand(const std::string& command,
                                        std::chrono::milliseconds limit = std::chrono::seconds(20));

// Waits until a window of exactly this title is on the X display (xdotool
// search) or the limit passes; the first such window's id, "" when none came.
std::string findXWindow(const std::string& title, std::chrono::milliseconds limit);
