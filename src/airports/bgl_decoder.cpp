// The BGL airport decoder: pre-test, scan task, walk and record readers (see
// bgl_decoder.h).
#include "airports/bgl_decoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

#include <fmt/format.h>

#include "airports/scan_airport_files.h"
#include "airports/scan_report.h"
#include "airports/world_airports.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/strings.h"
#include "foundation/workers.h"
#include "foundation/xml.h"

namespace fs = std::filesystem;

namespace {

// File header and section table.
constexpr std::size_t kHeaderBytes = 0x38;
// The same 0x38 as a 32-bit value, the width in which the header's own size field is read and
// compared.
constexpr std::uint32_t kHeaderSize = 0x38;
constexpr std::size_t kHeaderSizeAt = 0x04;
constexpr std::size_t kSectionCountAt = 0x14;
constexpr std::size_t kSectionEntryBytes = 20;
constexpr std::uint32_t kAirportSection = 3;
constexpr std::size_t kSubsectionEntryBytes = 16;
// 15 words are more than the 56 header bytes, so the header fields can be read and the byte count
// less the header cannot wrap below zero.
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
constexpr std::size_t kRecordHeaderBytes = 6;    // uint16 id, uint32 size
// 14 words are the 56 fixed bytes of an 0x3C record; the 0xAB record has one word more, 60 bytes.
constexpr std::size_t kFirstSubrecord = 14;      // words into an 0x3C record
constexpr std::size_t kFirstSubrecordExtended = 15;
constexpr std::size_t kNameAt = 0x06;            // the name's first byte
// The heading is the last field read, 4 bytes at 0x20, which makes 0x24.
constexpr std::size_t kHelipadBytes = 0x24;      // through the heading
constexpr std::size_t kParkingListItemsAt = 0x08;
constexpr std::size_t kParkingItemBytes = 0x24;  // the fixed part
constexpr double kFeetPerMetre = 3.2808399;
constexpr double kMetresPerNm = 1852.0;
constexpr double kTwoPi = 6.283185307179586;

// Raw coordinate factors [deg per unit].
constexpr double kLatPerRaw = 3.3527612686157227e-7;  // 180 / 2^29
// Raw longitudes count eastward from -180: 402653184 (1.5 * 2^28) times this factor is 180, which
// becomes longitude 0.
constexpr double kLonPerRaw = 4.470348358154297e-7;   // 360 / (3 * 2^28)

// Record header: uint16 id, then the size in bytes (taken as signed); the step
// to the next record in words, truncating toward zero.
struct RecordHeader {
    std::uint16_t id;
    std::int32_t size;
    // 59 bytes give 14 words. Sizes from -3 to 3 give 0 and lower ones a negative step; the walks
    // must stop on both, or they would stay in place or run backwards.
    std::int64_t step() const { return size / 4; }
};

// Callers test that kRecordHeaderBytes fit at this place first. The size starts at byte 2, so it
// is not aligned to a word.
RecordHeader readHeader(const BglSpan& span, std::size_t wordOffset)
{
    return RecordHeader{span.u16(wordOffset * 4), span.i32(wordOffset * 4 + 2)};
}

// Heading 0 becomes a full turn, 2 pi, so north is never stored as 0; 90 degrees becomes pi / 2.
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
    // The order matters: the size is meaningless after an error, and tooLarge writes a report
    // line, so it comes last and speaks only of files that could be measured.
    if (ec || size < kHeaderBytes || tooLarge(size, path)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::array<unsigned char, kHeaderBytes> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return false;
    // Held in 64 bits, because 20 times a 32-bit count could overflow 32 bits and slip through the
    // size test below.
    const std::uint64_t n = gf_loadLittleEndian<std::uint32_t>(header.data() + kSectionCountAt);
    // The table has to end before the file's last byte: one section needs 56 + 20 = 76 bytes, so a
    // file of 76 bytes is refused and one of 77 passes.
    if (n == 0 || kHeaderBytes + kSectionEntryBytes * n >= size) return false;
    std::array<unsigned char, kSectionEntryBytes> entry{};
    for (std::uint64_t i = 0; i < n; ++i) {
        // The stream stands right behind the header after the first read, so the entries follow
        // one another without a seek. An entry's first four bytes are its section type.
        if (!in.read(reinterpret_cast<char*>(entry.data()), entry.size())) return false;
        if (gf_loadLittleEndian<std::uint32_t>(entry.data()) == kAirportSection) return true;
    }
    return false;
}

// ---- scan task ----

void lf_toParkingPositions(const fs::path& path)
{
    // The lambda holds the path by reference, which is enough because the hand-over is called
    // before this call returns.
    lf_toParkingPositions(path, [&](AirportFile& airport) { gf_handOverScannedAirport(airport, path); });
}

void lf_toParkingPositions(const fs::path& path, const AirportHandOver& handOver)
{
    // Declared ahead of the try block so that its destructor reports the worker as done on each
    // way out: the early returns, the normal end and the rethrow. A second call to gf_workerDone
    // in the body would count the task twice.
    struct WorkerDone {
        ~WorkerDone() { gf_workerDone(); }
    } done;
    try {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(path, ec);
        // The size is tested again here because the task measures the file anew and does not rely
        // on the pre-test.
        if (ec || tooLarge(size, path)) return;
        std::ifstream in(path, std::ios::binary);
        if (!in) return;
        const BglWords words(in, static_cast<std::size_t>(size));
        lf_decodeBglAirports(words, path, handOver);
    } catch (const std::exception& e) {
        gf_logError(fmt::format("Exception in lf_toParkingPositions: {}", path.string()));
        gf_logIndented(e.what());
        // Rethrown so that the caller learns of the failure; airports handed over before the
        // exception stay handed over.
        throw;
    }
}

// ---- walk ----

namespace {

// The parts of one file already read (subsection tables, record areas), as
// word ranges: each part is read once, so the work of a file is bounded by its
// size however its tables point.
class ReadParts {
public:
    // Notes [begin, end) and answers true when it overlaps no part noted
    // before; an empty range is always taken and never noted.
    bool take(std::size_t begin, std::size_t end)
    {
        // Empty ranges leave before the comparison below, so the start value {0, 0} of lastRefused
        // can never match a real range.
        if (begin >= end) return true;
        if (begin == lastRefused.first && end == lastRefused.second) return false;  // the same part again
        // The noted parts never overlap one another, so testing the two neighbours of begin is
        // enough. With [10, 20) noted, [20, 30) is taken, [15, 25) is refused because the part
        // before it ends at 20, and [5, 11) because the next part starts at 10.
        const auto next = parts.lower_bound(begin);
        if ((next != parts.end() && next->first < end) || (next != parts.begin() && std::prev(next)->second > begin)) {
            lastRefused = {begin, end};
            return false;
        }
        parts.emplace(begin, end);
        return true;
    }

private:
    std::map<std::size_t, std::size_t> parts;  // first word -> word past the end
    // Saves the map lookup when a table repeats the same refused range many times in a row.
    std::pair<std::size_t, std::size_t> lastRefused{0, 0};
};

// Parts that cannot be walked are counted and reported once with the first of
// them, so that a crafted table cannot flood the report.
struct Skipped {
    std::uint64_t count = 0;
    std::uint64_t first = 0;
    void add(std::uint64_t index)
    {
        if (count++ == 0) first = index;
    }
};

// The state of one file's walk: walkSection goes through a subsection table and calls walkRecords
// for each record area it may read. It holds the words and the hand-over by reference, so both
// must outlive it.
struct FileWalk {
    const BglWords& words;
    const BglSpan file;
    const std::string name;  // the file's path, for the report
    const AirportHandOver& handOver;
    // Tables and record areas are noted apart, so a table is compared only with tables and an area
    // only with areas.
    ReadParts tables;
    ReadParts areas;
    Skipped tablesPastTheEnd;
    Skipped tablesOverlapping;
    std::size_t walked = 0;  // words of records walked
    int handed = 0;

    void report(const std::string& what) const { gf_addScanReportLine(fmt::format("===> {}: {}", name, what)); }

    // Walks the records of one subsection; false when the walk of the file ends.
    bool walkRecords(const BglSpan& records, std::uint64_t section, std::uint32_t subsection)
    {
        // Counted in words from the start of the subsection, while the report lines give the word
        // in the file, records.first() + pos.
        std::size_t pos = 0;
        while (records.first() + pos < records.readableEnd()) {
            // Asked before each record, so a closing program waits for one airport at most and not
            // for the whole file.
            if (gf_exitPending()) {
                report("decoding stopped, the program is closing");
                return false;
            }
            // A second bound beside the noted parts: the walk of the whole file ends once as many
            // words were walked as the file has.
            if (walked >= words.size()) {
                report(fmt::format("more words walked than the file's {}, decoding stopped", words.size()));
                return false;
            }
            // Must come before readHeader, which reads these six bytes. Answering true gives up
            // this subsection only; the next one is still walked.
            if (!records.fits(pos * 4, kRecordHeaderBytes)) {
                report(fmt::format("the record at word {} does not fit subsection {} of section {}",
                                   records.first() + pos, subsection, section));
                return true;
            }
            const RecordHeader h = readHeader(records, pos);
            if (h.step() <= 0) {
                report(fmt::format("record of size {} at word {}, the rest of subsection {} of section {} is not read",
                                   h.size, records.first() + pos, subsection, section));
                return true;
            }
            const auto step = static_cast<std::size_t>(h.step());
            // This only writes a line: the record is still decoded below, and the loop ends
            // afterwards because pos then lies past the subsection.
            if (step > records.declaredEnd() - (records.first() + pos)) {
                report(fmt::format("record 0x{:X} at word {} of {} bytes runs past subsection {} of section {}", h.id,
                                   records.first() + pos, h.size, subsection, section));
            }
            if (h.id == kAirportRecord || h.id == kAirportRecordExtended) {
                const bool extended = h.id == kAirportRecordExtended;
                const auto fixed = static_cast<std::int32_t>(4 * (extended ? kFirstSubrecordExtended : kFirstSubrecord));
                // The fixed part covers the altitude at 0x14 and the identifier at 0x28, so a
                // shorter record is passed over before either is read.
                if (h.size < fixed) {
                    report(fmt::format("airport record at word {} of {} bytes is shorter than its {} fixed bytes, skipped",
                                       records.first() + pos, h.size, fixed));
                } else {
                    const BglSpan record = records.sub(pos, step);
                    bool ok = false;
                    const std::string code = lf_decodeIdentifierOrRegionCode(record.u32(kIdentifierAt), ok);
                    // Counts only airports really handed over: a code that is not valid keeps the
                    // record from being decoded at all, and lf_decodeAirport answers false for one
                    // it drops.
                    if (ok && lf_decodeAirport(record, extended, code, name, handOver)) ++handed;
                }
            }
            // Only the readable words count: a record claiming 100 words with 30 left adds 30, so
            // an overlong size cannot use up the file's limit.
            walked += std::min(step, records.readableEnd() - (records.first() + pos));
            pos += step;
        }
        return true;
    }

    // Walks the subsections of one airport section; false when the walk of the file ends.
    bool walkSection(std::uint64_t section, std::size_t at)
    {
        const std::uint32_t tableOffset = file.u32(at + 0x0C);
        std::uint64_t subsections = file.u32(at + 0x08);
        // Such a section is only counted; the line about it is written once, after the last
        // section. True lets the walk go on with the next section.
        if (tableOffset >= words.byteSize()) {
            tablesPastTheEnd.add(section);
            return true;
        }
        // Whole 16-byte entries between the table's start and the end of the file: 100 bytes left
        // hold 6. The subtraction cannot wrap, as the offset was tested just before.
        const std::uint64_t room = (words.byteSize() - tableOffset) / kSubsectionEntryBytes;
        // Spans are measured in words, so the byte offset is divided by 4 and each 16-byte entry
        // counts as 4 words. The listed count is cut to the room first, which keeps the span
        // inside the file.
        const BglSpan table = file.sub(tableOffset / 4, static_cast<std::size_t>(std::min(subsections, room)) * 4);
        if (!tables.take(table.first(), table.declaredEnd())) {
            tablesOverlapping.add(section);
            return true;
        }
        // Reported only after the table was taken, so sections pointing to the same table do not
        // repeat this line.
        if (subsections > room) {
            report(fmt::format("section {} lists {} subsections, the file holds at most {}", section, subsections, room));
            subsections = room;
        }
        Skipped pastTheEnd, overlapping;
        bool goOn = true;
        for (std::uint32_t j = 0; goOn && j < subsections; ++j) {
            const std::size_t entry = kSubsectionEntryBytes * j;
            const std::uint32_t offset = table.u32(entry + 0x08);
            if (offset >= words.byteSize()) {
                pastTheEnd.add(j);
                continue;
            }
            const BglSpan records = file.sub(offset / 4, table.u32(entry + 0x0C) / 4);
            // The readable end is noted, not the declared one, so the area covers just the words
            // that walkRecords can visit.
            if (!areas.take(records.first(), records.readableEnd())) {
                overlapping.add(j);
                continue;
            }
            // False ends the loop but not the method: the lines on skipped subsections below are
            // still written.
            goOn = walkRecords(records, section, j);
        }
        if (pastTheEnd.count > 0) {
            report(fmt::format("the records of {} subsection{} of section {} lie past the end (the first: subsection "
                               "{}), skipped",
                               pastTheEnd.count, pastTheEnd.count == 1 ? "" : "s", section, pastTheEnd.first));
        }
        if (overlapping.count > 0) {
            report(fmt::format("the records of {} subsection{} of section {} overlap records already read (the first: "
                               "subsection {}), skipped",
                               overlapping.count, overlapping.count == 1 ? "" : "s", section, overlapping.first));
        }
        return goOn;
    }
};

} // namespace

int lf_decodeBglAirports(const BglWords& words, const fs::path& path, const AirportHandOver& handOver)
{
    // The four empty braces are the two sets of noted parts and the two counters of skipped
    // tables; the span covers the whole file.
    FileWalk walk{words, BglSpan(words), path.string(), handOver, {}, {}, {}, {}, 0, 0};
    if (words.size() < kMinFileWords) {
        walk.report(fmt::format("{} bytes are too few for a BGL file, not decoded", words.byteSize()));
        return 0;
    }
    const std::uint32_t headerSize = walk.file.u32(kHeaderSizeAt);
    if (headerSize != kHeaderSize) {
        walk.report(fmt::format("header size {} is not {}, not decoded", headerSize, kHeaderSize));
        return 0;
    }
    std::uint64_t sections = walk.file.u32(kSectionCountAt);
    // Whole 20-byte entries behind the header: a file of 100 bytes has room for 44 / 20 = 2. A
    // longer listed count is cut to this, so the loop reads no entry past the end.
    const std::uint64_t room = (words.byteSize() - kHeaderBytes) / kSectionEntryBytes;
    if (sections > room) {
        walk.report(fmt::format("the section table lists {} sections, the file holds at most {}", sections, room));
        sections = room;
    }
    for (std::uint64_t i = 0; i < sections; ++i) {
        const std::size_t at = kHeaderBytes + kSectionEntryBytes * i;
        const std::uint32_t flags = walk.file.u32(at + 0x04);
        // Bit 0x10000 of the flags chooses the entry size: without it 0x40000 >> 14 is 16, with it
        // 0x50000 >> 14 is 20. Airport sections with 20-byte entries are passed over, since
        // walkSection reads only the 16-byte layout.
        const std::uint32_t entryBytes = ((flags & 0x10000) | 0x40000) >> 14;
        if (walk.file.u32(at) != kAirportSection || entryBytes != kSubsectionEntryBytes) continue;
        if (!walk.walkSection(i, at)) break;
    }
    if (walk.tablesPastTheEnd.count > 0) {
        walk.report(fmt::format("the subsection tables of {} section{} lie past the end (the first: section {}), skipped",
                                walk.tablesPastTheEnd.count, walk.tablesPastTheEnd.count == 1 ? "" : "s",
                                walk.tablesPastTheEnd.first));
    }
    if (walk.tablesOverlapping.count > 0) {
        walk.report(fmt::format("the subsection tables of {} section{} overlap one already read (the first: section "
                                "{}), skipped",
                                walk.tablesOverlapping.count, walk.tablesOverlapping.count == 1 ? "" : "s",
                                walk.tablesOverlapping.first));
    }
    return walk.handed;
}

// ---- record readers ----

std::string lf_decodeIdentifierOrRegionCode(std::uint32_t packed, bool& ok)
{
    // The low five bits are dropped; the rest is a number in base 38, one digit per character.
    // KSEA has the digits 22, 30, 16 and 12, which make 1251124.
    std::uint32_t v = packed >> 5;
    std::string digits;
    // A value below 38 yields no digits, so the text stays empty and ok ends as false.
    if (v >= 38) {
        while (v > 0) {
            digits.push_back(static_cast<char>(v % 38));
            v /= 38;
        }
        // The remainders come out last character first, so they are turned round.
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
            // 12 gives A (65) and 37 gives Z (90).
            text.push_back(static_cast<char>(d + 53));
        }
    }
    // Only codes of exactly four characters without a blank pass; a shorter one is still returned
    // as text, but with ok false.
    ok = ok && text.size() == 4;
    return text;
}

// Fills a fresh AirportFile from the record's fixed fields and then its subrecords, in file order,
// and hands it over only at the very end, so a record given up midway passes nothing on.
bool lf_decodeAirport(const BglSpan& record, bool extended, const std::string& code, const std::string& path,
                      const AirportHandOver& handOver)
{
    AirportFile airport;
    airport.code = code;
    airport.stands.reserve(kReservedStands);
    BglDecodingState state;
    const auto report = [&](const std::string& what) {
        gf_addScanReportLine(fmt::format("===> {}: airport {}: {}", path, code, what));
    };

    // Millimetres to feet: 132000 gives 433.07, stored as 433.
    const double feet = static_cast<double>(record.i32(kAltitudeAt)) * kFeetPerMetre / 1000.0;
    const double rounded = std::round(feet);  // halves away from zero
    // Compared as a double before the cast. When the value is out of range and the list does not
    // know the code, the altitude keeps the default of AirportFile.
    if (rounded >= kLowestAirportFt && rounded <= kHighestAirportFt) {
        airport.altitude = static_cast<int>(rounded);
    } else if (const std::optional<Airport> known = gf_findAirport(code)) {
        airport.altitude = static_cast<int>(std::lround(known->alt));
    }

    // Complete: the walk reached the record's end, or read the parking list whole.
    bool complete = true;
    // Each record kind has its own list id: a list of the other kind is stepped over like an
    // unknown subrecord.
    const std::uint16_t listId = extended ? kParkingListExtended : kParkingList;
    std::size_t pos = extended ? kFirstSubrecordExtended : kFirstSubrecord;
    while (record.first() + pos < record.declaredEnd()) {
        if (!record.fits(pos * 4, kRecordHeaderBytes)) {
            report(fmt::format("the subrecord at word {} does not fit its record", record.first() + pos));
            complete = false;
            break;
        }
        const RecordHeader h = readHeader(record, pos);
        if (h.step() <= 0) {
            report(fmt::format("subrecord 0x{:X} at word {} of size {}, the rest of the airport is not read", h.id,
                               record.first() + pos, h.size));
            complete = false;
            break;
        }
        const auto step = static_cast<std::size_t>(h.step());
        const BglSpan sub = record.sub(pos, step);
        // The span itself may reach past the record, so this is kept as a flag that each branch
        // below has to heed.
        const bool inRecord = sub.declaredEnd() <= record.declaredEnd();
        const auto ranPast = [&] {
            report(fmt::format("subrecord 0x{:X} at word {} of {} bytes runs past its record", h.id,
                               record.first() + pos, h.size));
        };
        if (h.id == kNameSubrecord) {
            if (!inRecord || h.size < static_cast<std::int32_t>(kNameAt)) {
                gf_log("lf_decodeAirportNAMEEXCEPTION");
                // A name running past the record gets no line here, because ranPast reports it
                // further down.
                if (inRecord) report(fmt::format("name subrecord at word {} of {} bytes is too short for its fields",
                                                 record.first() + pos, h.size));
            }
            const std::string name = lf_decodeAirportNAME(sub);
            // Two different names cancel each other and leave the name empty; the same name
            // repeated changes nothing.
            if (airport.airportName.empty()) airport.airportName = name;
            else if (airport.airportName != name) airport.airportName.clear();
        } else if (h.id == kHelipadSubrecord) {
            if (!sub.fits(0, kHelipadBytes)) {
                report(fmt::format("helipad subrecord at word {} of {} bytes is too short for its fields, skipped",
                                   record.first() + pos, h.size));
            } else if (inRecord) {
                // A helipad that runs past the record is not decoded, and the test after the
                // branches then drops the airport.
                lf_decodeHelipad(sub, airport, state);
            }
        } else if (h.id == listId) {
            if (!inRecord) {
                ranPast();
                complete = false;
            } else {
                complete = lf_decodeParkingList(sub, airport, state, extended, path);
                // Renaming waits until the list is read, since the stand with the largest radius
                // of a group, which gets the plain id, is known only then.
                if (state.duplicatesFound) lf_renameDuplicateIds(airport);
            }
            // Leaving here also means that names and helipads stored behind the parking list are
            // not read.
            break;  // only the first parking list of an airport is read
        }
        if (!inRecord) {
            if (h.id != listId) ranPast();
            complete = false;
            break;
        }
        pos += step;
    }
    // One bad subrecord drops the whole airport, with the stands already decoded. An airport
    // without a parking list is still complete and is handed over.
    if (!complete) {
        report("not taken, its parking list could not be read whole");
        return false;
    }
    handOver(airport);
    return true;
}

std::string lf_decodeAirportNAME(const BglSpan& subrecord)
{
    // The length is the low half of the size field less the 6 header bytes, held between 0 and 45:
    // size 20 gives 14, size 4 gives 0, and size 60 gives 45.
    const int low = static_cast<int>(subrecord.u16(2)) - static_cast<int>(kNameAt);
    const auto k = static_cast<std::size_t>(std::clamp(low, 0, static_cast<int>(kMaxNameBytes)));
    // What the record holds of the name is kept.
    std::size_t taken = k;
    if (!subrecord.readable(kNameAt, k)) {
        if (subrecord.readableEnd() >= subrecord.fileWords()) {
            gf_log(fmt::format("! o3: {} of d out of range nrDWORDS: {}", subrecord.first(), subrecord.fileWords()));
        }
        const std::size_t room = (subrecord.readableEnd() - subrecord.first()) * 4;
        // Compared before subtracting, as the unsigned difference would wrap for fewer than 6
        // bytes. With 20 readable bytes and k = 16, 14 are taken.
        taken = room > kNameAt ? std::min(k, room - kNameAt) : 0;
    }
    if (taken == 0) return {};
    std::string name = subrecord.text(kNameAt, taken);
    while (!name.empty() && name.back() == '\0') name.pop_back();
    return gf_xmlSafeText(name);
}

// Latitude counts down from the north pole: raw 2^28 is 90 - 90 = 0. Large raw values fall far
// outside the globe, so callers test the result with lf_validBglPosition.
LatLon lf_bglPosition(std::uint32_t rawLat, std::uint32_t rawLon)
{
    return LatLon{90.0 - static_cast<double>(rawLat) * kLatPerRaw, static_cast<double>(rawLon) * kLonPerRaw - 180.0};
}

bool lf_validBglPosition(const LatLon& p)
{
    if (p.lat < -90.0 || p.lat > 90.0 || p.lon < -180.0 || p.lon > 180.0) return false;
    // Refuses a small box north and east of 0/0, not just the exact point: 0.0005/0.01 is invalid,
    // while -0.0005/0.01 passes.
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
    // Exact comparison of doubles works here because equal raw values always convert to equal
    // degrees; pads even one raw unit apart count as two.
    const bool seen = std::any_of(state.helipadPositions.begin(), state.helipadPositions.end(),
                                  [&](const LatLon& p) { return p.lat == position.lat && p.lon == position.lon; });
    if (seen) {
        gf_addScanReportLine("double helipad " + airport.airportName + " (skipped) " + gf_latLonText(position));
        return;
    }
    state.helipadPositions.push_back(position);
    // The number advances only for accepted pads, so skipped ones leave no gap: helipad1, helipad2
    // and so on. Half the width serves as the radius.
    airport.stands.emplace_back(fmt::format("helipad{}", state.helipadNumber++), std::vector<StandOption>{},
                                StandPlace{position.lat, position.lon, headingRadians(heading)},
                                static_cast<double>(width) / 2.0, false, false, true);
}

bool lf_decodeParkingList(const BglSpan& subrecord, AirportFile& airport, BglDecodingState& state, bool extended,
                          const std::string& path)
{
    const auto notWhole = [&](const std::string& what) {
        gf_addScanReportLine(fmt::format("===> {}: airport {}: {}", path, airport.code, what));
        return false;
    };
    if (!subrecord.fits(0, kParkingListItemsAt)) return notWhole("parking list too short for its fields");
    const std::uint16_t count = subrecord.u16(0x06);
    std::size_t at = kParkingListItemsAt;
    for (std::uint16_t i = 0; i < count; ++i) {
        // The fixed part is tested first because the item's full length is computed from its first
        // word; the full length is then tested in turn.
        if (!subrecord.fits(at, kParkingItemBytes)) {
            return notWhole(fmt::format("parking item {} of {} runs past its list", i + 1, count));
        }
        const std::uint32_t packed = subrecord.u32(at);
        // The top byte of the first word counts extra 4-byte entries: 0x0200C50A gives 36 + 8 = 44
        // bytes, or 48 in an extended list.
        const std::size_t itemBytes = kParkingItemBytes + 4 * (packed >> 24) + (extended ? 4 : 0);
        if (!subrecord.fits(at, itemBytes)) {
            return notWhole(fmt::format("parking item {} of {} runs past its list", i + 1, count));
        }
        const float radius = subrecord.f32(at + 0x04);
        const float heading = subrecord.f32(at + 0x08);
        const std::uint32_t rawLon = subrecord.u32(at + 0x1C);
        const std::uint32_t rawLat = subrecord.u32(at + 0x20);
        // Moved on before any of the skips below, so that a skipped position does not shift the
        // reading of the next item.
        at += itemBytes;

        // Written as a negated range so that a NaN radius is refused too; exactly 1 and exactly
        // 200 are out as well.
        if (!(radius > 1.0f && radius < 200.0f)) {
            gf_addScanReportLine(fmt::format("skipped position with radius {:.1F} meters, in {}", radius, path));
            continue;
        }
        // The low six bits choose the prefix and bits 12 to 23 are the number: 0x0200C50A gives
        // code 10 and number 12, so "g12".
        std::string id = lf_parkingNamePrefix(static_cast<std::uint8_t>(packed & 0x3F)) +
                         fmt::format("{}", (packed >> 12) & 0xFFF);
        const unsigned type = (packed >> 8) & 0xF;
        // Bits 8 to 11 are the type, 5 in that example. Types 0 and 12 to 15 are dropped without a
        // report line.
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
            // The second g12 becomes g12a and the seventh g12f; an eighth finds no letter free and
            // is left out. A plain id ends in a digit, so a lettered one cannot be mistaken for
            // it.
            for (const char letter : std::string_view("abcdef")) {
                if (state.parkingIds.count(id + letter) == 0) {
                    free = id + letter;
                    break;
                }
            }
            if (free.empty()) {
                gf_addScanReportLine(fmt::format("===> Warning more then 6 the same ids {}, in {}", id, path));
                continue;
            }
            id = free;
            duplicate = true;
        }
        // Must precede the move of id in the next statement. Positions skipped above never get
        // here, so they do not use up an id.
        state.parkingIds.insert(id);
        Stand& stand = airport.stands.emplace_back(std::move(id), std::vector<StandOption>{},
                                                   StandPlace{position.lat, position.lon, headingRadians(heading)},
                                                   static_cast<double>(radius), type == 5, type >= 1 && type <= 7,
                                                   false);
        // Only the lettered stands carry the mark; the first one, with the plain id, is found
        // later through its name.
        stand.duplicateId = duplicate;
    }
    return true;
}

std::string lf_parkingNamePrefix(std::uint8_t nameCode)
{
    static const std::array<const char*, 12> kPrefixes = {"",   "r",   "p",  "np", "ep",  "sep",
                                                          "sp", "swp", "wp", "nwp", "g", ""};
    const unsigned code = nameCode & 0x3F;
    if (code < kPrefixes.size()) return kPrefixes[code];
    // Codes from 12 on give a letter, 12 being A and 37 being Z; the table above covers 0 to 11.
    return std::string(1, static_cast<char>(code + 53));
}

void lf_renameDuplicateIds(AirportFile& airport)
{
    auto& stands = airport.stands;
    // Each round handles one group of equal ids and clears the marks in it, at least that of the
    // stand just found, so the loop comes to an end.
    for (;;) {
        const auto first = std::find_if(stands.begin(), stands.end(), [](const Stand& s) { return s.duplicateId; });
        if (first == stands.end()) return;
        // A marked name is the plain id plus one letter, so dropping the last character gives the
        // id back.
        const std::string base = first->name.substr(0, first->name.size() - 1);
        // The exact length and the letter range keep other ids out: for base g1, g1a belongs to
        // the group, but g12 does not.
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
            // Temporary names keep the members apart while the final ones are given out; otherwise
            // a stand just renamed to g12a could be confused with one still called that.
            s.name = fmt::format("vemlo{}", members.size() + 1);
            members.push_back(Member{s.name, s.radius * kMetresPerNm});
        }
        // Largest radius first; the stable sort leaves equal radii in the order of the list, so
        // the result does not vary between runs.
        std::stable_sort(members.begin(), members.end(),
                         [](const Member& a, const Member& b) { return a.radiusM > b.radiusM; });
        static constexpr std::string_view kLetters = "abcdef";
        for (std::size_t k = 0; k < members.size(); ++k) {
            // With radii of 20 for g12, 30 for g12a and 25 for g12b, the 30 becomes g12, the 25
            // g12a and the 20 g12b. The min keeps the index within the six letters.
            const std::string finalName = k == 0 ? base : base + kLetters[std::min(k - 1, kLetters.size() - 1)];
            for (Stand& s : stands) {
                if (s.name == members[k].temporary) s.name = finalName;
            }
        }
    }
}
