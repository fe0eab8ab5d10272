#pragma once
// Where airport files live: the folders under "airports" in the program
// folder (the current folder), the file names of an airport file and of its
// redirect file, the learned file that belongs to a source, and the checks
// that keep outside texts (publisher names, redirect targets) from leading a
// path out of these folders.
//
// A source names an airport file: a local path beginning with "airports", or
// a path relative to the update server's download base ("archive/...").
// Sources use '/' or '\' between their pieces; local paths are made with the
// platform's separator.
//
// Threads: pure functions, any thread.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

inline constexpr const char* kAirportsFolderName = "airports";
inline constexpr const char* kThirdPartyFolderName = "my_thirdparty";
inline constexpr const char* kSimaddonFolderName = "my_ORBX";
inline constexpr const char* kLearnedFolderName = "learned";
inline constexpr const char* kLearnedStockName = "stock";
inline constexpr const char* kLearnedSimaddonName = "simaddon";
inline constexpr const char* kLearnedThirdPartyName = "thirdparty";
inline constexpr const char* kParkAirportCopyName = "park_airport.xml";
inline constexpr const char* kMyParkAirportsName = "my_park_airports.txt";
inline constexpr const char* kArchiveStockPrefix = "archive/stock/";

// airports, airports/my_thirdparty, airports/my_ORBX, airports/learned and
// its three folders, the downloaded park airport copy and the park airport list.
extern const std::filesystem::path g_airportsFolder;
extern const std::filesystem::path g_thirdPartyFolder;
extern const std::filesystem::path g_simaddonFolder;
extern const std::filesystem::path g_learnedFolder;
extern const std::filesystem::path g_learnedStockFolder;
extern const std::filesystem::path g_learnedSimaddonFolder;
extern const std::filesystem::path g_learnedThirdPartyFolder;
extern const std::filesystem::path g_parkAirportCopyPath;
extern const std::filesystem::path g_myParkAirportsPath;

// "ICAO.xml" and "ICAO.txt", the code unchanged.
std::string gf_xmlFileName(const std::string& icao);
std::string gf_txtFileName(const std::string& icao);

// The user's local airport files of the code, in the order the lookup takes
// them: my_thirdparty/ICAO.txt, my_thirdparty/ICAO.xml, my_ORBX/ICAO.txt,
// my_ORBX/ICAO.xml. `redirect`: the one-line redirect file (ICAO.txt).
struct LocalAirportFile {
    std::filesystem::path path;
    bool redirect = false;
};
std::array<LocalAirportFile, 4> gf_localAirportFiles(const std::string& icao);

// A text (a publisher's name) as one folder name that stays where it is put:
// separators, ':', the characters Windows refuses and control characters
// become '_', leading and trailing blanks and dots go; what is left empty
// gives "unknown". The same name always gives the same folder, so a file
// saved under it is found again.
std::string gf_safeFolderName(std::string_view text);

// A relative path of plain pieces: not empty, not absolute, no drive, no ':'
// and no ".." piece. Redirect targets must be such a path.
bool gf_isSafeRelativePath(std::string_view text);

// The source text as a local path (pieces split at '/' and '\').
std::filesystem::path gf_sourcePath(const std::string& source);
// A source that names a local file: it begins with "airports".
bool gf_isLocalSource(const std::string& source);

// The learned file of a source: archive/stock/EDDF.xml ->
// airports/learned/stock/EDDF.xml ("%20" read as a blank);
// airports/my_thirdparty/X.xml -> airports/learned/thirdparty/<publisher>/X.xml;
// airports/my_ORBX/X.xml -> airports/learned/simaddon/X.xml; any other source
// is its own learned file. The publisher enters as one safe folder name.
std::filesystem::path lf_learnedFilePath(const std::string& source, const std::string& publisher);


// An airport code fit to stand in a file name: 1 to 12 ASCII letters, digits,
// '-' or '_'. Codes come from the user's input and lists; any other code is
// never made into a path.
bool gf_isSafeAirportCode(std::string_view icao);
