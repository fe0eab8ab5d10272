#pragma once
// Airport files from the scan: for every airport the BGL decoder hands over,
// the publisher is recognised from the scenery file's path; a known publisher's
// archived airport file is linked by a one-line redirect file, and an airport
// without one (or with more stands than the archived file) is written as a
// generated airport file. Both go to airports/my_ORBX (publisher group
// "simaddon") or airports/my_thirdparty (all others).
//
// Threads: the scan's decoding tasks, many at once. The whole linking of one
// airport runs under g_archiveLinkMutex; generation of one airport code is
// serialised (the file with more stands wins, a tie the later one); report
// lines go through the scan report's mutex.
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "airports/airport_file.h"

// What the update server keeps archived, as the data base lists it.
struct ArchiveIndex {
    // Publisher groups: each a list of names whose first one is the canonical name.
    std::vector<std::vector<std::string>> publishers;
    // ICAO codes archived as "simaddon".
    std::set<std::string> simaddonAirports;
    // Per publisher: texts of an ICAO code directly followed by the number of
    // parking positions of the archived file ("EDDF120").
    struct ThirdParty {
        std::string publisher;
        std::vector<std::string> airports;
    };
    std::vector<ThirdParty> thirdParties;
};

extern std::mutex g_archiveLinkMutex;

// The index the linking uses; set by the scan before its tasks start.
void gf_setArchiveIndex(ArchiveIndex index);
// Forgets which codes this scan generated (the scan's start).
void gf_resetGeneratedCodes();

// The publisher of a scenery file: "simaddon" for a path naming ORBX (any
// case), else the canonical name of the first group with a name in the path
// (plain text, any case; empty names are skipped), else "unknown".
// Called under g_archiveLinkMutex.
std::string gf_publisherFromFileName(const std::string& bglPath);

std::optional<std::string> lf_simaddonArchivePath(const std::string& icao);
std::optional<std::string> lf_thirdpartyArchivePath(const std::string& publisher, const std::string& icao,
                                                    int& archivedPositions);
bool lf_linkSimaddonAirport(const std::string& icao);
bool lf_linkThirdpartyAirport(const std::string& publisher, const std::string& icao, int& archivedPositions);

// While a batch is open (the walk of a scan), generated airport files are
// each written whole before their rename, and the folders they go to are
// forced to the disk once when the batch closes instead of after every file;
// the list of written files gets their lines then too, in one write.
class GeneratedFilesBatch {
public:
    GeneratedFilesBatch();
    ~GeneratedFilesBatch();  // forces the folders written into
    GeneratedFilesBatch(const GeneratedFilesBatch&) = delete;
    GeneratedFilesBatch& operator=(const GeneratedFilesBatch&) = delete;
};

// The decoder's hand-over in the program: link, then generate when not linked
// or when the archived file has fewer positions (publishers but "simaddon").
void gf_handOverScannedAirport(AirportFile& airport, const std::filesystem::path& bglPath);

// A publisher name that can stand as one folder name and one URL piece: the
// safe folder name of itself (airport_paths.h), without '%' or '#'.
bool lf_isSafePublisherName(const std::string& name);
