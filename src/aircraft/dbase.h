#pragma once
// The aircraft and airline data base: the tables read once per process from
// "temp2.xml" (unpacked from the downloaded "dbase.zip") by gf_readDbase, on the
// start-up thread, before any other thread reads them. Afterwards they are only
// read, without a lock, by every thread. Half spans are in nautical miles.
//
// The file stores type codes, airline codes and registrations scrambled; the
// gf_decrypt* routines below turn them back into plain text.
#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "records/aircraft_records.h"  // AirlineModel

// The value of one registration in the data base. "PVT" as airline marks a
// private aircraft; with a registration of at most four characters the entry
// stands for a registration prefix of private aircraft.
struct DbaseRegcode {
    AirlineModel airlineModel;  // airl, type
    std::string opr;            // the operating airline
    bool cargo = false;

    bool operator==(const DbaseRegcode&) const = default;
};

// An independent scenery publisher and its airports, each an ICAO code
// followed by its number of parking stands ("EDDF123").
struct ThirdPartyAirports {
    std::string publisher;
    std::vector<std::string> airports;
};

extern std::set<std::string> g_knownModels;
extern std::set<std::string> g_highPerfModels;   // category 4
extern std::set<std::string> g_heavyModels;      // category 3
extern std::set<std::string> g_largeModels;      // category 2
extern std::set<std::string> g_buzjetModels;     // category 1
extern std::set<std::string> g_rotorcraftModels; // category 5
// Groups of similar types in file order, each sorted ascending.
extern std::vector<std::vector<std::string>> g_similarModels;
extern std::set<std::string> g_icaoAirlines;
// Groups of spellings of one scenery publisher's name; the first is the one used.
extern std::vector<std::vector<std::string>> g_publishers;
// Type -> half wing span [nm].
extern std::map<std::string, double> g_halfWingspans;
// The largest half span read [nm]; 0 before the data base is read.
extern double g_maxHalfWingspan;
// Average half span of each category 0..5 [nm].
extern std::array<double, 6> g_categoryHalfSpans;
// Wrong type code (as found in aircraft configuration files) -> correct code.
extern std::unordered_map<std::string, std::string> g_modelFixes;
// Airports that have an archived airport file of the kind "simaddon".
extern std::set<std::string> g_simaddonAirports;
extern std::vector<ThirdPartyAirports> g_thirdParties;
// Registration -> its data base value; read through the lookups of dbase_queries.h.
extern std::unordered_map<std::string, DbaseRegcode> g_dbaseRegcodes;

// "input/temp2.xml", where the download unpacks the data base.
extern const std::filesystem::path g_dbaseTempPath;

// Downloads and reads the data base into the tables (emptied first). True when
// read; every failure throws: vtl::SysErrorException 23 (download failed), 288
// (wing spans), 299 (publishers); vtl::UserErrorException 60 (not parsed), 61
// (a section that must not be empty is); std::runtime_error for a stored airline
// code of a wrong length; the file system's error when "temp2.xml" cannot be
// removed after a good read. After a failure the file stays on disk.
bool gf_readDbase();

// The reader without the download: reads the file at `path` (and removes it
// after a good read). gf_readDbase is the download followed by this.
bool gf_readDbaseFile(const std::filesystem::path& path);

// Empties every table (averages and maximum 0).
void gf_clearDbase();

// Unscrambling of stored codes.
// A type code of 2..4 characters; the result has the same length.
std::string gf_decryptModel(const std::string& stored);
// The type code of a wing span entry (2..4 characters, same length; "" stays "").
std::string gf_decryptWingspanModel(const std::string& stored);
// A 6-character stored airline code -> the 3-character code. A 3-character
// input comes back unchanged with the error line "Unencrypted airline {} in
// decrypt airl?"; any other length throws std::runtime_error "decrypt airl \"{}\" error".
std::string gf_decryptAirline(const std::string& stored);
// A registration; the result has the same length.
std::string gf_decryptRegcode(const std::string& stored);
