#pragma once
// BGL files described by a plain table (one item per line), for the demo's
// add-on scenery and the fuzz seeds. Lines ('#' starts a comment):
//
//   file <relative path>                      a new file: one airport section, one subsection
//   airport <ICAO> <elevation ft> [extended]  a new airport record of that file
//   name <text>                               a name subrecord
//   parking <name code> <type> <number> <radius m> <heading deg> <lat> <lon>
//   helipad <lat> <lon> <width m> <heading deg>
//   other <id> <body bytes>                   any other subrecord (zeros)
//
// The parking items of one airport go into one list after its other subrecords.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/bgl_writer.h"

namespace bglw {

// The files of a table; throws std::runtime_error naming the line of a fault.
std::vector<std::pair<std::string, File>> readTable(const std::filesystem::path& table);

} // namespace bglw
