/*
 * Works out the host and port for a connection. gf_simConnectAddress reads the whole file and
 * hands its text to gf_parseSimConnectConfig, which starts from the defaults and overwrites them
 * with usable values from the sections that apply. The parser does no logging: it collects
 * problems for its caller, which logs them. The file is read again on each call, so an edit counts
 * from the next connection opened.
 */
#include "platform/simconnect_config.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "base/ascii.h"
#include "platform/diagnostics.h"
#include "platform/sim_wire.h"

namespace {

}  // namespace

SimConnectAddress gf_parseSimConnectConfig(std::string_view text, std::uint32_t configIndex,
                                           std::vector<std::string>* problems)
{
    SimConnectAddress address{simwire::kDefaultAddress, simwire::kDefaultPort};
    const std::string wanted = fmt::format("simconnect.{}", configIndex);
    bool applies = true;  // keys before any section apply to every index
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = gf_trimView(text.substr(0, end));
        // A last line without a newline is still handled: end is npos, so the line takes the rest
        // and the text becomes empty, ending the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            // For "[SimConnect.1]" the bracket is at 13, giving the 12 characters between. Without
            // a closing bracket the length is huge and substr stops at the line's end.
            std::string section = gf_toLower(gf_trimView(line.substr(1, line.find(']') - 1)));
            // A plain "simconnect" section serves index 0 only.
            applies = section == wanted || (configIndex == 0 && section == "simconnect");
            continue;
        }
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || !applies) continue;
        std::string key = gf_toLower(gf_trimView(line.substr(0, eq)));
        std::string_view value = gf_trimView(line.substr(eq + 1));
        if (key == "address") {
            if (value.empty()) {
                if (problems) problems->push_back("empty Address");
            } else {
                address.host = std::string(value);
            }
        } else if (key == "port") {
            unsigned port = 0;
            auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            // The end pointer check refuses trailing characters, as in "500x". The range is tested
            // before narrowing, since 65537 would become port 1.
            if (ec != std::errc{} || ptr != value.data() + value.size() || port == 0 || port > 65535) {
                if (problems) problems->push_back(fmt::format("bad Port \"{}\"", value));
            } else {
                address.port = static_cast<std::uint16_t>(port);
            }
        }
    }
    return address;
}

SimConnectAddress gf_simConnectAddress(std::uint32_t configIndex)
{
    std::ifstream in("SimConnect.cfg", std::ios::binary);
    if (!in) return {simwire::kDefaultAddress, simwire::kDefaultPort};
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> problems;
    SimConnectAddress address = gf_parseSimConnectConfig(text.str(), configIndex, &problems);
    static std::mutex mutex;
    static std::set<std::string> logged;
    // Taken only now because the set of logged problems is the only state shared between calls.
    std::lock_guard lock(mutex);
    for (const auto& p : problems)
        if (logged.insert(p).second) gf_platformLogError(fmt::format("SimConnect.cfg: {}, default taken", p));
    return address;
}
