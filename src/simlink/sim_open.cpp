// The check of the simulator that answers the open: its name and version.
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "simlink/sim_internal.h"
#include "simlink/sim_link_state.h"
#include "status/messages.h"

namespace {

// Fixed ranges keep the result independent of the locale; tab to carriage return covers codes 9 to
// 13.
bool lf_isAsciiAlnumOrSpace(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
           (c >= '\t' && c <= '\r');
}

bool lf_contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

void lf_onOpen(const SIMCONNECT_RECV_OPEN& open)
{
    const std::string name(open.szApplicationName, strnlen(open.szApplicationName, sizeof open.szApplicationName));
    // Returns before the window shows a connection, and without an exception.
    if (name.empty()) {
        gf_log("! Simulator name empty?");
        return;
    }
    lf_showSimConnected(true);

    std::string filtered;
    // Drops punctuation and non-ASCII bytes, so "Sim-X v5" becomes "SimX v5" for the comparisons
    // below.
    for (unsigned char c : name)
        if (lf_isAsciiAlnumOrSpace(c)) filtered += static_cast<char>(c);
    if (filtered == "KittyHawk" || filtered == "SunRise")
        throw vtl::UserErrorException(78, filtered + ", (MSFS) not being P3D connects ... ?");

    const std::string text =
        fmt::format("{} ({}.{}.{}.{})", filtered, open.dwApplicationVersionMajor, open.dwApplicationVersionMinor,
                    open.dwApplicationBuildMajor, open.dwApplicationBuildMinor);
    gf_log(text + " connected ");
    lf_showSimText(text);

    const std::string path = SIM_INSTALL_PATH.getValue();
    const bool v5 = lf_contains(text, "v5") &&
                    (lf_contains(path, "v5") || lf_contains(path, "V5") || g_p3dVersion == 5);
    const bool v6 = lf_contains(text, "v6") &&
                    (lf_contains(path, "v6") || lf_contains(path, "V6") || g_p3dVersion == 6);
    if (v5 || v6) {
        gf_clearMessage();
        return;
    }
    // Enabled before the throw, which ends the function.
    ALL_INSTALL_PATH.enable(true);
    throw vtl::UserErrorException(78, fmt::format("wrong P3D version \"{}\" connects ... ?", text));
}
