#pragma once
// The state of the status window.
#include <mutex>
#include <string>

struct MainWindow {
    bool hwnd = false;             // the main window exists
    std::mutex messageMutex;       // guards the message and error texts
    std::string message;
    std::string errorText;
    long long messageStamp = 0;    // message clock when the message was shown (0: none)
    long long messageClock = 0;    // seconds counter advanced by the main loop
};

MainWindow& gf_mainWindowState();
#define g_mainWindow (gf_mainWindowState())

// Creates and shows the main window with the class name as its title. False when it cannot be created.
bool initInstance(const std::string& className);
