// Scenario commands of the simulator stand-in, one per line (from stdin or a
// script file). "help" lists them.
#pragma once

#include <iosfwd>
#include <string>

#include "simulator.h"

namespace vsim {

class Scenario {
public:
    // Answers and errors go to `out`.
    Scenario(Simulator& sim, std::ostream& out) : m_sim(sim), m_out(out) {}
    // Runs one command; false after "quit" (the stand-in should end).
    bool run(const std::string& line);
    // Runs lines until "quit" (false) or the end of the stream (true).
    bool runAll(std::istream& in);

private:
    Simulator& m_sim;
    std::ostream& m_out;
};

extern const char* const kScenarioHelp;

}  // namespace vsim
