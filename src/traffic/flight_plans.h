#pragma once
// AI flight plan files: a minimal plan with the departure and destination of
// a live aircraft, written as "{objectId}.pln" into the folder "orig_dest" of
// the data folder and loaded into its AI object, so that the simulator shows
// the route. A plan is deleted with its aircraft; the folder at every exit
// and restart. Main-loop thread (the folder: start-up and exit threads).
#include <cstdint>
#include <filesystem>
#include <string>

struct LiveAircraft;

// The data folder joined with "orig_dest", computed on use.
class FlightPlanFolderPath {
public:
    constexpr FlightPlanFolderPath() = default;
    std::filesystem::path path() const;
    operator std::filesystem::path() const { return path(); }  // NOLINT: used like a path
    std::filesystem::path operator/(const std::filesystem::path& p) const { return path() / p; }
};
extern const FlightPlanFolderPath g_flightPlanFolder;

// Start-up: creates the data folder and the plan folder when missing; true
// when the plan folder exists. A file-system error is thrown.
bool gf_createFlightPlanFolder();
// Writes the plan (created or overwritten); false when it cannot be written
// or a code of the route is not a plain airport code.
bool gf_writeFlightPlan(const std::filesystem::path& path, const LiveAircraft& aircraft);
// The plan file of an object.
std::filesystem::path gf_flightPlanPath(std::uint32_t objectId);
// Deletes an object's plan file if it exists; a failure is logged.
void gf_removeFlightPlanFile(std::uint32_t objectId);
// Exit and restart: removes the folder with everything in it; true when it
// no longer exists. Errors are logged.
bool gf_removeFlightPlanFolder();
// A route code a plan may carry: 3 or 4 letters or digits.
bool gf_isFlightPlanCode(const std::string& code);
