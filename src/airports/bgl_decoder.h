#pragma once
// The BGL airport decoder: the cheap pre-test with which the add-on airport scan
// picks the files worth a task, the scan task that decodes one file, and the
// record readers it is made of (airport, name, helipad, parking list).
//
// What is read of a file: the 56-byte header (header size, section count), the
// section table (20 bytes per section: type 3 = airports, size flags, number of
// subsections, offset of the subsection table), of an airport section every
// subsection entry (records offset +0x08, records size +0x0C), and in each
// subsection the airport records 0x3C / 0xAB with their name (0x19), helipad
// (0x26) and parking list (0x3D / 0xAD) subrecords. Each subsection is walked
// within its own offset and size, each record within its size and each
// subrecord within its record, through bounded spans (bgl_stream.h): a size
// that points past its container ends the file's task with an error line.
//
// Every decoded airport is handed over as an AirportFile with its code, name,
// elevation and its parking positions and helipads as Stand records (to the
// linking and generation of airport files in the program; a collector in tests).
//
// Threads: any number of scan tasks at once, one per file; all decoding state
// belongs to its task. Shared: the scan report and the log (both locked), the
// worker counter (atomic), and what the hand-over shares.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "airports/airport_file.h"
#include "airports/bgl_stream.h"
#include "foundation/geometry.h"

// Decoding state of one airport record; never shared between records.
struct BglDecodingState {
    std::set<std::string> parkingIds;
    bool duplicatesFound = false;
    std::vector<LatLon> helipadPositions;
    int helipadNumber = 1;
};

using AirportHandOver = std::function<void(AirportFile&)>;

// Plausible decoded elevations [ft]: from below the Dead Sea shore to above the
// highest airfields. Outside these the world list's elevation of the code is
// used (0 when the list does not know it).
inline constexpr int kLowestAirportFt = -1500;
inline constexpr int kHighestAirportFt = 16000;

// Files of this size or more are not decoded (the format's offsets are 32-bit).
inline constexpr std::uintmax_t kMaxBglBytes = std::uintmax_t{1} << 31;

// True when the file's section table lists an airport section. Reads only the
// header and the table.
bool lf_hasAirportSection(const std::filesystem::path& path);

// One scan task: loads the file and hands every valid airport over. Calls
// gf_workerDone exactly once. A failure is logged as an error line and passed
// on to the caller. The second form takes the hand-over (tests); the first
// uses the program's (linking and generation of airport files).
void lf_toParkingPositions(const std::filesystem::path& path);
void lf_toParkingPositions(const std::filesystem::path& path, const AirportHandOver& handOver);

// The decoding of a loaded file: every airport section's subsections, their
// airport records. Each subsection table and each record area is read once (a
// part overlapping one read before is skipped with a report line), so the
// work is bounded by the file's size; the walk stops at an exit request.
// Returns the number of airports handed over. Throws std::out_of_range when a
// record's reads leave its subsection or the file.
int lf_decodeBglAirports(const BglWords& words, const std::filesystem::path& path, const AirportHandOver& handOver);

// Record readers.
std::string lf_decodeIdentifierOrRegionCode(std::uint32_t packed, bool& ok);
// Hands the airport over and answers true, unless a subrecord before or in
// its parking list does not fit (report lines name the file and the airport).
bool lf_decodeAirport(const BglSpan& record, bool extended, const std::string& code, const std::string& path,
                      const AirportHandOver& handOver);
std::string lf_decodeAirportNAME(const BglSpan& subrecord);
void lf_decodeHelipad(const BglSpan& subrecord, AirportFile& airport, BglDecodingState& state);
// False (with a report line) when the list or one of its items does not fit
// the list's size.
bool lf_decodeParkingList(const BglSpan& subrecord, AirportFile& airport, BglDecodingState& state, bool extended,
                          const std::string& path);
std::string lf_parkingNamePrefix(std::uint8_t nameCode);
void lf_renameDuplicateIds(AirportFile& airport);

// Raw coordinates of the format to degrees; invalid outside the globe or at the
// null position.
LatLon lf_bglPosition(std::uint32_t rawLat, std::uint32_t rawLon);
bool lf_validBglPosition(const LatLon& position);
