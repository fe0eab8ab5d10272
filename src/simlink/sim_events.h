#pragma once
// News about AI objects from the simulator link to the main loop. The link
// thread appends SimEvents; the main loop takes them all at the start of each
// tick. g_simEventMutex is taken before g_simConnectMutex, never after it.
#include <cstdint>
#include <mutex>
#include <vector>

enum SimEventType : std::int32_t {
    kSimEventLiveCreated = 0,      // objectId: new object, value: hexid, data2: height above ground
    kSimEventStaticCreated = 1,    // objectId: new object, value: hexid (10000 or less)
    kSimEventObjectRemoved = 2,    // objectId
    kSimEventGroundData = 3,       // value: on ground, data1: ground altitude, data2: height above ground
    kSimEventStaticAttitude = 4,   // data1: static CG height (ft), data2: static pitch (rad)
    kSimEventCreationRefused = 6,  // value: hexid of the refused creation
    kSimEventCreationWithdrawn = 7,  // objectId: its object (removed) or 0, value: hexid of a creation never paired
};

struct SimEvent {
    std::uint32_t objectId = 0;
    std::uint32_t value = 0;
    std::int32_t countdown = 0;
    std::int32_t type = 0;
    double data1 = 0.0;
    double data2 = 0.0;
};

extern std::mutex g_simEventMutex;
extern std::vector<SimEvent> g_simEvents;  // guarded by g_simEventMutex

// Appends a copy under g_simEventMutex (link thread; never while holding
// g_simConnectMutex).
void gf_queueSimEvent(const SimEvent& event);
