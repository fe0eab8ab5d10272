// Stand-in answers of the data base (see pending_aircraft.h).
#include "aircraft/pending_aircraft.h"

#include <algorithm>
#include <cctype>


namespace pending {

bool isValidModel(const std::string& type) {
    return type.size() >= 2 && type.size() <= 4 &&
           std::all_of(type.begin(), type.end(), [](unsigned char c) { return std::isupper(c) || std::isdigit(c); });
}

std::vector<std::string> regcodeVariants(const std::string& reg) { return {reg}; }
std::optional<RegcodeEntry> lookupRegcode(const std::string&) { return std::nullopt; }
std::string regcodeModel(const std::string&) { return {}; }

std::optional<DbaseRegcode> findRegcode(const std::string&) { return std::nullopt; }

}  // namespace pending
