#pragma once
// Builds BGL scenery files from plain tables, for the decoder's and the scan's
// tests, the fuzz seeds, the benchmark and the demo's add-on scenery.
//
// Layout written: the 56-byte header, the section table (20 bytes per section),
// then per section its subsection table (16 bytes per entry) and the records of
// each subsection. Every record and subrecord is padded to a multiple of four
// bytes. Fields the decoder does not read are written as zero.
//
// Fault switches (the optional overrides) put exactly one wrong value into an
// otherwise well-formed file: a header size, a section or subsection count, a
// record or subsection size, a cut-off end.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bglw {

// Packed identifier of a code of '0'-'9', 'A'-'Z' and ' ' (shifted left by 5).
std::uint32_t packIdentifier(const std::string& code);
// Raw coordinates as the format stores them.
std::uint32_t rawLatitude(double lat);
std::uint32_t rawLongitude(double lon);

struct ParkingItem {
    int nameCode = 10;  // 10 = gate "g"
    int type = 8;       // 8 = gate medium
    int number = 1;
    float radiusM = 20.0f;
    float headingDeg = 90.0f;
    double lat = 47.0;
    double lon = 8.0;
    int extraWords = 0;  // the n words after the fixed part
};

struct Helipad {
    double lat = 47.0;
    double lon = 8.0;
    float widthM = 20.0f;
    float headingDeg = 90.0f;
};

// One subrecord as bytes: id, size, body. Built by the helpers below.
struct Subrecord {
    std::uint16_t id = 0;
    std::vector<std::uint8_t> body;           // after the 6-byte header
    std::optional<std::uint32_t> sizeOverride;  // the size field as written
};

Subrecord nameSubrecord(const std::string& name);
Subrecord helipadSubrecord(const Helipad& pad);
// 0x3D list, or 0xAD (one more word per item) when extended.
Subrecord parkingSubrecord(const std::vector<ParkingItem>& items, bool extended);
Subrecord rawSubrecord(std::uint16_t id, std::size_t bodyBytes);

struct Airport {
    std::string icao = "LSZH";
    std::optional<std::uint32_t> packedId;  // written instead of icao when set
    bool extended = false;                  // 0xAB record instead of 0x3C
    double altitudeFt = 1400.0;
    std::vector<Subrecord> subrecords;      // in this order
    std::optional<std::uint32_t> sizeOverride;
};

// One record of a subsection: an airport, or another record of the given id
// and body size.
struct Record {
    std::optional<Airport> airport;
    std::uint16_t otherId = 0x22;
    std::size_t otherBodyBytes = 16;
    std::optional<std::uint32_t> sizeOverride;  // for other records
};

struct Subsection {
    std::vector<Record> records;
    std::optional<std::uint32_t> sizeOverride;
    std::optional<std::uint32_t> offsetOverride;  // the records offset as written
    // The entry names the records of this earlier subsection of the section
    // (its own records are not written).
    std::optional<std::size_t> recordsOf;
};

Subsection subsectionOf(std::vector<Record> records);
// A subsection entry naming the records of subsection `j` of its section.
Subsection recordsOf(std::size_t j);

struct Section {
    std::uint32_t type = 3;  // 3 = airports
    // The section names the subsection table of this earlier section (its own
    // subsections are not written).
    std::optional<std::size_t> tableOf;
    bool wideEntries = false;  // subsection entries of 20 bytes (flag bit 16)
    std::vector<Subsection> subsections;
    std::optional<std::uint32_t> subsectionCountOverride;
};

struct File {
    std::vector<Section> sections;
    std::optional<std::uint32_t> headerSizeOverride;
    std::optional<std::uint32_t> sectionCountOverride;
    std::size_t trailingBytes = 0;            // zero bytes after the last subsection
    std::optional<std::size_t> truncateTo;    // cut the file to this many bytes
};

// A file of one airport section with one subsection holding these airports.
File airportsFile(const std::vector<Airport>& airports);

std::string build(const File& file);
void write(const std::filesystem::path& path, const File& file);

} // namespace bglw
