/*
 * Turns Windows path texts into local paths on file systems that tell upper from lower case. A
 * path is split into a base and its names, and each name is looked up in the folder reached so
 * far, so the spelling found on disk replaces the one given. Once a name is not found, the
 * remaining ones are kept as written.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "platform/folders.h"
#include "platform/registry.h"

namespace fs = std::filesystem;

namespace {

bool lf_isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// An exact match wins over one that differs in case. The result is empty when nothing matches or
// the folder cannot be read.
fs::path gf_findNoCase(const fs::path& folder, std::string_view name)
{
    std::error_code ec;
    const fs::path exact = folder / std::string(name);
    // symlink_status does not follow links, so a link whose target is gone still counts as found.
    if (fs::exists(fs::symlink_status(exact, ec))) {
        return exact;
    }
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (gf_equalsNoCase(it->path().filename().string(), name)) {
            return it->path();
        }
    }
    return {};
}

fs::path gf_localPath(std::string_view windowsPath)
{
    std::string text(windowsPath);
    std::replace(text.begin(), text.end(), '\\', '/');
    fs::path base;
    std::string_view rest = text;
    if (rest.size() >= 2 && lf_isDriveLetter(rest[0]) && rest[1] == ':') {
        base = gf_driveFolder(rest[0]);
        rest.remove_prefix(2);
        while (!rest.empty() && rest.front() == '/') {
            rest.remove_prefix(1);
        }
    } else if (!rest.empty() && rest.front() == '/') {
        base = "/";
        while (!rest.empty() && rest.front() == '/') {
            rest.remove_prefix(1);
        }
    }
    std::vector<std::string_view> names;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view name = rest.substr(0, slash);
        // Dropping empty names makes doubled and trailing separators vanish.
        if (!name.empty()) {
            names.push_back(name);
        }
        if (slash == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(slash + 1);
    }
    fs::path result = base;
    bool matching = true;
    for (const std::string_view name : names) {
        if (matching && name != "." && name != "..") {
            const fs::path folder = result.empty() ? fs::path(".") : result;
            const fs::path found = gf_findNoCase(folder, name);
            if (!found.empty()) {
                // Only the name is appended, so a relative path does not gain the "." searched
                // above.
                result /= found.filename();
                continue;
            }
            matching = false;
        }
        result /= std::string(name);
    }
    return result;
}
