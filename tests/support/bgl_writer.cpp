// BGL files from plain tables (see bgl_writer.h).
#include "support/bgl_writer.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace bglw {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The value goes low byte first into bytes that must already exist: the put helpers overwrite in
// place and never grow the buffer, so the caller sizes it first.
void putU16(Bytes& out, std::size_t at, std::uint16_t v)
{
    out[at] = static_cast<std::uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void putU32(Bytes& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

// The bits are copied through an integer, so a float gets the same low-byte-first order as putU32.
void putF32(Bytes& out, std::size_t at, float v)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    putU32(out, at, bits);
}

// Rounds up to a multiple of four by adding 3 and clearing the two low bits: 11 gives 14, then 12,
// while 12 stays 12.
std::size_t padded(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// The size field counts the 6-byte header and the zero padding, so a 5-byte body is stated as 12.
// An override changes only this field; the bytes that follow stay complete.
Bytes subrecordBytes(const Subrecord& sub)
{
    Bytes out(padded(6 + sub.body.size()), 0);
    putU16(out, 0, sub.id);
    putU32(out, 2, sub.sizeOverride.value_or(static_cast<std::uint32_t>(out.size())));
    std::copy(sub.body.begin(), sub.body.end(), out.begin() + 6);
    return out;
}

// The fixed part is filled first and the subrecords are appended behind it. The size at offset 2
// comes last because it covers the whole record.
Bytes airportBytes(const Airport& a)
{
    const std::size_t fixed = a.extended ? 0x3C : 0x38;
    Bytes out(fixed, 0);
    putU16(out, 0, a.extended ? 0xAB : 0x3C);
    const double mm = a.altitudeFt / 3.2808399 * 1000.0;
    // The detour through a signed integer keeps an elevation below sea level as two's complement.
    // 1400 ft is stored as 426720 mm.
    putU32(out, 0x14, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(mm))));
    // The argument of value_or is evaluated in any case, so icao must be a valid code even when
    // packedId replaces it.
    putU32(out, 0x28, a.packedId.value_or(packIdentifier(a.icao)));
    for (const Subrecord& sub : a.subrecords) append(out, subrecordBytes(sub));
    putU32(out, 2, a.sizeOverride.value_or(static_cast<std::uint32_t>(out.size())));
    return out;
}

// An airport takes precedence: the other fields of the record, its sizeOverride included, are then
// ignored and the airport's own override counts.
Bytes recordBytes(const Record& r)
{
    if (r.airport) return airportBytes(*r.airport);
    Bytes out(padded(6 + r.otherBodyBytes), 0);
    putU16(out, 0, r.otherId);
    putU32(out, 2, r.sizeOverride.value_or(static_cast<std::uint32_t>(out.size())));
    return out;
}

} // namespace

// Reads the code as a base-38 number: space is 0, digits are 2 to 11, letters 12 to 37. "LSZH" has
// the digits 23, 30, 37, 19, which make 1306801, and the shift gives 41817632. Five characters
// always fit into 32 bits. Lower-case letters throw.
std::uint32_t packIdentifier(const std::string& code)
{
    std::uint32_t v = 0;
    for (const char c : code) {
        std::uint32_t d = 0;
        if (c >= '0' && c <= '9') d = static_cast<std::uint32_t>(c - '0') + 2;
        else if (c >= 'A' && c <= 'Z') d = static_cast<std::uint32_t>(c - 'A') + 12;
        else if (c != ' ') throw std::invalid_argument("identifier character");
        v = v * 38 + d;
    }
    return v << 5;
}

// Counts down from the north pole: 90 gives 0, the equator 268435456 and -90 gives 536870912.
std::uint32_t rawLatitude(double lat) { return static_cast<std::uint32_t>(std::llround((90.0 - lat) * 536870912.0 / 180.0)); }

// Counts eastwards from -180, which gives 0; longitude 0 gives 402653184.
std::uint32_t rawLongitude(double lon)
{
    return static_cast<std::uint32_t>(std::llround((lon + 180.0) * 3.0 * 268435456.0 / 360.0));
}

Subrecord nameSubrecord(const std::string& name)
{
    Subrecord s;
    s.id = 0x19;
    s.body.assign(name.begin(), name.end());
    return s;
}

// The offsets are those of the whole subrecord with its header. The first 6 bytes are cut off at
// the end because subrecordBytes writes the header itself.
Subrecord helipadSubrecord(const Helipad& pad)
{
    Subrecord s;
    s.id = 0x26;
    Bytes full(0x24, 0);
    putU32(full, 0x0C, rawLongitude(pad.lon));
    putU32(full, 0x10, rawLatitude(pad.lat));
    putF32(full, 0x1C, pad.widthM);
    putF32(full, 0x20, pad.headingDeg);
    s.body.assign(full.begin() + 6, full.end());
    return s;
}

Subrecord parkingSubrecord(const std::vector<ParkingItem>& items, bool extended)
{
    Subrecord s;
    s.id = extended ? 0xAD : 0x3D;
    Bytes full(8, 0);
    // The item count follows directly after the 6 header bytes, which are only a placeholder here
    // and are dropped below.
    putU16(full, 6, static_cast<std::uint16_t>(items.size()));
    for (const ParkingItem& it : items) {
        // An item takes 36 bytes plus 4 per extra word, and 4 more in an extended list: two extra
        // words there make 48.
        Bytes item(0x24 + 4 * static_cast<std::size_t>(it.extraWords) + (extended ? 4 : 0), 0);
        // The masks keep a large value from spilling into its neighbour. The default item (10, 8,
        // 1, 0) packs to 0x180A.
        const std::uint32_t packed = (static_cast<std::uint32_t>(it.nameCode) & 0x3F) |
                                     ((static_cast<std::uint32_t>(it.type) & 0xF) << 8) |
                                     ((static_cast<std::uint32_t>(it.number) & 0xFFF) << 12) |
                                     ((static_cast<std::uint32_t>(it.extraWords) & 0xFF) << 24);
        putU32(item, 0, packed);
        putF32(item, 4, it.radiusM);
        putF32(item, 8, it.headingDeg);
        putU32(item, 0x1C, rawLongitude(it.lon));
        putU32(item, 0x20, rawLatitude(it.lat));
        append(full, item);
    }
    s.body.assign(full.begin() + 6, full.end());
    return s;
}

Subrecord rawSubrecord(std::uint16_t id, std::size_t bodyBytes)
{
    Subrecord s;
    s.id = id;
    s.body.assign(bodyBytes, 0);
    return s;
}

Subsection subsectionOf(std::vector<Record> records)
{
    Subsection s;
    s.records = std::move(records);
    return s;
}

// The index must be lower than that of the entry itself, since build looks it up among the
// subsections already written.
Subsection recordsOf(std::size_t j)
{
    Subsection s;
    s.recordsOf = j;
    return s;
}

File airportsFile(const std::vector<Airport>& airports)
{
    Subsection sub;
    // With an airport set, the zero id and body size are never used.
    for (const Airport& a : airports) sub.records.push_back(Record{a, 0, 0, {}});
    Section section;
    section.subsections.push_back(sub);
    File f;
    f.sections.push_back(section);
    return f;
}

// Appends everything in file order and fills in counts, offsets and sizes as they become known, so
// a block's offset is simply the length of the output before it is appended.
std::string build(const File& file)
{
    const std::size_t nSections = file.sections.size();
    Bytes out(0x38 + 20 * nSections, 0);
    putU32(out, 0x00, 0x19920201);
    putU32(out, 0x04, file.headerSizeOverride.value_or(0x38));
    putU32(out, 0x14, file.sectionCountOverride.value_or(static_cast<std::uint32_t>(nSections)));
    std::vector<std::size_t> tables(nSections, 0);
    for (std::size_t i = 0; i < nSections; ++i) {
        const Section& sec = file.sections[i];
        const std::size_t at = 0x38 + 20 * i;
        const std::size_t entry = sec.wideEntries ? 20 : 16;
        putU32(out, at + 0x00, sec.type);
        putU32(out, at + 0x04, sec.wideEntries ? 0x10000u : 0u);
        putU32(out, at + 0x08, sec.subsectionCountOverride.value_or(static_cast<std::uint32_t>(sec.subsections.size())));
        // The byte size follows the real number of subsections even when the count is overridden:
        // three entries give 48 bytes, or 60 when wide.
        putU32(out, at + 0x10, static_cast<std::uint32_t>(entry * sec.subsections.size()));
        // Needs an earlier section that wrote a table of its own, because only such a section has
        // its offset in tables.
        if (sec.tableOf) {
            putU32(out, at + 0x0C, static_cast<std::uint32_t>(tables.at(*sec.tableOf)));
            continue;
        }
        const std::size_t table = out.size();
        tables[i] = table;
        putU32(out, at + 0x0C, static_cast<std::uint32_t>(table));
        // The whole table is reserved before any records, and its entries are addressed by index
        // because later appends may move the buffer.
        out.resize(table + entry * sec.subsections.size(), 0);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> written;  // offset, size per subsection
        for (std::size_t j = 0; j < sec.subsections.size(); ++j) {
            const Subsection& ss = sec.subsections[j];
            const std::size_t e = table + entry * j;
            putU32(out, e + 0x04, static_cast<std::uint32_t>(ss.records.size()));
            if (ss.recordsOf) {
                // Aliases are recorded too, so the positions in written match the subsections. It
                // holds the true offset and size, never an override; an index not yet written
                // throws.
                const auto [offset, size] = written.at(*ss.recordsOf);
                written.emplace_back(offset, size);
                putU32(out, e + 0x08, ss.offsetOverride.value_or(offset));
                putU32(out, e + 0x0C, ss.sizeOverride.value_or(size));
                continue;
            }
            Bytes data;
            for (const Record& r : ss.records) append(data, recordBytes(r));
            written.emplace_back(static_cast<std::uint32_t>(out.size()), static_cast<std::uint32_t>(data.size()));
            putU32(out, e + 0x08, ss.offsetOverride.value_or(static_cast<std::uint32_t>(out.size())));
            putU32(out, e + 0x0C, ss.sizeOverride.value_or(static_cast<std::uint32_t>(data.size())));
            append(out, data);
        }
    }
    out.resize(out.size() + file.trailingBytes, 0);
    // Cutting comes after the trailing bytes, and a limit beyond the end leaves the file as it is.
    if (file.truncateTo && *file.truncateTo < out.size()) out.resize(*file.truncateTo);
    return {out.begin(), out.end()};
}

void write(const std::filesystem::path& path, const File& file)
{
    // Missing folders are created; a bare file name has no parent to create.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    const std::string bytes = build(file);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path.string());
}

} // namespace bglw
