#pragma once
// Finding the airport file of an airport: the user's folders of handmade and
// generated files with their one-line redirect files, then the update
// server's archive; the download of an archived file.
//
// Threads: the main loop (park airports, nearest airport) and the scan
// threads; nothing here keeps state. Downloads block the caller.
#include <filesystem>
#include <string>

// The source of the airport file of icao, first hit wins:
// my_thirdparty/ICAO.txt (a readable redirect), my_thirdparty/ICAO.xml,
// my_ORBX/ICAO.txt, my_ORBX/ICAO.xml, then "archive/stock/ICAO.xml" when the
// archive has it; "" when there is none. A filesystem failure other than "not
// found" throws std::filesystem::filesystem_error.
std::string gf_findAirportFile(const std::string& icao);
// Any of the four local files exists (redirects are not read), or the archive has the file.
bool gf_airportFileAvailable(const std::string& icao);
// Downloads archive/stock/ICAO.xml to ICAO.xml in the program folder and
// deletes it again; true when it was received (a failed delete throws).
bool gf_archiveHasAirportFile(const std::string& icao);
// Downloads base + source to the local path; "" on success, else the logged
// message "failed to download: \"URL\"".
std::string lf_downloadAirportFile(const std::string& source, const std::filesystem::path& localPath);
// The first line of a redirect file up to its last lower-case 'l' ("...xml").
// False when the file cannot be read or has no line, and when the target is
// empty or could lead out of the folders (absolute, a drive, ':' or ".."; logged).
bool lf_readRedirectFile(const std::filesystem::path& path, std::string& target);
