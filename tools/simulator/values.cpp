// Simulation variables of the stand-in: which datum names it knows, their
// values in the units asked for, and the client events that change objects.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/simconnect.h"
#include "sim_impl.h"

namespace vsim {

namespace {

enum class Var {
    latitude, longitude, altitude, pitch, bank, heading, altAboveGround, groundAltitude, onGround,
    atcId, title, atcModel, groundVelocity, airspeedTrue, verticalSpeed, zuluTime, zuluDayOfYear, zuluYear,
    zuluMonth, zuluDayOfMonth, lightStates, staticCg, staticPitch, spoilersHandle, throttleLever,
    engineCombustion, gearHandle, unknown
};
// Chooses the conversion. Values are held in degrees, feet, knots, feet per second and percent;
// plain values have no unit, and text never passes through the number path.
enum class Kind { angle, length, speed, vspeed, percent, plain, text };

// One known name, the value behind it and its kind. Several names may share one value.
struct VarInfo {
    const char* name;
    Var var;
    Kind kind;
};

// Names must be in lower case, without an index or trailing blanks, because lf_parse brings the
// asked name into that form before comparing. True and magnetic heading share one value, as do
// true and indicated airspeed, so writing one of a pair changes what the other reads.
constexpr VarInfo kVars[] = {
    {"plane latitude", Var::latitude, Kind::angle},
    {"plane longitude", Var::longitude, Kind::angle},
    {"plane altitude", Var::altitude, Kind::length},
    {"plane pitch degrees", Var::pitch, Kind::angle},
    {"plane bank degrees", Var::bank, Kind::angle},
    {"plane heading degrees true", Var::heading, Kind::angle},
    {"plane heading degrees magnetic", Var::heading, Kind::angle},
    {"plane alt above ground", Var::altAboveGround, Kind::length},
    {"ground altitude", Var::groundAltitude, Kind::length},
    {"sim on ground", Var::onGround, Kind::plain},
    {"atc id", Var::atcId, Kind::text},
    {"title", Var::title, Kind::text},
    {"atc model", Var::atcModel, Kind::text},
    {"ground velocity", Var::groundVelocity, Kind::speed},
    {"airspeed true", Var::airspeedTrue, Kind::speed},
    {"airspeed indicated", Var::airspeedTrue, Kind::speed},
    {"vertical speed", Var::verticalSpeed, Kind::vspeed},
    {"zulu time", Var::zuluTime, Kind::plain},
    {"zulu day of year", Var::zuluDayOfYear, Kind::plain},
    {"zulu year", Var::zuluYear, Kind::plain},
    {"zulu month of year", Var::zuluMonth, Kind::plain},
    {"zulu day of month", Var::zuluDayOfMonth, Kind::plain},
    {"light states", Var::lightStates, Kind::plain},
    {"static cg to ground", Var::staticCg, Kind::length},
    {"static pitch", Var::staticPitch, Kind::angle},
    {"spoilers handle position", Var::spoilersHandle, Kind::percent},
    {"general eng throttle lever position", Var::throttleLever, Kind::percent},
    {"general eng combustion", Var::engineCombustion, Kind::plain},
    {"gear handle position", Var::gearHandle, Kind::plain},
};

// `info` stays null for a name that is not in the table; callers test it before use.
struct Parsed {
    const VarInfo* info = nullptr;
    int index = 0;  // the ":N" suffix, 0 when none
};

Parsed lf_parse(std::string_view name)
{
    Parsed p;
    std::string key = gf_toLower(name);
    // "General Eng Combustion:2" becomes "general eng combustion" with index 2. A suffix that is
    // not a number gives index 0, the same as no suffix.
    if (auto colon = key.rfind(':'); colon != std::string::npos) {
        p.index = std::atoi(key.c_str() + colon + 1);
        key.resize(colon);
    }
    while (!key.empty() && key.back() == ' ') key.pop_back();
    // The names in the table are distinct, so at most one entry matches.
    for (const auto& v : kVars)
        if (key == v.name) p.info = &v;
    return p;
}

// Factor from the stand-in's own unit of a kind to the unit asked for.
double lf_factor(Kind kind, const std::string& units)
{
    std::string u = gf_toLower(units);
    // Units are matched by a part of their text, so "Radians" and "radian" are alike. A unit that
    // matches nothing gets factor 1, which leaves the value in its own unit.
    auto has = [&](const char* s) { return u.find(s) != std::string::npos; };
    switch (kind) {
        case Kind::angle: return has("radian") ? std::numbers::pi / 180.0 : 1.0;  // own unit: degrees
        // 1000 feet asked for in meters become 304.8.
        case Kind::length: return (has("meter") || has("metre")) ? 0.3048 : 1.0;  // feet
        case Kind::speed:                                                          // knots
            if (has("meters per second") || has("m/s")) return 0.514444;
            if (has("feet per second")) return 1.687810;
            if (has("kilometers per hour")) return 1.852;
            return 1.0;
        case Kind::vspeed:  // feet per second
            if (has("per minute")) return 60.0;
            if (has("meters per second")) return 0.3048;
            return 1.0;
        // "percent over 100" turns 50 into 0.5.
        case Kind::percent: return has("over 100") ? 0.01 : 1.0;
        default: return 1.0;
    }
}

std::chrono::year_month_day lf_date(std::int64_t epoch)
{
    using namespace std::chrono;
    // Rounds down to whole days before 1970 too: -1 gives (-1 - 86399) / 86400 = -1, the last day
    // of 1969, where plain division would give day 0.
    return year_month_day{sys_days{days{epoch >= 0 ? epoch / 86400 : (epoch - 86399) / 86400}}};
}

double lf_number(const ObjectState& o, const WorldInfo& w, Var var, int index)
{
    using namespace std::chrono;
    // The second modulo keeps the result from 0 to 86399 for times before 1970: -1 becomes 86399.
    std::int64_t secondsOfDay = ((w.zuluEpochSeconds % 86400) + 86400) % 86400;
    switch (var) {
        case Var::latitude: return o.lat;
        case Var::longitude: return o.lon;
        case Var::altitude: return o.altitudeFt;
        case Var::pitch: return o.pitchDeg;
        case Var::bank: return o.bankDeg;
        case Var::heading: return o.headingDeg;
        // Never negative, even when the object has been put below the ground altitude.
        case Var::altAboveGround: return std::max(0.0, o.altitudeFt - w.groundAltitudeFt);
        case Var::groundAltitude: return w.groundAltitudeFt;
        case Var::onGround: return o.onGround ? 1 : 0;
        case Var::groundVelocity: return o.groundSpeedKt;
        case Var::airspeedTrue: return o.airspeedKt;
        case Var::verticalSpeed: return o.verticalSpeedFps;
        case Var::zuluTime: return static_cast<double>(secondsOfDay);
        // Counts from 1: 1 January is day 1, and 1 February is 31 days later, day 32.
        case Var::zuluDayOfYear: {
            auto ymd = lf_date(w.zuluEpochSeconds);
            auto jan1 = sys_days{ymd.year() / January / 1};
            return static_cast<double>((sys_days{ymd} - jan1).count() + 1);
        }
        case Var::zuluYear: return static_cast<int>(lf_date(w.zuluEpochSeconds).year());
        case Var::zuluMonth: return static_cast<unsigned>(lf_date(w.zuluEpochSeconds).month());
        case Var::zuluDayOfMonth: return static_cast<unsigned>(lf_date(w.zuluEpochSeconds).day());
        case Var::lightStates: return o.lights;
        case Var::staticCg: return w.staticCgFt;
        // Held in radians, unlike the other angles, so it is brought to degrees here for lf_factor
        // to start from.
        case Var::staticPitch: return w.staticPitchRad * 180.0 / std::numbers::pi;
        case Var::spoilersHandle: return o.spoilersPercent;
        // Index 2 is the second lever; every other index, also none, reads the first. applyDatum
        // makes the same choice when writing.
        case Var::throttleLever: return index == 2 ? o.throttle2Percent : o.throttle1Percent;
        case Var::engineCombustion: return o.enginesRunning ? 1 : 0;
        case Var::gearHandle: return o.gear != 0 ? 1 : 0;
        default: return 0;
    }
}

std::string lf_text(const ObjectState& o, Var var)
{
    switch (var) {
        case Var::atcId: return o.tailNumber;
        case Var::title: return o.title;
        case Var::atcModel: return o.atcModel;
        default: return {};
    }
}

template <class T>
void lf_append(std::vector<std::uint8_t>& out, T value)
{
    // Copies the value's bytes as they lie in memory, with no padding between one value and the
    // next.
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

template <class T>
T lf_take(std::span<const std::uint8_t> in)
{
    // Does not check the length: `in` must hold at least sizeof(T) bytes, which applyDatum makes
    // sure of first. Copying also spares the data from having to be aligned for T.
    T value;
    std::memcpy(&value, in.data(), sizeof(T));
    return value;
}

}  // namespace


// Bytes a value of this type takes in a data block. 0 stands for a type without a fixed size, such
// as STRINGV, and for one not handled here.
std::size_t datumSize(std::uint32_t type)
{
    switch (type) {
        case SIMCONNECT_DATATYPE_INT32:
        case SIMCONNECT_DATATYPE_FLOAT32: return 4;
        case SIMCONNECT_DATATYPE_INT64:
        case SIMCONNECT_DATATYPE_FLOAT64:
        case SIMCONNECT_DATATYPE_STRING8: return 8;
        case SIMCONNECT_DATATYPE_STRING32: return 32;
        case SIMCONNECT_DATATYPE_STRING64: return 64;
        case SIMCONNECT_DATATYPE_STRING128: return 128;
        case SIMCONNECT_DATATYPE_STRING256: return 256;
        case SIMCONNECT_DATATYPE_STRING260: return 260;
        default: return 0;
    }
}

const char* dataTypeName(std::uint32_t type)
{
    // The position in the list is the type's number, so the order must follow the
    // SIMCONNECT_DATATYPE values.
    static const char* const names[] = {"INVALID",   "INT32",     "INT64",     "FLOAT32",
                                        "FLOAT64",   "STRING8",   "STRING32",  "STRING64",
                                        "STRING128", "STRING256", "STRING260", "STRINGV"};
    return type < std::size(names) ? names[type] : "UNKNOWN";
}

bool datumNameKnown(std::string_view name)
{
    return lf_parse(name).info != nullptr;
}

// Sum of the fixed sizes: a FLOAT64 and an INT32 make 12. One datum without a fixed size makes the
// whole result 0, which is also the answer for an empty list.
std::size_t definitionSize(const std::vector<Datum>& datums)
{
    std::size_t total = 0;
    for (const auto& d : datums) {
        std::size_t n = datumSize(d.type);
        if (n == 0) return 0;
        total += n;
    }
    return total;
}

// Appends one value to `out`. An unknown name still takes its full place, as zero or empty text,
// so that the values after it keep their offsets. The same holds for a text asked for as a number
// and a number asked for as a string.
void encodeDatum(const ObjectState& object, const WorldInfo& world, const Datum& datum,
                 std::vector<std::uint8_t>& out)
{
    Parsed p = lf_parse(datum.name);
    Var var = p.info ? p.info->var : Var::unknown;
    bool isText = p.info && p.info->kind == Kind::text;
    double v = isText || !p.info ? 0.0 : lf_number(object, world, var, p.index) * lf_factor(p.info->kind, datum.units);
    switch (datum.type) {
        // Rounds to the nearest whole number where a cast alone would cut off: 359.7 is sent as
        // 360.
        case SIMCONNECT_DATATYPE_INT32: lf_append(out, static_cast<std::int32_t>(std::llround(v))); return;
        case SIMCONNECT_DATATYPE_INT64: lf_append(out, static_cast<std::int64_t>(std::llround(v))); return;
        case SIMCONNECT_DATATYPE_FLOAT32: lf_append(out, static_cast<float>(v)); return;
        case SIMCONNECT_DATATYPE_FLOAT64: lf_append(out, v); return;
        default: break;
    }
    std::string text = isText ? lf_text(object, var) : std::string{};
    // Text of any length, ended by a zero and filled up to a multiple of 4. The multiple is
    // counted over all of `out`, so what the buffer already holds affects the filling.
    if (datum.type == SIMCONNECT_DATATYPE_STRINGV) {
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
        while (out.size() % 4 != 0) out.push_back(0);
        return;
    }
    std::size_t n = datumSize(datum.type);
    if (n == 0) return;
    // Leaves room for the closing zero: in a STRING8, "ABCDEFGHIJ" is cut to "ABCDEFG" and one
    // zero follows.
    if (text.size() > n - 1) text.resize(n - 1);
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), n - text.size(), 0);
}

// Reads one value from the front of `in` into the object and returns the bytes it took, so that a
// caller can step on to the next datum.
std::size_t applyDatum(ObjectState& o, const WorldInfo&, const Datum& datum, std::span<const std::uint8_t> in)
{
    std::size_t n = datumSize(datum.type);
    // 0 means nothing was read and the object is unchanged: the type has no fixed size or the data
    // is too short.
    if (n == 0 || in.size() < n) return 0;
    Parsed p = lf_parse(datum.name);
    if (!p.info || p.info->kind == Kind::text) return n;  // read-only or unknown: taken, not applied
    double v = 0;
    switch (datum.type) {
        case SIMCONNECT_DATATYPE_INT32: v = lf_take<std::int32_t>(in); break;
        case SIMCONNECT_DATATYPE_INT64: v = static_cast<double>(lf_take<std::int64_t>(in)); break;
        case SIMCONNECT_DATATYPE_FLOAT32: v = lf_take<float>(in); break;
        case SIMCONNECT_DATATYPE_FLOAT64: v = lf_take<double>(in); break;
        // A string sent for a numeric variable is stepped over without effect.
        default: return n;
    }
    // The reverse of encodeDatum: 304.8 in meters is divided by 0.3048 and stored as 1000 feet. No
    // factor is zero.
    v /= lf_factor(p.info->kind, datum.units);
    switch (p.info->var) {
        case Var::latitude: o.lat = v; break;
        case Var::longitude: o.lon = v; break;
        case Var::altitude: o.altitudeFt = v; break;
        case Var::pitch: o.pitchDeg = v; break;
        case Var::bank: o.bankDeg = v; break;
        case Var::heading: o.headingDeg = v; break;
        case Var::groundVelocity: o.groundSpeedKt = v; break;
        case Var::airspeedTrue: o.airspeedKt = v; break;
        case Var::verticalSpeed: o.verticalSpeedFps = v; break;
        case Var::spoilersHandle: o.spoilersPercent = v; break;
        case Var::throttleLever: (p.index == 2 ? o.throttle2Percent : o.throttle1Percent) = v; break;
        // The variables not listed, such as the ground altitude, the clock and the light states,
        // cannot be set this way; their bytes still count as taken.
        default: break;
    }
    return n;
}

void applyClientEvent(ObjectState& o, const std::string& simEvent, std::uint32_t data)
{
    std::string e = gf_toLower(simEvent);
    // Recorded for every event, also those without an effect below, and under the name as it was
    // sent: two spellings that differ in case make two entries.
    o.lastEvents[simEvent] = data;
    // Nonzero data sets the bit and zero clears it: with lights at 0x3, nav_lights_set with 0
    // leaves 0x2. The seven bits used below add up to 0x31F, the mask of all_lights_toggle, so a
    // new light needs its bit there as well. That event flips each light by itself: 0x1 becomes
    // 0x31E.
    auto light = [&](std::uint32_t bit) { o.lights = data != 0 ? (o.lights | bit) : (o.lights & ~bit); };
    if (e == "nav_lights_set") light(0x1);
    else if (e == "beacon_lights_set") light(0x2);
    else if (e == "landing_lights_set") light(0x4);
    else if (e == "taxi_lights_set") light(0x8);
    else if (e == "strobes_set") light(0x10);
    else if (e == "logo_lights_set") light(0x100);
    else if (e == "cabin_lights_set") light(0x200);
    else if (e == "all_lights_toggle") o.lights ^= 0x31F;
    else if (e == "freeze_latitude_longitude_set") o.frozenLatLon = data != 0;
    else if (e == "freeze_altitude_set") o.frozenAltitude = data != 0;
    else if (e == "freeze_attitude_set") o.frozenAttitude = data != 0;
    else if (e == "flaps_set") o.flaps = data;
    else if (e == "spoilers_set") o.spoilers = data;
    else if (e == "gear_set") o.gear = data;
    else if (e == "throttle_set") o.throttle = data;
    else if (e == "engine_auto_start") o.enginesRunning = true;
    else if (e == "engine_auto_shutdown") o.enginesRunning = false;
}

}  // namespace vsim
