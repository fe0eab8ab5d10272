#pragma once
// The run state every unit may look at, and the one call by which a unit below
// the frame asks for an exit or a restart. The frame owns the exit sequence
// (frame/exit.h) and hands its request function down at start-up; until then a
// request is logged and refused.
#include <atomic>

// Exit reasons.
inline constexpr int EXIT_NOT_YET_SET = 0;
inline constexpr int EXIT_SIM_WAS_CLOSED = 1;
inline constexpr int EXIT_RESTART = 2;
inline constexpr int EXIT_RESTART_IPP = 3;
inline constexpr int EXIT_USER_CLOSED_SIM = 4;
inline constexpr int EXIT_SYSTEM_ERROR = 5;

// True for the reasons that restart the program (2 and 3).
constexpr bool gf_isRestartReason(int reason) { return reason == EXIT_RESTART || reason == EXIT_RESTART_IPP; }

extern std::atomic<bool> g_exiting;     // an exit or restart is pending
extern std::atomic<int> g_exitReason;   // its reason; 0 after a restart
extern std::atomic<bool> g_finalExit;   // the user closed the program (reason 4)
extern std::atomic<bool> g_restarting;  // the exit in progress (or the last one) is a restart
extern std::atomic<bool> g_startingUp;  // the start-up phase lasts (true at process start)

// An exit or restart is pending, or the user closed the program.
inline bool gf_exitPending() { return g_exiting.load() || g_finalExit.load(); }

// What the start-up found and set (read by the traffic units).
extern std::atomic<bool> g_realTrafficOnThisPc;  // "RealTraffic.jar" found on this computer
extern std::atomic<int> g_userMaxLive;           // the user's own MAX_LIVE
extern std::atomic<int> g_savedLateralRange;     // LATERAL_RANGE as the user set it

// Files an exit request through the frame's handler: 0 when this call started
// the exit, non-zero when it was refused (one pending, or no handler yet).
using ExitRequestHandler = int (*)(int reason, int delaySeconds);
int gf_fileExitRequest(int reason, int delaySeconds);
// Sets the handler (the frame at start-up; tests that watch the requests);
// returns the one before.
ExitRequestHandler gf_setExitRequestHandler(ExitRequestHandler handler);
