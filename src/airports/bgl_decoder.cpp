// The BGL airport decoder: pre-test, scan task, walk and record readers (see
// bgl_decoder.h).
#include "airports/bgl_decoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "airports/scan_airport_files.h"
#include "airports/scan_report.h"
#include "airports/world_airports.h"
#include "foundation/log.h"
#include "foundation/strings.h"
#include "foundation/workers.h"

namespace fs = std::filesystem;

namespace {

// File header and section table.
constexpr std::size_t kHeaderBytes = 0x38;
constexpr std::uint32_t kHeaderSize = 0x38;
constexpr std::size_t kHeaderSizeAt = 0x04;
constexpr std::size_t kSectionCountAt = 0x14;
constexpr std::size_t kSectionEntryBytes = 20;
constexpr std::uint32_t kAirportSection = 3;
constexpr std::size_t kSubsectionEntryBytes = 16;
constexpr std::size_t kMinFileWords = 15;

// Records.
constexpr std::uint16_t kAirportRecord = 0x3C;
constexpr std::uint16_t kAirportRecordExtended = 0xAB;
constexpr std::uint16_t kNameSubrecord = 0x19;
constexpr std::uint16_t kHelipadSubrecord = 0x26;
constexpr std::uint16_t kParkingList = 0x3D;
constexpr std::uint16_t kParkingListExtended = 0xAD;
constexpr std::size_t kAltitudeAt = 0x14;     // int32 [mm]
constexpr std::size_t kIdentifierAt = 0x28;   // packed ICAO
constexpr std::size_t kMaxNameBytes = 45;
constexpr double kFeetPerMetre = 3.2808399;
constexpr double kMetresPerNm = 1852.0;
constexpr double kTwoPi = 6.283185307179586;

// Raw coordinate factors [deg per unit].
constexpr double kLatPerRaw = 3.3527612686157227e-7;  // 180 / 2^29
constexpr double kLonPerRaw = 4.470348358154297e-7;   // 360 / (3 * 2^28)

std::uint32_t u32le(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Record header: uint16 id, then the size in bytes (taken as signed); the step
// to the next record in words, truncating toward zero.
struct RecordHeader {
    std::uint16_t id;
    std::int32_t size;
    std::int64_t step() const { return size / 4; }
};

RecordHeader readHeader(const BglSpan& span, std::size_t wordOffset)
{
    return RecordHeader{span.u16(wordOffset * 4), span.i32(wordOffset * 4 + 2)};
}

double headingRadians(float degrees)
{
    return degrees == 0.0f ? kTwoPi : static_cast<double>(degrees) * kDegToRad;
}

bool tooLarge(std::uintmax_t bytes, const fs::path& path)
{
    if (bytes < kMaxBglBytes) return false;
    gf_addScanReportLine(fmt::format("===> {} is 2 GiB or larger, skipped", path.string()));
    return true;
}

} // namespace

// ---- pre-test ----

bool lf_hasAirportSection(const fs::path& path)
{
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size < kHeaderBytes || tooLarge(size, path)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::array<unsigned char, kHeaderBytes> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return false;
    const std::uint64_t n = u32le(header.data() + kSectionCountAt);
    if (n == 0 || kHeaderBytes + kSectionEntryBytes * n >= size) return false;
    std::array<unsigned char, kSectionEntryBytes> entry{};
    for (std::uint64_t i = 0; i < n; ++i) {
        if (!in.read(reinterpret_cast<char*>(entry.data()), entry.size())) return false;
        if (u32le(entry.data()) == kAirportSection) return true;
    }
    return false;
}

// ---- scan task ----

void lf_toParkingPositions(const fs::path& path)
{
    lf_toParkingPositions(path, [&](AirportFile& airport) { gf_handOverScannedAirport(airport, path); });
}

void lf_toParkingPositions(const fs::path& path, const AirportHandOver& handOver)
{
    struct WorkerDone {
        ~WorkerDone() { gf_workerDone(); }
    } done;
    try {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(path, ec);
        if (ec || tooLarge(size, path)) return;
        std::ifstream in(path, std::ios::binary);
        if (!in) return;
        std::string bytes(static_cast<std::size_t>(size), '\0');
        if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
            throw std::runtime_error(fmt::format("read of {} bytes failed", size));
        }
        const BglWords words(bytes);
        bytes.clear();
        bytes.shrink_to_fit();
        lf_decodeBglAirports(words, path, handOver);
    } catch (const std::exception& e) {
        gf_logError(fmt::format("Exception in lf_toParkingPositions: {}", path.string()));
        gf_logIndented(e.what());
        throw;
    }
}

// ---- walk ----

int lf_decodeBglAirports(const BglWords& words, const fs::path& path, const AirportHandOver& handOver)
{
    const BglSpan file(words);
    if (words.size() < kMinFileWords || file.u32(kHeaderSizeAt) != kHeaderSize) return 0;
    std::uint64_t sections = file.u32(kSectionCountAt);
    const std::uint64_t room = (words.byteSize() - kHeaderBytes) / kSectionEntryBytes;
    if (sections > room) {
        gf_addScanReportLine(fmt::format("===> {}: the section table lists {} sections, the file holds at most {}",
                                         path.string(), sections, room));
        sections = room;
    }
    int handed = 0;
    for (std::uint64_t i = 0; i < sections; ++i) {
        const std::size_t at = kHeaderBytes + kSectionEntryBytes * i;
        const std::uint32_t flags = file.u32(at + 0x04);
        const std::uint32_t entryBytes = ((flags & 0x10000) | 0x40000) >> 14;
        if (file.u32(at) != kAirportSection || entryBytes != kSubsectionEntryBytes) continue;
        const std::uint32_t subsections = file.u32(at + 0x08);
        const BglSpan table = file.sub(file.u32(at + 0x0C) / 4, std::size_t{subsections} * 4);
        for (std::uint32_t j = 0; j < subsections; ++j) {
            const std::size_t entry = kSubsectionEntryBytes * j;
            const BglSpan records = file.sub(table.u32(entry + 0x08) / 4, table.u32(entry + 0x0C) / 4);
            std::size_t pos = 0;
            while (records.first() + pos < records.readableEnd()) {
                const RecordHeader h = readHeader(records, pos);
                if (h.step() <= 0) break;
                const auto step = static_cast<std::size_t>(h.step());
                if (h.id == kAirportRecord || h.id == kAirportRecordExtended) {
                    const BglSpan record = records.sub(pos, step);
                    bool ok = false;
                    const std::string code = lf_decodeIdentifierOrRegionCode(record.u32(kIdentifierAt), ok);
                    if (ok) {
                        lf_decodeAirport(record, h.id == kAirportRecordExtended, code, path, handOver);
                        ++handed;
                    }
                }
                pos += step;
            }
        }
    }
    return handed;
}

// ---- record readers ----

std::string lf_decodeIdentifierOrRegionCode(std::uint32_t packed, bool& ok)
{
    std::uint32_t v = packed >> 5;
    std::string digits;
    if (v >= 38) {
        while (v > 0) {
            digits.push_back(static_cast<char>(v % 38));
            v /= 38;
        }
        std::reverse(digits.begin(), digits.end());
    }
    ok = true;
    std::string text;
    for (const char d : digits) {
        if (d == 0) {
            text.push_back(' ');
            ok = false;
        } else if (d >= 2 && d <= 11) {
            text.push_back(static_cast<char>('0' + d - 2));
        } else {
            text.push_back(static_cast<char>(d + 53));
        }
    }
    ok = ok && text.size() == 4;
    return text;
}

void lf_decodeAirport(const BglSpan& record, bool extended, const std::string& code, const fs::path& path,
                      const AirportHandOver& handOver)
{
    AirportFile airport;
    airport.code = code;
    airport.stands.reserve(kReservedStands);
    BglDecodingState state;

    const double feet = static_cast<double>(record.i32(kAltitudeAt)) * kFeetPerMetre / 1000.0;
    const double rounded = std::round(feet);  // halves away from zero
    if (rounded >= kLowestAirportFt && rounded <= kHighestAirportFt) {
        airport.altitude = static_cast<int>(rounded);
    } else if (const std::optional<Airport> known = gf_findAirport(code)) {
        airport.altitude = static_cast<int>(std::lround(known->alt));
    }

    const std::uint16_t listId = extended ? kParkingListExtended : kParkingList;
    std::size_t pos = extended ? 15 : 14;
    while (record.first() + pos < record.declaredEnd()) {
        const RecordHeader h = readHeader(record, pos);
        if (h.step() <= 0) break;
        const auto step = static_cast<std::size_t>(h.step());
        const BglSpan sub = record.sub(pos, step);
        if (h.id == kNameSubrecord) {
            const std::string name = lf_decodeAirportNAME(sub);
            if (airport.airportName.empty()) airport.airportName = name;
            else if (airport.airportName != name) airport.airportName.clear();
        } else if (h.id == kHelipadSubrecord) {
            lf_decodeHelipad(sub, airport, state);
        } else if (h.id == listId) {
            lf_decodeParkingList(sub, airport, state, extended, path);
            if (state.duplicatesFound) lf_renameDuplicateIds(airport);
            break;  // only the first parking list of an airport is read
        }
        pos += step;
    }
    handOver(airport);
}

std::string lf_decodeAirportNAME(const BglSpan& subrecord)
{
    const int low = static_cast<int>(subrecord.u32(2) & 0xFFFF) - 6;
    const auto k = static_cast<std::size_t>(std::clamp(low, 0, static_cast<int>(kMaxNameBytes)));
    if (!subrecord.readable(6, k)) {
        gf_log(fmt::format("! o3: {} of d out of range nrDWORDS: {}", subrecord.first(), subrecord.fileWords()));
        return {};
    }
    std::string name;
    for (std::size_t i = 0; i < k; ++i) name.push_back(static_cast<char>(subrecord.u8(6 + i)));
    while (!name.empty() && name.back() == '\0') name.pop_back();
    return name;
}

LatLon lf_bglPosition(std::uint32_t rawLat, std::uint32_t rawLon)
{
    return LatLon{90.0 - static_cast<double>(rawLat) * kLatPerRaw, static_cast<double>(rawLon) * kLonPerRaw - 180.0};
}

bool lf_validBglPosition(const LatLon& p)
{
    if (p.lat < -90.0 || p.lat > 90.0 || p.lon < -180.0 || p.lon > 180.0) return false;
    return !(p.lat >= 0.0 && p.lat <= 0.0009 && p.lon >= 0.0 && p.lon <= 0.05);
}

void lf_decodeHelipad(const BglSpan& subrecord, AirportFile& airport, BglDecodingState& state)
{
    const LatLon position = lf_bglPosition(subrecord.u32(0x10), subrecord.u32(0x0C));
    const float width = subrecord.f32(0x1C);
    const float heading = subrecord.f32(0x20);
    if (!lf_validBglPosition(position)) {
        gf_addScanReportLine("lat/lon helipad incorrect (skipped): " + gf_latLonText(position));
        return;
    }
    const bool seen = std::any_of(state.helipadPositions.begin(), state.helipadPositions.end(),
                                  [&](const LatLon& p) { return p.lat == position.lat && p.lon == position.lon; });
    if (seen) {
        gf_addScanReportLine("double helipad " + airport.airportName + " (skipped) " + gf_latLonText(position));
        return;
    }
    state.helipadPositions.push_back(position);
    airport.stands.emplace_back(fmt::format("helipad{}", state.helipadNumber++), std::vector<StandOption>{},
                                StandPlace{position.lat, position.lon, headingRadians(heading)},
                                static_cast<double>(width) / 2.0, false, false, true);
}

void lf_decodeParkingList(const BglSpan& subrecord, AirportFile& airport, BglDecodingState& state, bool extended,
                          const fs::path& path)
{
    const std::uint16_t count = subrecord.u16(0x06);
    std::size_t at = 0x08;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint32_t packed = subrecord.u32(at);
        const float radius = subrecord.f32(at + 0x04);
        const float heading = subrecord.f32(at + 0x08);
        const std::uint32_t rawLon = subrecord.u32(at + 0x1C);
        const std::uint32_t rawLat = subrecord.u32(at + 0x20);
        const std::size_t extra = packed >> 24;
        at += 0x24 + 4 * extra + (extended ? 4 : 0);

        if (!(radius > 1.0f && radius < 200.0f)) {
            gf_addScanReportLine(fmt::format("skipped position with radius {:.1F} meters, in {}", radius, path.string()));
            continue;
        }
        std::string id = lf_parkingNamePrefix(static_cast<std::uint8_t>(packed & 0x3F)) +
                         fmt::format("{}", (packed >> 12) & 0xFFF);
        const unsigned type = (packed >> 8) & 0xF;
        if (type == 0 || type >= 12) continue;
        const LatLon position = lf_bglPosition(rawLat, rawLon);
        if (!lf_validBglPosition(position)) {
            gf_addScanReportLine(fmt::format("lat/lon: {}, incorrect (skipped) ", gf_latLonText(position)));
            continue;
        }
        bool duplicate = false;
        if (state.parkingIds.count(id) != 0) {
            state.duplicatesFound = true;
            std::string free;
            for (const char letter : std::string_view("abcdef")) {
                if (state.parkingIds.count(id + letter) == 0) {
                    free = id + letter;
                    break;
                }
            }
            if (free.empty()) {
                gf_addScanReportLine(fmt::format("===> Warning more then 6 the same ids {}, in {}", id, path.string()));
                continue;
            }
            id = free;
            duplicate = true;
        }
        state.parkingIds.insert(id);
        Stand& stand = airport.stands.emplace_back(std::move(id), std::vector<StandOption>{},
                                                   StandPlace{position.lat, position.lon, headingRadians(heading)},
                                                   static_cast<double>(radius), type == 5, type >= 1 && type <= 7,
                                                   false);
        stand.duplicateId = duplicate;
    }
}

std::string lf_parkingNamePrefix(std::uint8_t nameCode)
{
    static const std::array<const char*, 12> kPrefixes = {"",   "r",   "p",  "np", "ep",  "sep",
                                                          "sp", "swp", "wp", "nwp", "g", ""};
    const unsigned code = nameCode & 0x3F;
    if (code < kPrefixes.size()) return kPrefixes[code];
    return std::string(1, static_cast<char>(code + 53));
}

void lf_renameDuplicateIds(AirportFile& airport)
{
    auto& stands = airport.stands;
    for (;;) {
        const auto first = std::find_if(stands.begin(), stands.end(), [](const Stand& s) { return s.duplicateId; });
        if (first == stands.end()) return;
        const std::string base = first->name.substr(0, first->name.size() - 1);
        const auto inGroup = [&](const std::string& name) {
            return name == base ||
                   (name.size() == base.size() + 1 && name.compare(0, base.size(), base) == 0 && name.back() >= 'a' &&
                    name.back() <= 'f');
        };
        struct Member {
            std::string temporary;
            double radiusM;
        };
        std::vector<Member> members;
        for (Stand& s : stands) {
            if (!inGroup(s.name)) continue;
            s.duplicateId = false;
            s.name = fmt::format("vemlo{}", members.size() + 1);
            members.push_back(Member{s.name, s.radius * kMetresPerNm});
        }
        std::stable_sort(members.begin(), members.end(),
                         [](const Member& a, const Member& b) { return a.radiusM > b.radiusM; });
        static constexpr std::string_view kLetters = "abcdef";
        for (std::size_t k = 0; k < members.size(); ++k) {
            const std::string finalName = k == 0 ? base : base + kLetters[std::min(k - 1, kLetters.size() - 1)];
            for (Stand& s : stands) {
                if (s.name == members[k].temporary) s.name = finalName;
            }
        }
    }
}
