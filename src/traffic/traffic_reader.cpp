#include "traffic/traffic_reader.h"

#include <charconv>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "traffic/reader_status.h"
#include "traffic/traffic_filter.h"
#include "traffic/traffic_queue.h"

namespace {

// Refusal of one field: the error code and the message of the field.
struct FieldError {
    int code;
    std::string message;
};

// The leading floating-point number of a field; nothing for an empty field,
// one that does not begin with a number, a value outside the range of a
// double, and the non-finite values (nan, inf), which no field may carry.
std::optional<double> lf_number(std::string_view field) {
    double value = 0.0;
    auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    (void)end;
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

double lf_numberOr(std::string_view field, int code, const std::string& message) {
    std::optional<double> v = lf_number(field);
    if (!v) throw FieldError{code, message};
    return *v;
}

std::string lf_text(std::string_view field) { return std::string(field); }

std::string_view lf_nullIsEmpty(std::string_view field) { return field == "null" ? std::string_view() : field; }

bool lf_excludedType(std::string_view type) {
    static constexpr std::string_view kExcluded[] = {"GRND", "GLID", "SERV", "BALL", "PARA", "SHIP", "EMER"};
    for (std::string_view t : kExcluded)
        if (type == t) return true;
    return false;
}

bool lf_excludedEmitter(std::string_view emitter) {
    return emitter.empty() || emitter == "B1" || emitter == "B2" || emitter == "B4" || emitter == "C1" ||
           emitter == "C2";
}

double lf_defaultTas(double altitude) {
    if (altitude <= 2000) return 180;
    if (altitude <= 5000) return 220;
    if (altitude <= 10000) return 250;
    if (altitude <= 20000) return 350;
    return 430;
}

}  // namespace

TrafficReader::TrafficReader() : UdpReader("Traffic Reader") { fields.reserve(64); }

void TrafficReader::onStopped() {
    g_trafficReaderState.store(kReaderStopped);
    gf_invalidateStatusBand();
    gf_log("Traffic Reader has stopped");
}

void TrafficReader::setReferencePosition(LatLon position) {
    std::lock_guard<std::mutex> lock(filterMutex);
    referencePosition = position;
}

LatLon TrafficReader::referencePositionNow() const {
    std::lock_guard<std::mutex> lock(filterMutex);
    return referencePosition;
}

void TrafficReader::setParkElevation(std::optional<double> elevationFt) {
    std::lock_guard<std::mutex> lock(filterMutex);
    parkElevation = elevationFt;
}

std::optional<double> TrafficReader::parkElevationNow() const {
    std::lock_guard<std::mutex> lock(filterMutex);
    return parkElevation;
}

void TrafficReader::processDatagram() {
    if (text.find(" VEH") != std::string_view::npos) return;
    fields.clear();
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            // The text behind the last comma is a field only when it is not empty.
            if (start < text.size() || start == 0) fields.push_back(text.substr(start));
            break;
        }
        fields.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    processLine();
}

void TrafficReader::processLine() {
    try {
        lf_parseLine();
    } catch (const FieldError& e) {
        const vtl::SysErrorException error(e.code, e.message);
        logBadInputOnce(std::to_string(e.code), fmt::format("exception in processLine: {}", error.what()));
    } catch (const std::exception& e) {
        logBadInputOnce("exception", fmt::format("exception in processLine: {}", e.what()));
    } catch (...) {
    }
}

void TrafficReader::lf_parseLine() {
    if (fields.size() < kFieldCount) {
        logBadInputOnce("short", fmt::format("traffic line with {} fields dropped: {}", fields.size(), text));
        return;
    }
    const auto& f = fields;
    using enum rtfeed::TrafficField;  // the field positions by name
    TrafficRecord record;
    Waypoint& wp = record.waypoint;

    // 1. Time stamp, before any other test.
    record.timestamp = lf_numberOr(f[kTimestamp], 741, fmt::format("timestamp:{}", f[kTimestamp]));
    lastTimestamp.store(record.timestamp);

    // 2. Registration.
    std::string_view reg = f[kRegistration];
    if (reg == "null" || reg.size() > 12) reg = {};
    if (reg.empty() && f[kSource] == "F") return;

    // 3, 4. Position.
    wp.lat = lf_numberOr(f[kLatitude], 742, fmt::format("lat:{}", f[kLatitude]));
    wp.lon = lf_numberOr(f[kLongitude], 743, fmt::format("lon:{}", f[kLongitude]));
    if (wp.lat < -90 || wp.lat > 90 || wp.lon < -180 || wp.lon > 180 ||
        (wp.lat >= 0 && wp.lat <= 0.0009 && wp.lon >= 0 && wp.lon <= 0.05))
        throw FieldError{744, fmt::format("lalo:{:.6f},{:.6f}", wp.lat, wp.lon)};

    // 5. Range.
    const LatLon point{wp.lat, wp.lon};
    if (gf_distanceNm(referencePositionNow(), point) > g_rangeNm.load()) return;

    // 6. Heard callsigns, also of lines dropped later.
    // (A text far longer than any callsign is not kept: the set must not grow
    // without bound from a damaged feed.)
    if (collectHeard.load() && f[kCallsign] != "null" && !f[kCallsign].empty() && f[kCallsign].size() <= 32 &&
        f[kCallsign].find('@') == std::string_view::npos) {
        std::lock_guard<std::mutex> lock(g_trafficQueueMutex);
        heardCallsigns.emplace(f[kCallsign]);
    }

    // 7, 8. Type and category filter.
    std::string_view type = f[kType];
    if (type == "null" || type == "0" || type == "ZZZZ") type = {};
    if (lf_excludedEmitter(f[kEmitterCategory]) || type.empty() || type.size() > 4 || lf_excludedType(type)) return;

    // 9. True heading from ADS-B.
    if (f[kMessageType] == "adsb_icao") {
        double heading = lf_numberOr(f[kTrueHeading], 745, fmt::format("true heading:{}", f[kTrueHeading]));
        if (heading > 360) throw FieldError{746, fmt::format("true heading:{:.2F}", heading)};
        if (heading == 0) wp.trueHeading = 2 * kPi;
        else if (heading > 0) wp.trueHeading = heading * kPi / 180;
        wp.adsbHeading = wp.trueHeading.has_value();
    }

    // 10. Aircraft id.
    {
        uint32_t id = 0;
        auto [end, ec] = std::from_chars(f[kHexId].data(), f[kHexId].data() + f[kHexId].size(), id);
        (void)end;
        if (ec != std::errc() || f[kHexId].empty() || f[kHexId][0] < '0' || f[kHexId][0] > '9')
            throw FieldError{640, "hexid incorrect" + lf_text(f[kHexId])};
        if (id <= 10000) return;
        record.hexid = id;
    }

    // 11, 12. Ground speed, altitude and the ground/air decision.
    wp.groundSpeed = lf_numberOr(f[kGroundSpeed], 747, fmt::format("gs:{}", f[kGroundSpeed]));
    double altitude = lf_numberOr(f[kAltitude], 641, fmt::format("altitude {} incorrect, from: {}", f[kAltitude], text));
    const double gs = wp.groundSpeed;
    if (altitude <= 0) {
        altitude = 0;
    } else if (altitude < 14000) {
        const double d = altitude - parkElevationNow().value_or(-1000.0);
        if (d <= 0 || (d <= 45 && gs <= 120) || (d <= 90 && gs <= 80) || (d <= 120 && gs <= 43)) altitude = 0;
    }
    if (altitude > 0 && gs <= 35) altitude = 0;
    wp.altitude = altitude;
    wp.airborne = altitude != 0;

    // 13. Airborne high above the park airport while the range is 10 nm.
    if (wp.airborne && g_autoRange10Nm.load() && g_staticParkingActive.load() &&
        altitude - gf_parkAirportFilter().elevation > 3000)
        return;

    // 14, 15. Callsign and identity.
    std::string_view callsign = lf_nullIsEmpty(f[kCallsign]);
    if (callsign.starts_with("TOW ")) return;
    if (callsign.find('@') != std::string_view::npos) callsign = {};
    if (callsign == "ERARMTR0") return;
    if (reg.empty() && callsign.empty()) return;

    // 16. Ground traffic only near the park airport.
    if (!wp.airborne) {
        const ParkAirportFilter park = gf_parkAirportFilter();
        if (park.code.empty()) return;
        if (gf_distanceNm(LatLon{park.lat, park.lon}, point) > 5.0) return;
    }

    // 17. Track.
    wp.track = f[kTrack].empty() ? 0.0 : lf_numberOr(f[kTrack], 648, "track incorrect " + lf_text(f[kTrack]));
    if (wp.track == 0 && wp.trueHeading) wp.track = *wp.trueHeading * 180 / kPi;

    // 18, 19. Vertical speed and route.
    wp.verticalSpeed = lf_numberOr(f[kVerticalSpeed], 748, fmt::format("vs:{}", f[kVerticalSpeed]));
    record.route.departure = lf_text(lf_nullIsEmpty(f[kDeparture]));
    record.route.destination = lf_text(lf_nullIsEmpty(f[kDestination]));

    // 20. Roll, airborne only; the feed's sign is inverted.
    if (wp.airborne) {
        double roll = lf_numberOr(f[kRoll], 750, fmt::format("roll:{}", f[kRoll]));
        if (roll != -1 && roll != 0) wp.roll = -roll * kPi / 180;
    }

    // 21. True airspeed.
    wp.trueAirspeed = lf_numberOr(f[kTrueAirspeed], 691, "TAS incorrect" + lf_text(f[kTrueAirspeed]));
    if (wp.trueAirspeed == -1) wp.trueAirspeed = lf_defaultTas(altitude);

    record.type = lf_text(type);
    record.callsign = lf_text(callsign);
    record.reg = lf_text(reg);
    wp.stop = false;

    // 22. Queue.
    std::lock_guard<std::mutex> lock(g_trafficQueueMutex);
    if (!g_acceptTraffic) return;
    wp.dueTick = g_tickCounter.load() + 3000;
    g_trafficQueue.push_back(std::move(record));
}
