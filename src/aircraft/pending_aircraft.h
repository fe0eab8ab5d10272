#pragma once
// Stand-ins for the aircraft data base queries the traffic code calls before
// it is pointed at the data base unit. The data base answers as an empty one
// would. Main-loop thread only.
#include <optional>
#include <string>
#include <vector>

#include "traffic/aircraft_records.h"

namespace pending {

// ---- aircraft data base ----
// Any code of 2 to 4 letters and digits counts as a known type.
bool isValidModel(const std::string& type);
// What the registration table says about one registration.
struct RegcodeEntry {
    std::string airline;
    std::string model;
    std::string operatorCode;
    bool cargo = false;
};
// The registration itself only (no variants); nothing found.
std::vector<std::string> regcodeVariants(const std::string& reg);
std::optional<RegcodeEntry> lookupRegcode(const std::string& reg);
std::string regcodeModel(const std::string& reg);

// The value of one registration in the data base, as the data base unit will hold it.
struct DbaseRegcode {
    AirlineModel airlineModel;  // airl, type
    std::string opr;            // the operating airline
    bool cargo = false;
};
// Stand-in: the registration table is empty, so no registration is found.
std::optional<DbaseRegcode> findRegcode(const std::string& registration);

}  // namespace pending
