// The activity test of configuration lines and the simulator's configuration
// file paths (see config_lines.h).
#include "foundation/config_lines.h"

#include "foundation/sim_detect.h"
#include "platform/folders.h"

namespace {

bool lf_containsAny(const std::string& line, std::initializer_list<std::string_view> parts)
{
    for (const std::string_view part : parts) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

} // namespace

// A line that does not match leaves the flag as it was, so a caller reusing it for another section
// has to reset it first.
void gf_lineIsActiveTrue(bool& flag, const std::string& line)
{
    if (lf_containsAny(line, {"Active", "ACTIVE", "active"}) && lf_containsAny(line, {"True", "TRUE", "true"})) {
        flag = true;
    }
}

std::filesystem::path gf_simProgramDataFile(std::string_view fileName)
{
    // The version text follows the "v" directly, so "5" gives the folder "Prepar3D v5"; the
    // closing backslash lets the file name be appended as it is.
    std::string text = "C:\\ProgramData\\Lockheed Martin\\Prepar3D v" + gf_p3dVersion() + "\\";
    text += fileName;
    return gf_localPath(text);
}
