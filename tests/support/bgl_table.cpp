// BGL files from a plain table (see bgl_table.h).
#include "support/bgl_table.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bglw {
namespace {

// Parking lines are collected apart from the other subrecords, because all stands of an airport go
// into one subrecord that can be built only once its last line is read.
struct Pending {
    Airport airport;
    std::vector<ParkingItem> parking;
};

void flushAirport(std::vector<Pending>& airports, File* file)
{
    // The first file line of a table has no file before it to complete.
    if (file == nullptr) return;
    std::vector<Airport> done;
    for (Pending& p : airports) {
        // The parking subrecord comes after all others, wherever its lines stood in the table. An
        // airport without parking lines gets none.
        if (!p.parking.empty()) p.airport.subrecords.push_back(parkingSubrecord(p.parking, p.airport.extended));
        done.push_back(p.airport);
    }
    *file = airportsFile(done);
    airports.clear();
}

} // namespace

std::vector<std::pair<std::string, File>> readTable(const std::filesystem::path& table)
{
    std::ifstream in(table);
    if (!in) throw std::runtime_error("cannot open " + table.string());
    std::vector<std::pair<std::string, File>> files;
    std::vector<Pending> airports;
    std::string line;
    int number = 0;
    // number is captured by reference, so the message names the line being read. The call throws
    // and does not return, so the code after it can rely on the check.
    const auto fail = [&](const std::string& what) {
        throw std::runtime_error(table.string() + ":" + std::to_string(number) + ": " + what);
    };
    while (std::getline(in, line)) {
        ++number;
        // A '#' starts a comment anywhere in a line, so names and paths cannot contain one.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind)) continue;
        if (kind == "file") {
            // The previous file is completed before emplace_back, which may move the elements and
            // leave this pointer dangling.
            flushAirport(airports, files.empty() ? nullptr : &files.back().second);
            std::string path;
            // The path is the rest of the line, so it may contain blanks, and blanks before a '#'
            // stay part of it.
            std::getline(words >> std::ws, path);
            if (path.empty()) fail("file without a path");
            files.emplace_back(path, File{});
            continue;
        }
        if (files.empty()) fail("an item before the first file line");
        if (kind == "airport") {
            Pending p;
            std::string extended;
            if (!(words >> p.airport.icao >> p.airport.altitudeFt)) fail("airport <ICAO> <elevation ft>");
            // The third word is optional: a missing one, or any word but "extended", leaves the
            // flag false.
            p.airport.extended = (words >> extended) && extended == "extended";
            airports.push_back(p);
            continue;
        }
        if (airports.empty()) fail("an item before the first airport line");
        Pending& a = airports.back();
        if (kind == "name") {
            std::string text;
            std::getline(words >> std::ws, text);
            a.airport.subrecords.push_back(nameSubrecord(text));
        } else if (kind == "parking") {
            ParkingItem it;
            if (!(words >> it.nameCode >> it.type >> it.number >> it.radiusM >> it.headingDeg >> it.lat >> it.lon)) {
                fail("parking <name code> <type> <number> <radius m> <heading deg> <lat> <lon>");
            }
            a.parking.push_back(it);
        } else if (kind == "helipad") {
            Helipad h;
            if (!(words >> h.lat >> h.lon >> h.widthM >> h.headingDeg)) fail("helipad <lat> <lon> <width m> <heading deg>");
            a.airport.subrecords.push_back(helipadSubrecord(h));
        } else if (kind == "other") {
            unsigned id = 0;
            std::size_t bytes = 0;
            // The id is read as hexadecimal and the size as decimal: "other 3c 10" gives id 60
            // with a body of 10 bytes.
            if (!(words >> std::hex >> id >> std::dec >> bytes)) fail("other <id> <body bytes>");
            a.airport.subrecords.push_back(rawSubrecord(static_cast<std::uint16_t>(id), bytes));
        } else {
            fail("unknown item " + kind);
        }
    }
    // No file line follows the last file, so it is completed here. An empty table passes null and
    // returns an empty list.
    flushAirport(airports, files.empty() ? nullptr : &files.back().second);
    return files;
}

} // namespace bglw
