// Airport files: the stand records, the reader of a stand list, the readers of
// single parameters and the half-hour text (see airport_file.h). The writer is
// in airport_file_write.cpp.
//
// Threads: the readers work on the document and the vector they are given;
// g_stands belongs to the main loop.
#include "airports/airport_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "aircraft/dbase_queries.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/parameter_file.h"
#include "foundation/strings.h"

// Turns airport documents into Stand records and finds the stands of g_stands by number.
// lf_readParkPositions walks the parkpos elements, has lf_readStandOption build the uses and
// passes them to lf_readStand, which converts the heading and calls the constructor. Missing or
// unreadable numbers become 0 and the read goes on, while a repeated stand id ends it with an
// exception. Freshly read stands have number 0, so gf_standNumbered and the functions built on it
// find them only after numbers have been given out.
std::vector<Stand> g_stands = [] {
    std::vector<Stand> stands;
    stands.reserve(kReservedStands);
    return stands;
}();
bool g_handmadeAirport = false;

// The radius arrives in metres and is divided here, so 37.04 m is stored as 0.02 nm; the heading
// in place must already be in radians.
Stand::Stand(std::string standName, std::vector<StandOption> standOptions, StandPlace place, double radiusMeters,
             bool isCargo, bool isRamp, bool isHeli)
    : options(std::move(standOptions)), name(std::move(standName)), lat(place.lat), lon(place.lon),
      heading(place.heading), radius(radiusMeters / kMetersPerNauticalMile), cargo(isCargo), ramp(isRamp),
      heli(isHeli)
{
    adjacent.reserve(8);
}

namespace {

// A number attribute of a stand; absent, malformed, nan or infinite: 0.
double lf_finiteAttribute(const pugi::xml_node& node, const char* name)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) return 0.0;
    // strtod stops at the first character that does not fit, so "90m" reads as 90. An overflow
    // such as "1e999" comes back infinite and is turned into 0 by the next line.
    const double value = std::strtod(attribute.value(), nullptr);
    return std::isfinite(value) ? value : 0.0;
}

// Latitude and longitude outside the globe read as 0, like a malformed number.
double lf_coordinate(const pugi::xml_node& node, const char* name, double limit)
{
    const double value = lf_finiteAttribute(node, name);
    return std::fabs(value) <= limit ? value : 0.0;
}

// A whole decimal number with leading blanks and a sign; trailing text is
// ignored. Nothing numeric, or a number outside the int range: empty.
std::optional<int> lf_parseInt(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\n' ||
                                   text[start] == '\r' || text[start] == '\f' || text[start] == '\v'))
        ++start;
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand;
    // a minus sign it reads itself. " +7x" gives 7.
    if (start < text.size() && text[start] == '+') ++start;
    int value = 0;
    const char* first = text.data() + start;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error != std::errc{} || end == first) return std::nullopt;
    return value;
}

// The first match in document order wins when a name occurs twice. Without a match the null node
// returned tests false, which the three readers turn into an empty optional.
pugi::xml_node lf_parameterNode(const pugi::xml_document& doc, const std::string& key)
{
    // Keys are the program's own option names; the document's top-level
    // `parameters` is searched without an XPath query built from them.
    for (const pugi::xml_node parameters : doc.children("parameters"))
        for (const pugi::xml_node parameter : parameters.children("parameter"))
            if (key == parameter.attribute("name").value()) return parameter;
    return {};
}

} // namespace

std::optional<bool> lf_readBoolParameter(const pugi::xml_document& doc, const std::string& key)
{
    const pugi::xml_node node = lf_parameterNode(doc, key);
    if (!node) return std::nullopt;
    // pugixml judges by the first character: 1, t, T, y or Y means true, anything else false.
    return node.attribute("value").as_bool(false);
}

std::optional<int> lf_readIntParameter(const pugi::xml_document& doc, const std::string& key)
{
    const pugi::xml_node node = lf_parameterNode(doc, key);
    if (!node) return std::nullopt;
    return lf_parseInt(node.attribute("value").value()).value_or(0);
}

std::optional<std::string> lf_readStringParameter(const pugi::xml_document& doc, const std::string& key)
{
    const pugi::xml_node node = lf_parameterNode(doc, key);
    if (!node) return std::nullopt;
    return std::string(node.attribute("value").value());
}

HalfHours lf_hours2bitset(const std::string& text)
{
    HalfHours hours;
    std::size_t start = 0;
    // start may equal the text's length: after "1," it is 2, the item is empty and no comma
    // follows, so the loop ends without an error. In "1,,2" the empty item has a comma after it,
    // counts as a bad item and leaves just slot 1 set.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string::npos ? text.size() : comma;
        const std::string_view item(text.data() + start, end - start);
        if (item.empty() && comma == std::string::npos) break;  // empty text or a trailing comma
        try {
            std::size_t digits = 0;
            while (digits < item.size() && std::isspace(static_cast<unsigned char>(item[digits]))) ++digits;
            // From here the item is read as std::stoi would read it: blanks, one sign, then digits
            // up to the first other character, so " 12x" gives slot 12.
            std::string_view rest = item.substr(digits);
            const bool negative = !rest.empty() && rest.front() == '-';
            if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) rest.remove_prefix(1);
            if (rest.empty() || !std::isdigit(static_cast<unsigned char>(rest.front())))
                throw std::invalid_argument("invalid stoi argument");
            long long value = 0;
            for (const char c : rest) {
                if (!std::isdigit(static_cast<unsigned char>(c))) break;
                value = value * 10 + (c - '0');
                // Checking after each digit keeps value far from overflowing, however long the
                // item. One above the int maximum passes for now, because it is the magnitude of
                // the int minimum; the check after the sign is applied rejects it for a positive
                // number.
                if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
                    throw std::out_of_range("stoi argument out of range");
            }
            if (negative) value = -value;
            if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
                throw std::out_of_range("stoi argument out of range");
            // Slots run from 0 to 47, so "48" and "-1" both end up in the handler below.
            if (value < 0 || value >= kSlotsPerDay) throw std::out_of_range("invalid bitset position");
            hours.set(static_cast<std::size_t>(value));
        } catch (const std::exception& e) {
            gf_logError(fmt::format("exception {} in lf_hours2bitset", e.what()));
            break;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return hours;
}

// Slots come out in ascending order and once each, so "3,1,1" read by lf_hours2bitset returns as
// "1,3"; an empty set gives an empty text.
std::string lf_bitset2hours(const HalfHours& hours)
{
    std::string text;
    for (std::size_t slot = 0; slot < hours.size(); ++slot) {
        if (!hours.test(slot)) continue;
        if (!text.empty()) text += ',';
        text += std::to_string(slot);
    }
    return text;
}

AirlineModel lf_airlineModelOfNode(const pugi::xml_node& opt)
{
    return AirlineModel{opt.attribute("airl").value(), opt.attribute("type").value()};
}

std::optional<AirlineModel> gf_registeredModel(const std::string& reg)
{
    if (reg.empty()) return std::nullopt;
    const std::optional<DbaseRegcode> entry = gf_findRegcode(reg);
    if (!entry) return std::nullopt;
    AirlineModel model = entry->airlineModel;
    if (!entry->opr.empty()) model.airl = entry->opr;
    return model;
}

StandOption lf_readStandOption(const pugi::xml_node& opt)
{
    StandOption option;
    option.cs = gf_splitAtColon(opt.attribute("cs").value(), option.cs2);
    option.reg = opt.attribute("reg").value();
    // reg has to be read before this line, because a registration known to the data base overrides
    // the element's own airl and type. The cast assigns just the AirlineModel part and leaves the
    // callsigns and reg as they are.
    static_cast<AirlineModel&>(option) = gf_registeredModel(option.reg).value_or(lf_airlineModelOfNode(opt));
    // The file stores the opposite flag: without a soft attribute the use counts as real.
    option.real = opt.attribute("soft").as_bool(false) ? 0 : 1;
    // An unreadable day becomes 0, which matches no weekday, as those run from 1 to 7.
    option.day = lf_parseInt(opt.attribute("day").value()).value_or(0);
    option.hh = lf_hours2bitset(opt.attribute("hh").value());
    return option;
}

Stand lf_readStand(const pugi::xml_node& parkpos, std::vector<StandOption> options)
{
    const StandPlace place{lf_coordinate(parkpos, "latitude", 90.0), lf_coordinate(parkpos, "longitude", 180.0),
                           lf_finiteAttribute(parkpos, "heading") * kDegToRad};
    // A negative radius is raised to 0. The value stays in metres, since the constructor does the
    // division; converting here as well would shrink it twice.
    const double radius = std::max(0.0, lf_finiteAttribute(parkpos, "radius"));
    return Stand(parkpos.attribute("id").value(), std::move(options), place, radius,
                 parkpos.attribute("cargo").as_bool(false), parkpos.attribute("ramp").as_bool(false),
                 parkpos.attribute("heli").as_bool(false));
}

void lf_readParkPositions(const pugi::xml_document& doc, std::vector<Stand>& stands)
{
    const pugi::xml_node parkpositions = doc.child("parkpositions");
    if (!parkpositions) return;
    // Ids are compared within this call alone, not with stands already in the vector. A missing id
    // reads as an empty text, so two stands without one also count as a repeat.
    std::unordered_set<std::string> ids;
    for (const pugi::xml_node parkpos : parkpositions.children("parkpos")) {
        const std::string id = parkpos.attribute("id").value();
        if (!ids.insert(id).second)
            throw vtl::UserErrorException(94, "Parking position " + id + " appears more than once?");
        std::vector<StandOption> options;
        // Numbering starts at 1 because 0 marks a dropped option.
        std::int32_t seq = 1;
        for (const pugi::xml_node opt : parkpos.children("opt")) {
            StandOption option = lf_readStandOption(opt);
            // Skipping before seq is raised keeps the numbers without gaps: a use, a tow and
            // another use give seq 1 and 2.
            if (option.cs.starts_with("TOW ")) continue;  // a tow, not a use of the stand
            option.status = 1;
            option.seq = seq++;
            options.push_back(std::move(option));
        }
        options.shrink_to_fit();
        stands.push_back(lf_readStand(parkpos, std::move(options)));
    }
}

// Nothing is cleared first: the stands read are added behind those already in g_stands.
void lf_readParkPositions(const pugi::xml_document& doc) { lf_readParkPositions(doc, g_stands); }

std::string gf_standNameText(int standNumber)
{
    // 0 means that no stand is set and gets its own text, which tells it apart from a number that
    // matches no stand.
    if (standNumber == 0) return "sid==0?";
    const Stand* stand = gf_standNumbered(standNumber);
    return stand != nullptr ? stand->name : "unknown";
}

Stand* gf_standNumbered(int standNumber)
{
    // Stands not yet numbered also hold 0, so without this check a search for 0 would return the
    // first of them.
    if (standNumber == 0) return nullptr;
    const auto it = std::find_if(g_stands.begin(), g_stands.end(),
                                 [&](const Stand& s) { return s.number == standNumber; });
    // The pointer leads into the vector itself and is valid only until g_stands is reallocated or
    // its stands are moved, so it should not be kept.
    return it == g_stands.end() ? nullptr : &*it;
}

void gf_setStandOccupied(int standNumber, bool occupied)
{
    if (Stand* stand = gf_standNumbered(standNumber)) stand->occupied = occupied;
}
