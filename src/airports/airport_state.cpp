// The airports unit's run state (see airport_state.h).
#include "airports/airport_state.h"

#include <mutex>

#include "airports/airport_file.h"
#include "airports/park_airport_file.h"
#include "airports/park_airports.h"
#include "airports/stand_choice.h"
#include "airports/stand_learning.h"
#include "airports/world_airports.h"

// Puts the airport globals back to their start values in one go. Only the park airport list is
// cleared under a mutex here, so no other thread may use the rest meanwhile; the file
// information's altitude restarts at -1.
void gf_resetAirportState()
{
    g_parkAirport = {};
    gf_clearStands();
    g_handmadeAirport = false;
    g_parkAirportFileInfo = {};
    g_parkAirportFileInfo.altitude = -1;
    g_rtTrafficWeek = 0;
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        g_parkAirports.clear();
    }
    g_activeReservedStand.clear();
    g_softLearnSlots.clear();
    g_softLearningAllowed = false;
    g_standUpdates = 0;
}
