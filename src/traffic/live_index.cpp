/*
 * Finds live aircraft by hexid through a hash map of positions in g_liveAircraft. A look-up uses
 * the map while it is not marked stale and the table's storage and size still match; otherwise, or
 * when a mapped position holds another hexid, it rebuilds the map once and searches again.
 */
#include "traffic/live_index.h"

#include <unordered_map>

namespace {

struct LiveIndex {
    std::unordered_map<std::uint32_t, std::size_t> positions;
    const LiveAircraft* storage = nullptr;  // the table's storage and size when mapped
    std::size_t size = 0;
    bool stale = true;

    bool lf_current() const
    {
        return !stale && storage == g_liveAircraft.data() && size == g_liveAircraft.size();
    }
    void lf_rebuild()
    {
        positions.clear();
        // With two aircraft of one hexid, emplace keeps the first position.
        for (std::size_t i = 0; i < g_liveAircraft.size(); ++i) positions.emplace(g_liveAircraft[i].hexid, i);
        storage = g_liveAircraft.data();
        size = g_liveAircraft.size();
        stale = false;
    }
    LiveAircraft* lf_find(std::uint32_t hexid) const
    {
        const auto it = positions.find(hexid);
        if (it == positions.end() || it->second >= g_liveAircraft.size()) return nullptr;
        LiveAircraft& aircraft = g_liveAircraft[it->second];
        return aircraft.hexid == hexid ? &aircraft : nullptr;
    }
};

LiveIndex s_index;

} // namespace

LiveAircraft* gf_liveByHexid(std::uint32_t hexid)
{
    if (s_index.lf_current()) {
        if (LiveAircraft* aircraft = s_index.lf_find(hexid)) return aircraft;
        // A miss in a current map is final, so unknown hexids cost no rebuild.
        if (!s_index.positions.contains(hexid)) return nullptr;
    }
    // Changed, or a position that no longer holds the aircraft: map anew.
    s_index.lf_rebuild();
    return s_index.lf_find(hexid);
}

void gf_liveAircraftChanged() { s_index.stale = true; }
