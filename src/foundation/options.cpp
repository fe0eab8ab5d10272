#include "foundation/options.h"

#include <algorithm>
#include <cmath>

#include "foundation/feed_format.h"

// Check boxes: key, default, control id, row.
CheckBoxParameter SCAN_LIVERIES{"SCAN_LIVERIES", true, 32797, 147};
CheckBoxParameter LIG_AUTOMATIC{"LIG_AUTOMATIC", true, 32798, 147};
CheckBoxParameter LIG_PRIORITIZE{"LIG_PRIORITIZE", false, 32799, 147};
CheckBoxParameter SUPPRESS_STUB{"SUPPRESS_STUB", true, 32801, 147};
CheckBoxParameter LOG{"LOG", true, 32779, 147};
CheckBoxParameter ALWAYS_ON_TOP{"ALWAYS_ON_TOP", false, 32771, 147};
CheckBoxParameter SCAN_AIRPORTS{"SCAN_AIRPORTS", true, 32802, 175};
CheckBoxParameter AFG_AUTOMATIC{"AFG_AUTOMATIC", true, 32803, 175};
CheckBoxParameter NAV_LIGHTS_WHILE_PARKED{"NAV_LIGHTS_WHILE_PARKED", true, 32778, 175};
CheckBoxParameter LEARN_SOFT{"LEARN_SOFT", true, 32777, 175};
CheckBoxParameter LIGHT_AIRCRAFT{"LIGHT_AIRCRAFT", true, 32809, 203};
CheckBoxParameter HELICOPTERS{"HELICOPTERS", true, 32810, 203};
CheckBoxParameter HIGH_PERF_AIRCRAFT{"HIGH_PERF_AIRCRAFT", true, 32811, 203};
CheckBoxParameter AEROWINX{"AEROWINX", false, 32775, 203};
CheckBoxParameter GUID_CHANGES{"GUID_CHANGES", true, 32773, 203};
CheckBoxParameter AUTO_RANGE{"AUTO_RANGE", true, 32819, 231};
CheckBoxParameter COLLISION_USER_AIR{"COLLISION_USER_AIR", true, 32833, 287};
CheckBoxParameter COLLISION_USER_GND{"COLLISION_USER_GND", true, 32834, 287};
CheckBoxParameter COLLISION_LIVE_PARKED_GND{"COLLISION_LIVE_PARKED_GND", false, 32835, 287};
CheckBoxParameter STRAIGHT_PBS_ONLY{"STRAIGHT_PBS_ONLY", false, 32856, 315};
CheckBoxParameter PARK_FAKE{"PARK_FAKE", false, 32852, 371};
CheckBoxParameter WEEK{"WEEK", false, 32854, 371};
CheckBoxParameter PARK_SOFT{"PARK_SOFT", true, 32851, 371};
CheckBoxParameter INITIAL_LOAD_ONLY{"INITIAL_LOAD_ONLY", false, 32850, 371};

Parameter<bool> RANDOM{"RANDOM", true};

// Ints and the float with edit box: key, default, min, max, control id, row.
TextBoxParameter<int> MATCHING_DEPTH{"MATCHING_DEPTH", 4, 1, 4, 32808, 203};
// The default shares its constant with g_rangeNm and g_rangeMeters below, so option and derived
// range agree before anything is read.
TextBoxParameter<int> LATERAL_RANGE{"LATERAL_RANGE", kLateralRangeDefault, 2, 100, 32818, 231};
TextBoxParameter<int> AUTO_RANGE_ABOVE_HEIGHT{"AUTO_RANGE_ABOVE_HEIGHT", 49000, 18000, 49000, 32820, 231};
// The default -1 is also the lower limit, so it lies inside the range and is not clamped away.
TextBoxParameter<int> MAX_LIVE{"MAX_LIVE", -1, -1, 300, 32821, 315};
TextBoxParameter<int> CUSTOM_MAX_PARK{"CUSTOM_MAX_PARK", -1, -1, 500, 32865, 315};
TextBoxParameter<int> AIRPORT_RANGE{"AIRPORT_RANGE", 20, 8, 30, 32841, 343};
TextBoxParameter<int> AIRPORT_HEIGHT{"AIRPORT_HEIGHT", 18000, 2000, 45000, 32842, 343};
// Id and row are 0 because no control belongs to this option. Its limits match those of MAX_FIT_FL
// under (n + 1) / 2: 0 goes with 0.5 and 47 with 24.0.
TextBoxParameter<int> MAX_FIT{"MAX_FIT", 47, 0, 47, 0, 0};
TextBoxParameter<int> parking_percentage{"parking_percentage", 30, 0, 100, 32848, 371};
TextBoxParameter<float> MAX_FIT_FL{"MAX_FIT_FL", 24.0F, 0.5F, 24.0F, 32855, 371};

Parameter<int> HOLDING_THRESHOLD_METERS{"HOLDING_THRESHOLD_METERS", 250, 10, 4000};
Parameter<int> MAX_HOLDING_MINUTES{"MAX_HOLDING_MINUTES", 20, 1, 60};
Parameter<int> CUSTOM_PARKING_PERCENTAGE{"CUSTOM_PARKING_PERCENTAGE", -1, -1, 100};
// The upper limit is the largest 32-bit int, so just negative values fall outside the range.
Parameter<int> LAST_EPOCH_TIME{"LAST_EPOCH_TIME", 0, 0, 2147483647};
Parameter<int> P3D_VERSION{"P3D_VERSION", 5, 5, 6};

Parameter<std::string> PROGRAM_VERSION{"PROGRAM_VERSION", ""};
Parameter<std::string> SIM_INSTALL_PATH{"SIM_INSTALL_PATH", ""};
// Being a string option, it takes the stored text as it stands, with no number parsing and no
// limits.
Parameter<std::string> PORT_NUMBER{"PORT_NUMBER", rtfeed::kServerPort};
Parameter<std::string> lfolder0{"lfolder0", ""}, lfolder1{"lfolder1", ""}, lfolder2{"lfolder2", ""},
    lfolder3{"lfolder3", ""}, lfolder4{"lfolder4", ""}, lfolder5{"lfolder5", ""}, lfolder6{"lfolder6", ""},
    lfolder7{"lfolder7", ""}, lfolder8{"lfolder8", ""}, lfolder9{"lfolder9", ""};
Parameter<std::string> afolder0{"afolder0", ""}, afolder1{"afolder1", ""}, afolder2{"afolder2", ""},
    afolder3{"afolder3", ""}, afolder4{"afolder4", ""}, afolder5{"afolder5", ""}, afolder6{"afolder6", ""},
    afolder7{"afolder7", ""}, afolder8{"afolder8", ""}, afolder9{"afolder9", ""};
Parameter<std::string> PROGRAM_INSTALL_PATH{"PROGRAM_INSTALL_PATH", ""};
TextBoxParameter<std::string> DESTINATION{"DESTINATION", "", 32840, 343};
TextBoxParameter<std::string> BLOCK_CALLSIGN{"BLOCK_CALLSIGN", "", 32828, 259};
TextBoxParameter<std::string> ALL_INSTALL_PATH{"ALL_INSTALL_PATH", "", 32788, 119};

PushButton g_unblockButton{"Unblock", 32829, 257};
PushButton g_reReadButton{"Re-read", 32838, 341};
PushButton g_flushStaticButton{"Flush static", 32858, 369};

Parameter<std::string> g_metaAuthor{"author", ""};
Parameter<std::string> g_metaDate{"date", ""};
Parameter<std::string> g_metaVersion{"version", ""};
Parameter<std::string> g_metaCopyright{"copyright",
                                       "Copyright (c) Vantrell_P3D developers. Free for private use."};

// Constant-initialised, so they hold the default range whatever the order of
// static initialisation.
std::atomic<double> g_rangeNm{static_cast<double>(kLateralRangeDefault)};
std::atomic<std::int32_t> g_rangeMeters{kLateralRangeDefault * kMetersPerNm};

// Limits nm first and derives both values from the result, so they describe the same radius. The
// limit is 200000 / 1852, about 107.99 nm: 100 nm passes unchanged and gives 185200 m, while 120
// nm gives 107.99 nm and 200000 m.
void gf_setRange(double nm)
{
    // The simulator answers no range request beyond 200 km; the feed filter
    // reaches no farther, so nothing is created that cannot be paired.
    const double limited = std::min(nm, static_cast<double>(kMaxRangeMeters) / kMetersPerNm);
    g_rangeNm = limited;
    // Rounds to the nearest metre: 10.3 nm is 19075.6 m and becomes 19076. The second limit keeps
    // a rounding error from the division and multiplication by 1852 from passing the maximum.
    g_rangeMeters = std::min(static_cast<std::int32_t>(std::lround(limited * kMetersPerNm)), kMaxRangeMeters);
}

const std::array<Parameter<std::string>*, 10>& gf_liveryFolderOptions()
{
    // Built on the first call and holding just addresses, in the order of the numbers: position 3
    // is lfolder3.
    static const std::array<Parameter<std::string>*, 10> folders{
        &lfolder0, &lfolder1, &lfolder2, &lfolder3, &lfolder4, &lfolder5, &lfolder6, &lfolder7, &lfolder8, &lfolder9};
    return folders;
}

const std::array<Parameter<std::string>*, 10>& gf_airportFolderOptions()
{
    static const std::array<Parameter<std::string>*, 10> folders{
        &afolder0, &afolder1, &afolder2, &afolder3, &afolder4, &afolder5, &afolder6, &afolder7, &afolder8, &afolder9};
    return folders;
}

namespace {
// Stand-ins until the status window hands over its own two options, so the
// file always holds the window position.
Parameter<int> s_fallbackWindowX{kMainWindowXKey, kMainWindowXDefault, kMainWindowPosMin, kMainWindowPosMax};
Parameter<int> s_fallbackWindowY{kMainWindowYKey, kMainWindowYDefault, kMainWindowPosMin, kMainWindowPosMax};
// Constant-initialised: registration may happen during static initialisation.
std::atomic<Parameter<int>*> s_windowX{&s_fallbackWindowX};
std::atomic<Parameter<int>*> s_windowY{&s_fallbackWindowY};
}  // namespace

void gf_registerWindowPositionOptions(Parameter<int>* x, Parameter<int>* y)
{
    s_windowX = x != nullptr ? x : &s_fallbackWindowX;
    s_windowY = y != nullptr ? y : &s_fallbackWindowY;
}

Parameter<int>* gf_mainWindowXOption() { return s_windowX; }
Parameter<int>* gf_mainWindowYOption() { return s_windowY; }
