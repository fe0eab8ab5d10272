#pragma once
// Airport files: the program's XML format for the parking stands of one
// airport and what was learned about their use (ICAO.xml), the in-memory
// records `Stand` and `StandOption`, the stand list of the active park
// airport `g_stands`, the reader of a stand list, the writer, the readers of
// single parameters and the half-hour text.
//
// A file holds three top-level elements and no root: `meta`, `parameters`
// (`parameter` name/value, as in "parameters.xml") and `parkpositions` (one
// `parkpos` per stand, each with its learned uses as `opt` children).
//
// Threads: `g_stands` and `g_handmadeAirport` belong to the main loop. The
// writer touches no global but the options it writes in mode 0, so the scan
// threads write generated files (mode 1) with it at the same time.
//
// Units: positions in degrees; headings in radians in memory and degrees in
// the file; the stand radius in nautical miles in memory and metres in the
// file (1 nm = 1852 m).
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "foundation/week_time.h"
#include "foundation/xml.h"  // FolderForce
#include "records/aircraft_records.h"  // AirlineModel

inline constexpr double kMetersPerNauticalMile = 1852.0;
inline constexpr std::size_t kReservedStands = 512;

// The 48 half-hour slots of one day; slot n starts at n/2 hours UTC.
using HalfHours = std::bitset<kSlotsPerDay>;

// One learned use of a stand (element `opt`).
struct StandOption : AirlineModel {
    std::string reg;    // registration, may be empty
    std::string cs;     // arrival callsign
    std::string cs2;    // coupled (departure) callsign, may be empty
    HalfHours hh;       // the half hours of `day` in which the stand was in use
    std::int32_t seq = 0;     // 1-based number within its stand; 0: dropped, never written
    std::int32_t day = 0;     // weekday 1..7, Monday = 1
    std::int32_t status = 0;  // 1: read with the stand list of an airport file; 0: learned data
    std::int32_t real = 1;    // 1: seen parked on the stand; 0: soft (seen near it)
    // Passed over by the static parking search of the current calculation; never
    // stored, never changes what is learned or written.
    bool skippedByStaticSearch = false;

    // A live real option whose cs or cs2 is the callsign, or whose airline and
    // type are the model's.
    bool isRealUseOf(const std::string& callsign, const AirlineModel& model) const;
    // Whether the use reaches into the half hours from start back to
    // start - offset on its own day. When the range reaches before midnight and
    // nothing was found, previousDay is the number of slots it reaches into the
    // previous day (at most 46), else -1. A slot outside 0..47 logs and gives false.
    bool testRange(int start, int offset, int& previousDay) const;
};

// A stand's visitor, keyed by the aircraft id in `Stand::realIds`/`softIds`.
struct StandVisit {
    WeekTime time;        // the half hour at which the aircraft was last learned at the stand
    std::int32_t seq = 0; // `seq` of the option learning used
};

// Position and heading of a stand as the readers hand it to the constructor.
struct StandPlace {
    double lat = 0.0;      // degrees
    double lon = 0.0;      // degrees
    double heading = 0.0;  // radians
};

// One parking stand of the active park airport (element `parkpos`).
struct Stand {
    // name and options are moved in; radius in metres (stored in nm).
    Stand(std::string name, std::vector<StandOption> options, StandPlace place, double radiusMeters, bool cargo,
          bool ramp, bool heli);

    std::vector<StandOption> options;  // learned uses, in reading order
    std::unordered_map<std::uint32_t, StandVisit> realIds;  // live aircraft that used the stand
    std::unordered_map<std::uint32_t, StandVisit> softIds;  // aircraft seen near the stand
    std::string name;                  // the stand's id, unique within a file
    std::vector<std::int32_t> adjacent;  // numbers of the stands whose circles overlap this one
    double lat = 0.0;      // degrees
    double lon = 0.0;      // degrees
    double heading = 0.0;  // radians
    double radius = 0.0;   // nautical miles
    std::int32_t number = 0;  // 1-based place in g_stands, set after loading; 0 until then
    bool manual = false;         // created by hand in a learned file
    bool radiusChanged = false;  // radius changed by learning or by the learned file
    bool cargoChanged = false;   // cargo flag changed by learning or by the learned file
    bool duplicateId = false;    // the scenery's parking id occurred more than once
    bool staticTaken = false;    // a static parked aircraft stands on it
    bool occupied = false;       // a live aircraft stands on it
    bool reserved = false;       // the user's reserved stand
    bool blockedByNeighbour = false;
    bool cargo = false;
    bool ramp = false;
    bool heli = false;

    // False for an empty callsign; else whether any option is a real use of
    // the callsign or of the model.
    bool hasRealUse(const std::string& callsign, const AirlineModel& model) const;
    // No live option of t's day has t's slot (real and soft alike). A slot
    // outside 0..47 throws std::out_of_range.
    bool isFreeAt(WeekTime t) const;
    // The first live real option of t's day with the registration and t's slot,
    // the one before or the one after it set (wrapping inside the day); end when none.
    std::vector<StandOption>::iterator findRealUseNear(WeekTime t, const std::string& reg);
    // Appends a learned option for t (status 0) and returns its seq. A
    // registration known to the data base gives the airline (its operator when
    // set) and type instead of the model.
    int addOption(const AirlineModel& model, int real, WeekTime t, const std::string& callsign,
                  const std::string& reg);
    // Sets t's slot in the live option with that seq and records the callsign
    // (without a trailing '_'); false when there is no such option.
    bool updateOption(WeekTime t, int seq, const std::string& callsign);
    // A static parked aircraft is to stand here: staticTaken, and the first
    // stand of g_stands with each adjacent number is blocked by this neighbour.
    void takeForStatic();
};

// The stands of the active park airport, in file order (room for 512 reserved).
extern std::vector<Stand> g_stands;
// The stands of the active park airport come from a handmade learned file.
extern bool g_handmadeAirport;

// The meta entry that marks a file generated by the add-on airport scan, so
// that the scan knows its own files also without its list of written files.
inline constexpr const char* kScanMarkKey = "generator";
inline constexpr const char* kScanMarkValue = "add-on airport scan";

// What the writer writes.
struct AirportFile {
    std::string code;  // ICAO code (not written)
    std::string airportName;
    std::string bglPath;     // the scenery file the stands came from
    std::string publisher;   // the scenery publisher, or "unknown"
    std::int32_t rtTrafficWeek = 0;
    std::int32_t qfReal = -1;
    std::int32_t qfSoft = -1;
    std::int32_t altitude = 0;  // feet
    std::vector<Stand> stands;

    // The two kinds of file the program writes.
    enum Mode : int {
        learnedFile = 0,  // the park airport's learned file, with the current settings and the uses
        generatedFile = 1,  // generated from scanned scenery: every stand in full, no uses
    };
    // Builds the document and saves it to path through a temporary file and a
    // rename; true when the meta block, the parameters and the save succeeded
    // (the old file stays otherwise). `handmade`: the stand list is the user's
    // own (written in full, with its quality factors). `force`: as for
    // gf_writeXmlAtomically.
    bool write(const std::filesystem::path& path, int mode, bool handmade,
               FolderForce force = FolderForce::now) const;
    // The document the writer saves.
    bool build(pugi::xml_document& doc, int mode, bool handmade) const;

    // An airport decoded by the add-on airport scan (scan_airport_files.h):
    // sets bglPath and publisher and writes the redirect file to the archived
    // airport file when the server keeps one; true when linked.
    // archivedPositions: the stands of the archived file, 0 when unknown.
    bool linkToArchive(int& archivedPositions, const std::filesystem::path& bglFile);
    // Writes the decoded airport as a generated airport file in airports/my_ORBX
    // or airports/my_thirdparty (nothing without stands); sorts the stands by name.
    void generate();
};

// Appends one Stand per `parkpos` of the top-level `parkpositions` to stands
// (nothing without one). A repeated id throws vtl::UserErrorException 94; the
// stands read before it stay appended.
void lf_readParkPositions(const pugi::xml_document& doc, std::vector<Stand>& stands);
void lf_readParkPositions(const pugi::xml_document& doc);  // into g_stands

// One `opt` element as the readers build it: the cs split, the data base's
// model for a known registration, real from `soft`, day and hh; seq and status
// are the caller's.
StandOption lf_readStandOption(const pugi::xml_node& opt);
// A learned `parkpos` as a stand (position, radius, flags and options).
Stand lf_readStand(const pugi::xml_node& parkpos, std::vector<StandOption> options);

// The `value` of the parameter KEY under the top-level `parameters`; empty
// when there is none; an element without `value` gives false, 0 or "".
// A value that is no whole number within the int range reads as 0.
std::optional<bool> lf_readBoolParameter(const pugi::xml_document& doc, const std::string& key);
std::optional<int> lf_readIntParameter(const pugi::xml_document& doc, const std::string& key);
std::optional<std::string> lf_readStringParameter(const pugi::xml_document& doc, const std::string& key);

// "0,1,47" <-> slots 0, 1 and 47. A bad item ends the parse with the error
// line "exception {} in lf_hours2bitset"; the slots read before it stay.
HalfHours lf_hours2bitset(const std::string& text);
std::string lf_bitset2hours(const HalfHours& hours);

// The attributes `airl` and `type` of an `opt` element (empty when absent).
AirlineModel lf_airlineModelOfNode(const pugi::xml_node& opt);

// The model the data base gives a registration (its operator as airline when
// set); empty for an empty or unknown registration.
std::optional<AirlineModel> gf_registeredModel(const std::string& reg);

// The learned callsign pair of a live aircraft: the first use of today around
// now (10 half hours either way, 14 for a heavy) by its airline with a coupled
// callsign, whose callsigns hold the aircraft's, gives its cs and cs2.
void lf_searchForCoupledCsAroundThisTime(WeekTime now, LiveAircraft& ac);

// The name of the stand of g_stands with that number: "sid==0?" for 0,
// "unknown" when none has it.
std::string gf_standNameText(int standNumber);
// The first stand of g_stands with that number; nullptr when none has it (0 never).
Stand* gf_standNumbered(int standNumber);
// A live aircraft takes the stand with that number or leaves it; nothing
// happens for a number no stand has.
void gf_setStandOccupied(int standNumber, bool occupied);
