#pragma once
// One scanned livery and the state every scan task shares: the list the scan
// collects, the registry that keeps titles unique across one scan, and the
// livery order.
#include <list>
#include <mutex>
#include <set>
#include <string>

#include "records/aircraft_records.h"  // AirlineModel

struct LiveryData : AirlineModel {
    std::string title;
    std::string atcid;  // a registration of at most 12 bytes, a private prefix, or empty
    int priority = 0;   // 1..10 of the scanned folder; not stored in the livery file
    bool cargo = false;

    LiveryData() = default;
    LiveryData(std::string airline, std::string model, std::string title, std::string atcid, int priority,
               bool cargo);
    // Title, airline, type, registration and cargo; the priority is not compared.
    bool operator==(const LiveryData& other) const;
    // The empty record has an empty airline.
    bool empty() const { return airl.empty(); }
};

// By airline, then type, then title, each as byte strings.
bool lf_liveryLess(const LiveryData& a, const LiveryData& b);

// "ZZZ", the airline code of a generic livery.
extern const std::string g_genericAirlineCode;

// The scan's results; touched by the start-up thread only.
extern std::list<LiveryData> g_liveries;

// Every title for which a record was made in the current scan.
extern std::set<std::string> g_scannedTitles;
extern std::mutex g_scannedTitlesMutex;

// Registers the title and builds the record (cargo = !passenger); the empty
// record, with the title left free, when the airline is empty, and the empty
// record when the title is taken already.
LiveryData lf_makeLiveryData(int priority, const std::string& airline, const std::string& type, bool passenger,
                             const std::string& title, const std::string& registration);
// Gives the titles back to the registry (the records of a file that failed).
void lf_releaseTitles(const std::list<LiveryData>& records);
