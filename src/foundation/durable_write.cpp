/*
 * Gives each whole-file write a temporary name beside its target and leaves the writing, forcing
 * and renaming to the platform functions. The clean-up recognises leftovers by the same suffix
 * constant, so writer and clean-up have to agree on names. It reports failures to the log and
 * carries on.
 */
#include "foundation/durable_write.h"

#include <algorithm>
#include <array>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "foundation/log.h"
#include "platform/durable_file.h"

namespace fs = std::filesystem;

namespace {

// Extensions accepted before ".tmp"; the leftover of a durably written file of another type would
// not be removed.
constexpr std::array<std::string_view, 2> kDurablyWritten = {".xml", ".txt"};
constexpr std::array<std::string_view, 4> kDownloaded = {".xml", ".zip", ".json", ".exe"};

fs::path lf_tempPath(const fs::path& path)
{
    fs::path temp = path;
    // Appends to the whole name instead of replacing the extension: "list.xml" becomes
    // "list.xml.tmp", in the same folder as the target.
    temp += kInterruptedWriteSuffix;
    return temp;
}

// The name ends in `suffix` and what is before it ends in one of `extensions`.
template <std::size_t N>
bool lf_isLeftover(std::string_view name, std::string_view suffix, const std::array<std::string_view, N>& extensions)
{
    if (!name.ends_with(suffix)) return false;
    name.remove_suffix(suffix.size());
    return std::any_of(extensions.begin(), extensions.end(), [name](std::string_view extension) {
        // The strict size test demands a name before the extension, so a file called just
        // ".xml.tmp" is kept.
        return name.size() > extension.size() && name.ends_with(extension);
    });
}

bool lf_isLeftover(const fs::directory_entry& entry)
{
    std::error_code ec;
    // An entry whose status cannot be read counts as no leftover instead of throwing.
    if (!entry.is_regular_file(ec)) return false;
    const std::string name = entry.path().filename().string();
    return lf_isLeftover(name, kInterruptedWriteSuffix, kDurablyWritten) ||
           lf_isLeftover(name, kPartialDownloadSuffix, kDownloaded);
}

template <typename Iterator>
int lf_removeLeftovers(const fs::path& folder)
{
    std::error_code ec;
    int removed = 0;
    // A folder that cannot be opened or read further ends the loop without an exception, and the
    // count so far is returned. Removal has its own error code, so one failed removal does not
    // stop the scan.
    for (Iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!lf_isLeftover(*it)) continue;
        std::error_code removeEc;
        if (fs::remove(it->path(), removeEc)) {
            gf_log(fmt::format("\"{}\" left by an interrupted write, removed", it->path().string()));
            ++removed;
        } else if (removeEc) {
            gf_logError(fmt::format("\"{}\" left by an interrupted write could not be removed: {}",
                                    it->path().string(), removeEc.message()));
        }
    }
    return removed;
}

} // namespace

bool gf_writeFileDurably(const fs::path& path, std::string_view bytes)
{
    return gf_replaceFileDurably(path, lf_tempPath(path), bytes);
}

bool gf_writeFileLeavingFolder(const fs::path& path, std::string_view bytes)
{
    return gf_replaceFileLeavingFolder(path, lf_tempPath(path), bytes);
}

bool gf_copyFileDurably(const fs::path& from, const fs::path& to)
{
    // The third argument selects the platform overload, so this is not a call to itself.
    return gf_copyFileDurably(from, to, lf_tempPath(to));
}

bool gf_appendFileDurably(const fs::path& path, std::string_view bytes) { return gf_appendDurably(path, bytes); }

int gf_removeInterruptedWrites(const fs::path& folder, bool withSubFolders)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return 0;
    return withSubFolders ? lf_removeLeftovers<fs::recursive_directory_iterator>(folder)
                          : lf_removeLeftovers<fs::directory_iterator>(folder);
}
