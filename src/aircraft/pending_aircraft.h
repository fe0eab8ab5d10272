#pragma once
// Stand-ins for the aircraft data base's questions that other units ask before
// the data base unit exists. Each answers as an empty data base would; the
// data base unit replaces them with its own functions of the same names
// (prefixed gf_).
#include <optional>
#include <string>

#include "traffic/aircraft_records.h"  // AirlineModel

namespace pending {

// The value of one registration in the data base, as the data base unit will hold it.
struct DbaseRegcode {
    AirlineModel airlineModel;  // airl, type
    std::string opr;            // the operating airline
    bool cargo = false;
};

// Stand-in: the registration table is empty, so no registration is found.
std::optional<DbaseRegcode> findRegcode(const std::string& registration);

} // namespace pending
