#pragma once
// A simulator stand-in in this process and the program's simulator link
// thread connected to it over the real connection, with the log in a fresh
// folder and the link's exit requests recorded instead of carried out.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/run_state.h"
#include "simulator.h"
#include "simlink/sim_events.h"
#include "support/log_capture.h"

struct ExitRequest {
    int reason = 0;
    int delaySeconds = 0;
    bool operator==(const ExitRequest&) const = default;
};

// Records the exit requests of the link (first one wins, as in the program).
class ExitRecorder {
public:
    ExitRecorder();
    ~ExitRecorder();
    std::vector<ExitRequest> requests() const;

private:
    static int record(int reason, int delaySeconds);
    ExitRequestHandler previousHandler = nullptr;
};

class LinkTest : public ::testing::Test {
protected:
    // Options for the stand-in; a test may change them before connect().
    vsim::Options options;

    void SetUp() override;
    void TearDown() override;

    // Starts the stand-in and the link thread; waits until the link has
    // registered and the flight runs. False when that did not happen in time.
    bool connect();
    // Stops the link thread (and with it the connection).
    void disconnect();

    // Sends one frame and waits until the link has handled it.
    bool frame(float frameRate = 0);
    // Waits until the stand-in has received `count` calls of the kind.
    bool waitForCalls(const std::string& kind, std::uint64_t count);
    // Takes every SimEvent queued so far.
    std::vector<SimEvent> takeSimEvents();
    // Waits for a SimEvent of the type and returns it.
    bool waitForSimEvent(std::int32_t type, SimEvent& out);
    // The stand-in's call log texts from the first call of `kind` on.
    std::vector<std::string> callTexts() const;

    std::unique_ptr<LogCapture> log;
    std::unique_ptr<ExitRecorder> exits;
    std::unique_ptr<vsim::Simulator> sim;
    std::vector<SimEvent> pendingEvents;
};
