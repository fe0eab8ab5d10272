#pragma once
// Every option of the program: one global object per key, named after the key.
// The objects are built before main runs and live until the process ends; every
// part reads the current value from `value` (string options read across threads
// through getValue()/setValue()).
//
// `MAIN_WINDOW_X` and `MAIN_WINDOW_Y` are members of the status window's state
// object; its constructor hands them to the loader with
// gf_registerWindowPositionOptions().

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/parameter.h"

// ---- check boxes (bool, shown in the options panel) ----
extern CheckBoxParameter SCAN_LIVERIES;
extern CheckBoxParameter LIG_AUTOMATIC;
extern CheckBoxParameter LIG_PRIORITIZE;
extern CheckBoxParameter SUPPRESS_STUB;
extern CheckBoxParameter LOG;
extern CheckBoxParameter ALWAYS_ON_TOP;
extern CheckBoxParameter SCAN_AIRPORTS;
extern CheckBoxParameter AFG_AUTOMATIC;
extern CheckBoxParameter NAV_LIGHTS_WHILE_PARKED;
extern CheckBoxParameter LEARN_SOFT;
extern CheckBoxParameter LIGHT_AIRCRAFT;
extern CheckBoxParameter HELICOPTERS;
extern CheckBoxParameter HIGH_PERF_AIRCRAFT;
extern CheckBoxParameter AEROWINX;
extern CheckBoxParameter GUID_CHANGES;
extern CheckBoxParameter AUTO_RANGE;
extern CheckBoxParameter COLLISION_USER_AIR;
extern CheckBoxParameter COLLISION_USER_GND;
extern CheckBoxParameter COLLISION_LIVE_PARKED_GND;
extern CheckBoxParameter STRAIGHT_PBS_ONLY;
extern CheckBoxParameter PARK_FAKE;
extern CheckBoxParameter WEEK;
extern CheckBoxParameter PARK_SOFT;
extern CheckBoxParameter INITIAL_LOAD_ONLY;

// ---- hidden bool ----
extern Parameter<bool> RANDOM;

// ---- ints with an edit box (MAX_FIT has none: it is edited through MAX_FIT_FL) ----
extern TextBoxParameter<int> MATCHING_DEPTH;
extern TextBoxParameter<int> LATERAL_RANGE;
extern TextBoxParameter<int> AUTO_RANGE_ABOVE_HEIGHT;
extern TextBoxParameter<int> MAX_LIVE;
extern TextBoxParameter<int> CUSTOM_MAX_PARK;
extern TextBoxParameter<int> AIRPORT_RANGE;
extern TextBoxParameter<int> AIRPORT_HEIGHT;
extern TextBoxParameter<int> MAX_FIT;
extern TextBoxParameter<int> parking_percentage;  // not stored
extern TextBoxParameter<float> MAX_FIT_FL;         // not stored

// ---- hidden ints ----
extern Parameter<int> HOLDING_THRESHOLD_METERS;
extern Parameter<int> MAX_HOLDING_MINUTES;
extern Parameter<int> CUSTOM_PARKING_PERCENTAGE;
extern Parameter<int> LAST_EPOCH_TIME;
extern Parameter<int> P3D_VERSION;

// ---- strings ----
extern Parameter<std::string> PROGRAM_VERSION;
extern Parameter<std::string> SIM_INSTALL_PATH;
extern Parameter<std::string> PORT_NUMBER;
extern Parameter<std::string> lfolder0, lfolder1, lfolder2, lfolder3, lfolder4, lfolder5, lfolder6, lfolder7,
    lfolder8, lfolder9;
extern Parameter<std::string> afolder0, afolder1, afolder2, afolder3, afolder4, afolder5, afolder6, afolder7,
    afolder8, afolder9;
extern Parameter<std::string> PROGRAM_INSTALL_PATH;
extern TextBoxParameter<std::string> DESTINATION;
extern TextBoxParameter<std::string> BLOCK_CALLSIGN;
extern TextBoxParameter<std::string> ALL_INSTALL_PATH;  // not stored

// The ten livery folders lfolder0..9 and the ten add-on airport folders afolder0..9.
const std::array<Parameter<std::string>*, 10>& gf_liveryFolderOptions();
const std::array<Parameter<std::string>*, 10>& gf_airportFolderOptions();

// ---- buttons of the options panel ----
extern PushButton g_unblockButton;      // "Unblock"
extern PushButton g_reReadButton;       // "Re-read"
extern PushButton g_flushStaticButton;  // "Flush static"

// ---- the keys of the XML meta block (never stored in "parameters.xml") ----
extern Parameter<std::string> g_metaAuthor;     // "author"
extern Parameter<std::string> g_metaDate;       // "date"
extern Parameter<std::string> g_metaVersion;    // "version"
extern Parameter<std::string> g_metaCopyright;  // "copyright"

// ---- the window position (members of the status window's state) ----
// Keys, defaults and limits of the two window-position options, for the object
// that builds them.
inline constexpr const char* kMainWindowXKey = "MAIN_WINDOW_X";
inline constexpr const char* kMainWindowYKey = "MAIN_WINDOW_Y";
inline constexpr int kMainWindowXDefault = 400;
inline constexpr int kMainWindowYDefault = 20;
inline constexpr int kMainWindowPosMin = -30000;
inline constexpr int kMainWindowPosMax = 30000;
// Hands the two options to the loader (called by their owner's constructor;
// the last call counts). Until then the loader uses stand-ins of its own.
void gf_registerWindowPositionOptions(Parameter<int>* x, Parameter<int>* y);
Parameter<int>* gf_mainWindowXOption();
Parameter<int>* gf_mainWindowYOption();

// ---- the injection radius derived from LATERAL_RANGE ----
inline constexpr int kLateralRangeDefault = 40;
inline constexpr int kMetersPerNm = 1852;
inline constexpr std::int32_t kMaxRangeMeters = 200000;  // the simulator's largest search radius
extern std::atomic<double> g_rangeNm;          // nautical miles; 40 before the options are read
extern std::atomic<std::int32_t> g_rangeMeters;  // metres; 74080 before the options are read
// g_rangeNm := nm, g_rangeMeters := nm * 1852, both limited to 200 km.
void gf_setRange(double nm);
