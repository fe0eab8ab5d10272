// Installed aircraft titles: title= of each [fltsim.N] section of every
// aircraft.cfg and sim.cfg below a simulator install folder.
#include <fstream>
#include <sstream>
#include <system_error>

#include "sim_impl.h"

namespace vsim {

namespace {

// The text of a configuration file as UTF-8: UTF-16LE files (with their byte
// order mark) are converted for the ASCII range, which is all the keys need.
std::string lf_readText(const std::filesystem::path& file)
{
    // A file that cannot be opened leaves the buffer empty, so the caller sees a file without
    // titles and no error.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream raw;
    raw << in.rdbuf();
    std::string bytes = raw.str();
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::string text;
        // Low byte first: 41 00 gives 'A', while E9 00 is outside ASCII and becomes '?'. An odd
        // byte at the end is dropped.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            unsigned code = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
            text.push_back(code < 0x80 ? static_cast<char>(code) : '?');
        }
        return text;
    }
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    return bytes;
}

void lf_readFile(const std::filesystem::path& file, std::vector<TitleInfo>& out)
{
    std::istringstream lines(lf_readText(file));
    std::string line, section, atcModel;
    // Positions in `out` of the titles from this file. Positions stay valid when `out` grows,
    // which pointers to its elements would not.
    std::vector<std::size_t> mine;
    while (std::getline(lines, line)) {
        line = gf_trim(line);
        if (line.empty() || line.starts_with("//") || line.starts_with(";")) continue;
        if (line.front() == '[') {
            // "[FLTSIM.0]" has its bracket at 9, so 8 characters are kept: "fltsim.0". Without a
            // closing bracket the rest of the line is the name.
            section = gf_toLower(line.substr(1, line.find(']') - 1));
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = gf_toLower(gf_trim(line.substr(0, eq)));
        std::string value = gf_trim(line.substr(eq + 1));
        // The size test keeps a lone quote from counting as both ends of a pair.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // The first atc_model with a value counts, whatever section it stands in.
        if (key == "atc_model" && atcModel.empty()) atcModel = value;
        if (key == "title" && section.starts_with("fltsim.") && !value.empty()) {
            mine.push_back(out.size());
            out.push_back({value, {}, file.string()});
        }
    }
    // Done after the whole file is read, because atc_model may come below the titles it belongs
    // to.
    for (std::size_t i : mine) out[i].atcModel = atcModel;
}

}  // namespace

std::vector<TitleInfo> scanInstalledTitles(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    std::vector<TitleInfo> out;
    std::error_code ec;
    // With `ec` a missing folder gives an empty list instead of an exception. An error while
    // stepping on ends the scan and keeps the titles found so far.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string name = gf_toLower(it->path().filename().string());
        if ((name == "aircraft.cfg" || name == "sim.cfg") && it->is_regular_file(ec)) lf_readFile(it->path(), out);
    }
    return out;
}

}  // namespace vsim
