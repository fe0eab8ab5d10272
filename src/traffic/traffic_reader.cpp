#include "traffic/traffic_reader.h"

#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "status/reader_status.h"
#include "records/traffic_filter.h"
#include "traffic/traffic_queue.h"

namespace {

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

// Notes the refusal of a field and builds its text; false, for the parser to
// return. Kept out of the parser's way: it runs only for bad input.
template <typename... Args>
[[gnu::cold, gnu::noinline]] bool lf_refuse(FieldRefusal& refusal, int code, fmt::format_string<Args...> format,
                                            Args&&... args) {
    refusal.code = code;
    refusal.message = fmt::format(format, std::forward<Args>(args)...);
    return false;
}

// Reads a number field (see lf_number) into `value`; a field that is no
// number is refused with `code` and the text prefix + field.
bool lf_readNumber(FieldRefusal& refusal, std::string_view field, int code, std::string_view prefix, double& value) {
    if (const std::optional<double> v = lf_number(field)) [[likely]] {
        value = *v;
        return true;
    }
    return lf_refuse(refusal, code, "{}{}", prefix, field);
}

// The message type of an ADS-B line, bare ("adsb_icao") or after a one-letter
// provider and an underscore ("F_adsb_icao").
bool lf_isAdsbIcao(std::string_view type) {
    constexpr std::string_view kAdsb = "adsb_icao";
    if (type == kAdsb) return true;
    return type.size() == kAdsb.size() + 2 && type[1] == '_' && type.substr(2) == kAdsb &&
           ((type[0] >= 'A' && type[0] <= 'Z') || (type[0] >= 'a' && type[0] <= 'z'));
}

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

// Whether b lies within `limit` nautical miles of a (cosLatA: the cosine of
// a's latitude). The distance is at least the difference of latitude and at
// most that plus the way along a's parallel; only a point between the two
// bounds, or within a hair of the limit, needs the exact great-circle distance.
bool lf_withinNm(const LatLon& a, double cosLatA, const LatLon& b, double limit) {
    constexpr double kMargin = 0.01;
    constexpr double kNmPerDegree = kDegToRad * kEarthRadiusNm;
    const double alongMeridian = std::fabs(a.lat - b.lat) * kNmPerDegree;
    if (alongMeridian > limit + kMargin) return false;
    if (alongMeridian + std::fabs(a.lon - b.lon) * kNmPerDegree * cosLatA < limit - kMargin) return true;
    return gf_distanceNm(a, b) <= limit;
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
    filterVersion.fetch_add(1);
}

LatLon TrafficReader::referencePositionNow() const {
    std::lock_guard<std::mutex> lock(filterMutex);
    return referencePosition;
}

void TrafficReader::setParkElevation(std::optional<double> elevationFt) {
    std::lock_guard<std::mutex> lock(filterMutex);
    parkElevation = elevationFt;
    filterVersion.fetch_add(1);
}

std::optional<double> TrafficReader::parkElevationNow() const {
    std::lock_guard<std::mutex> lock(filterMutex);
    return parkElevation;
}

// Under g_trafficQueueMutex.
void TrafficReader::lf_noteHeard(std::string_view callsign) {
    if (heardCallsigns.size() < kMaxHeardCallsigns) {
        heardCallsigns.emplace(callsign);
        heardFullLogged = false;
        return;
    }
    if (heardCallsigns.count(std::string(callsign)) || heardFullLogged) return;
    heardFullLogged = true;
    gf_log(fmt::format("Heard callsigns: {} kept, no more are taken", kMaxHeardCallsigns));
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

void TrafficReader::lf_refreshFilters() {
    if (filterVersion.load() != filters.version) {
        std::lock_guard<std::mutex> lock(filterMutex);
        filters.version = filterVersion.load();
        filters.reference = referencePosition;
        filters.parkElevation = parkElevation;
        filters.cosReferenceLat = std::cos(referencePosition.lat * kDegToRad);
    }
    if (gf_parkAirportFilterChanged(filters.parkVersion, filters.park))
        filters.cosParkLat = std::cos(filters.park.lat * kDegToRad);
}

void TrafficReader::processLine() {
    // At most one lock of the queue mutex per line: the heard callsign and the
    // record go in together, the record built in its queue slot.
    ParsedLine line;
    bool queue = false;
    heardCallsign = {};
    refusal.code = 0;
    try {
        lf_refreshFilters();
        queue = lf_parseLine(line);
        if (refusal.code != 0) {
            const vtl::SysErrorException error(refusal.code, refusal.message);
            logBadInputOnce(std::to_string(refusal.code), fmt::format("exception in processLine: {}", error.what()));
        }
    } catch (const std::exception& e) {
        logBadInputOnce("exception", fmt::format("exception in processLine: {}", e.what()));
    } catch (...) {
    }
    if (!queue && heardCallsign.empty()) return;
    bool dropping = false;
    try {
        std::lock_guard<std::mutex> lock(g_trafficQueueMutex);
        if (!heardCallsign.empty()) lf_noteHeard(heardCallsign);
        if (!queue || !g_acceptTraffic) return;
        dropping = gf_makeRoomInTrafficQueue(line.hexid);
        g_trafficQueue.emplace_back([&](TrafficRecord& record) {
            record.waypoint = line.waypoint;
            record.waypoint.dueTick = g_tickCounter.load() + 3000;
            record.timestamp = line.timestamp;
            record.hexid = line.hexid;
            record.type.assign(line.type);
            record.callsign.assign(line.callsign);
            record.reg.assign(line.reg);
            record.route.departure.assign(line.departure);
            record.route.destination.assign(line.destination);
        });
    } catch (const std::exception& e) {
        logBadInputOnce("exception", fmt::format("exception in processLine: {}", e.what()));
    }
    if (dropping)
        gf_log(fmt::format("Traffic comes faster than it is taken: {} records wait, older reports are dropped",
                           kTrafficQueueLimit));
}

bool TrafficReader::lf_parseLine(ParsedLine& line) {
    if (fields.size() < kFieldCount) {
        logBadInputOnce("short", fmt::format("traffic line with {} fields dropped: {}", fields.size(), text));
        return false;
    }
    const auto& f = fields;
    using enum rtfeed::TrafficField;  // the field positions by name
    Waypoint& wp = line.waypoint;

    // 1. Time stamp, before any other test.
    if (!lf_readNumber(refusal, f[kTimestamp], 741, "timestamp:", line.timestamp)) return false;
    lastTimestamp.store(line.timestamp);

    // 2. Registration.
    std::string_view reg = f[kRegistration];
    if (reg == "null" || reg.size() > 12) reg = {};
    if (reg.empty() && f[kSource] == "F") return false;

    // 3, 4. Position.
    if (!lf_readNumber(refusal, f[kLatitude], 742, "lat:", wp.lat) ||
        !lf_readNumber(refusal, f[kLongitude], 743, "lon:", wp.lon))
        return false;
    if (wp.lat < -90 || wp.lat > 90 || wp.lon < -180 || wp.lon > 180 ||
        (wp.lat >= 0 && wp.lat <= 0.0009 && wp.lon >= 0 && wp.lon <= 0.05))
        return lf_refuse(refusal, 744, "lalo:{:.6f},{:.6f}", wp.lat, wp.lon);

    // 5. Range.
    const LatLon point{wp.lat, wp.lon};
    if (!lf_withinNm(filters.reference, filters.cosReferenceLat, point, g_rangeNm.load())) return false;

    // 6. Heard callsigns, also of lines dropped later.
    // (A text far longer than any callsign is not kept: the set must not grow
    // without bound from a damaged feed.)
    if (collectHeard.load() && f[kCallsign] != "null" && !f[kCallsign].empty() && f[kCallsign].size() <= 32 &&
        f[kCallsign].find('@') == std::string_view::npos)
        heardCallsign = f[kCallsign];

    // 7, 8. Type and category filter.
    std::string_view type = f[kType];
    if (type == "null" || type == "0" || type == "ZZZZ") type = {};
    if (lf_excludedEmitter(f[kEmitterCategory]) || type.empty() || type.size() > 4 || lf_excludedType(type)) return false;

    // 9. True heading from ADS-B.
    if (lf_isAdsbIcao(f[kMessageType])) {
        double heading = 0.0;
        if (!lf_readNumber(refusal, f[kTrueHeading], 745, "true heading:", heading)) return false;
        if (heading > 360) return lf_refuse(refusal, 746, "true heading:{:.2F}", heading);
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
            return lf_refuse(refusal, 640, "hexid incorrect{}", f[kHexId]);
        if (id <= 10000) return false;
        line.hexid = id;
    }

    // 11, 12. Ground speed, altitude and the ground/air decision.
    if (!lf_readNumber(refusal, f[kGroundSpeed], 747, "gs:", wp.groundSpeed)) return false;
    std::optional<double> reported = lf_number(f[kAltitude]);
    if (!reported) return lf_refuse(refusal, 641, "altitude {} incorrect, from: {}", f[kAltitude], text);
    double altitude = *reported;
    const double gs = wp.groundSpeed;
    if (altitude <= 0) {
        altitude = 0;
    } else if (altitude < 14000) {
        const double d = altitude - filters.parkElevation.value_or(-1000.0);
        if (d <= 0 || (d <= 45 && gs <= 120) || (d <= 90 && gs <= 80) || (d <= 120 && gs <= 43)) altitude = 0;
    }
    if (altitude > 0 && gs <= 35) altitude = 0;
    wp.altitude = altitude;
    wp.airborne = altitude != 0;

    // 13. Airborne high above the park airport while the range is 10 nm.
    if (wp.airborne && g_autoRange10Nm.load() && g_staticParkingActive.load() &&
        altitude - filters.park.elevation > 3000)
        return false;

    // 14, 15. Callsign and identity.
    std::string_view callsign = lf_nullIsEmpty(f[kCallsign]);
    if (callsign.starts_with("TOW ")) return false;
    if (callsign.find('@') != std::string_view::npos) callsign = {};
    if (callsign == "ERARMTR0") return false;
    if (reg.empty() && callsign.empty()) return false;

    // 16. Ground traffic only near the park airport.
    if (!wp.airborne) {
        const ParkAirportFilter& park = filters.park;
        if (park.code.empty()) return false;
        if (!lf_withinNm(LatLon{park.lat, park.lon}, filters.cosParkLat, point, kParkAirportGroundNm)) return false;
    }

    // 17. Track.
    if (!f[kTrack].empty() && !lf_readNumber(refusal, f[kTrack], 648, "track incorrect ", wp.track)) return false;
    if (wp.track == 0 && wp.trueHeading) wp.track = *wp.trueHeading * 180 / kPi;

    // 18, 19. Vertical speed and route.
    if (!lf_readNumber(refusal, f[kVerticalSpeed], 748, "vs:", wp.verticalSpeed)) return false;
    line.departure = lf_nullIsEmpty(f[kDeparture]);
    line.destination = lf_nullIsEmpty(f[kDestination]);

    // 20. Roll, airborne only; the feed's sign is inverted.
    if (wp.airborne) {
        double roll = 0.0;
        if (!lf_readNumber(refusal, f[kRoll], 750, "roll:", roll)) return false;
        if (roll != -1 && roll != 0) wp.roll = -roll * kPi / 180;
    }

    // 21. True airspeed.
    if (!lf_readNumber(refusal, f[kTrueAirspeed], 691, "TAS incorrect", wp.trueAirspeed)) return false;
    // Without a reported airspeed an aircraft on the ground moves at its
    // ground speed, one in the air at the usual speed for its height.
    if (wp.trueAirspeed == -1) wp.trueAirspeed = wp.airborne ? lf_defaultTas(altitude) : wp.groundSpeed;

    line.type = type;
    line.callsign = callsign;
    line.reg = reg;
    wp.stop = false;

    // 22. Queued by processLine.
    return true;
}
