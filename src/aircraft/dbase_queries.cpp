// The data base queries; read-only over the tables of dbase.h.
#include "aircraft/dbase_queries.h"

#include <stdexcept>
#include <unordered_map>

// The first set that holds the type decides, so a type listed both as heavy and as rotorcraft is
// 3. Reordering the tests would change such types.
int gf_modelCategory(const std::string& type)
{
    if (g_largeModels.contains(type)) return 2;
    if (g_heavyModels.contains(type)) return 3;
    if (g_buzjetModels.contains(type)) return 1;
    if (g_rotorcraftModels.contains(type)) return 5;
    if (g_highPerfModels.contains(type)) return 4;
    return 0;
}

bool gf_isValidModel(const std::string& type) { return !type.empty() && g_knownModels.contains(type); }

bool gf_isIcaoAirline(const std::string& code) { return !code.empty() && g_icaoAirlines.contains(code); }

std::string_view gf_categoryName(int category)
{
    static const std::unordered_map<int, std::string_view> names = {
        {0, "Light"}, {1, "Buzjets"}, {2, "Large"}, {3, "Heavy"}, {4, "HighPerf"}, {5, "Rotorcraft"}};
    const auto it = names.find(category);
    if (it == names.end()) throw std::out_of_range("invalid unordered_map<K, T> key");
    return it->second;
}

double gf_halfWingspanNm(const std::string& type)
{
    const auto it = g_halfWingspans.find(type);
    if (it != g_halfWingspans.end()) return it->second;
    // gf_modelCategory returns only 0..5, which keeps the index inside the six averages. An
    // unknown type gets the average of category 0.
    return g_categoryHalfSpans[static_cast<std::size_t>(gf_modelCategory(type))];
}

std::vector<std::string> gf_regcodeVariants(const std::string& registration)
{
    std::vector<std::string> variants;
    variants.reserve(3);
    // "DABCD" gives "DA-BCD", "D-ABCD", "DABCD"; "N123AB" and "D-ABCD" give only themselves. The
    // size test stands first, so front() is not reached on an empty string.
    if (registration.size() > 4 && registration.front() != 'N' && registration.find('-') == std::string::npos) {
        variants.push_back(registration.substr(0, 2) + "-" + registration.substr(2));
        variants.push_back(registration.substr(0, 1) + "-" + registration.substr(1));
    }
    variants.push_back(registration);
    return variants;
}

bool gf_lookupRegcode(std::optional<DbaseRegcode>& out, const std::string& registration)
{
    const auto it = g_dbaseRegcodes.find(registration);
    if (it == g_dbaseRegcodes.end()) return false;
    out = it->second;
    return true;
}

// Stops at the first hit, so an entry stored with a hyphen wins over one stored without. A miss
// leaves `found` untouched, and the loop then ends with no record.
std::optional<DbaseRegcode> gf_findRegcode(const std::string& registration)
{
    std::optional<DbaseRegcode> found;
    if (registration.empty()) return found;
    for (const std::string& variant : gf_regcodeVariants(registration)) {
        if (gf_lookupRegcode(found, variant)) break;
    }
    return found;
}

// An empty result means either no record or a record without an airline; a caller that must tell
// these apart needs gf_findRegcode.
std::string gf_regcodeAirline(const std::string& registration)
{
    const auto found = gf_findRegcode(registration);
    return found ? found->airlineModel.airl : std::string();
}

std::string gf_regcodeModel(const std::string& registration)
{
    const auto found = gf_findRegcode(registration);
    return found ? found->airlineModel.type : std::string();
}

std::string gf_regcodeOperator(const std::string& registration)
{
    const auto found = gf_findRegcode(registration);
    return found ? found->opr : std::string();
}

// Walks the whole table and accepts the prefix anywhere in the title, with case counting. When
// several prefixes occur, the iteration order of the unordered map decides, not their length or
// place.
std::string gf_privatePrefixInTitle(const std::string& title)
{
    for (const auto& [registration, value] : g_dbaseRegcodes) {
        if (registration.size() <= 4 && value.airlineModel.airl == "PVT" &&
            title.find(registration) != std::string::npos)
            return registration;
    }
    return {};
}
