/*
 * Removes and counts files through std::filesystem. The functions differ mainly in how a failure
 * reaches the caller: as the library's own exception, not at all, or as a user error.
 */
#include "foundation/folder_files.h"

#include <vector>

#include "foundation/exceptions.h"
#include "foundation/log.h"

namespace fs = std::filesystem;

bool gf_removeIfExists(const fs::path& path)
{
    if (!fs::exists(path)) {
        return true;
    }
    return fs::remove(path);
}

void gf_removeQuietly(const fs::path& path)
{
    std::error_code ec;
    fs::remove(path, ec);
}

int gf_countFilesInFolder(const fs::path& folder)
{
    if (!fs::exists(folder)) {
        return 0;
    }
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            ++count;
        }
    }
    return count;
}

void gf_removeFilesInFolder(const fs::path& folder)
{
    try {
        if (!fs::exists(folder) || !fs::is_directory(folder)) {
            return;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            // An entry may vanish after it was listed, which is no failure. symlink_status looks
            // at the link itself, so a link with a missing target still counts as present and is
            // removed.
            if (!fs::exists(entry.symlink_status())) {
                continue;
            }
            if (!fs::remove(entry.path())) {
                gf_log(entry.path().string() + " could not be removed");
            }
        }
    } catch (const std::exception& e) {
        throw vtl::UserErrorException(5, e.what());
    }
}
