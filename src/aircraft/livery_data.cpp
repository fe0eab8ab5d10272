/*
 * Holds the state shared by the scan tasks and builds their records. A task claims a title through
 * lf_makeLiveryData before it gets a record, and lf_releaseTitles undoes the claims, so both take
 * the same mutex.
 */
#include "aircraft/livery_data.h"

#include <tuple>

const std::string g_genericAirlineCode{"ZZZ"};
std::list<LiveryData> g_liveries;
std::set<std::string> g_scannedTitles;
std::mutex g_scannedTitlesMutex;

LiveryData::LiveryData(std::string airline, std::string model, std::string title_, std::string atcid_, int priority_,
                       bool cargo_)
    : AirlineModel{std::move(airline), std::move(model)}, title(std::move(title_)), atcid(std::move(atcid_)),
      priority(priority_), cargo(cargo_)
{
}

bool LiveryData::operator==(const LiveryData& other) const
{
    return title == other.title && airl == other.airl && type == other.type && atcid == other.atcid &&
           cargo == other.cargo;
}

bool lf_liveryLess(const LiveryData& a, const LiveryData& b)
{
    return std::tie(a.airl, a.type, a.title) < std::tie(b.airl, b.type, b.title);
}

LiveryData lf_makeLiveryData(int priority, const std::string& airline, const std::string& type, bool passenger,
                             const std::string& title, const std::string& registration)
{
    // A record without an airline is never kept, so it takes no title.
    if (airline.empty()) return {};
    bool added = false;
    {
        std::lock_guard lock(g_scannedTitlesMutex);
        // Testing and claiming are one insert under the lock; with a separate look-up, two tasks
        // could both find the title free and both make a record.
        added = g_scannedTitles.insert(title).second;
    }
    if (!added) return {};
    return {airline, type, title, registration, priority, !passenger};
}

void lf_releaseTitles(const std::list<LiveryData>& records)
{
    std::lock_guard lock(g_scannedTitlesMutex);
    // A claimed title belongs to one record, so erasing it does not free a title that another
    // record still uses.
    for (const LiveryData& record : records) g_scannedTitles.erase(record.title);
}
