/*
 * Writes files so that a finished call has reached the disk, and a reader sees either the old
 * content or the new, never half of it, when a file is replaced. Replacements and copies share one
 * path: fill a temporary file, sync it, rename it over the target, then sync the folder if asked.
 * Appending writes in place instead. Failures come back as false with the reason in errno, so the
 * helpers take care to keep it across clean-up calls.
 */
#include "platform/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

namespace {

bool lf_writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // A write may take fewer bytes than asked; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Copies what is left of `from` into `to`.
bool lf_copyAll(int from, int to) {
    std::array<char, 1 << 16> buffer;
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!lf_writeAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return false;
    }
}

// Forces the folder's entries (the rename) to the disk.
void lf_syncFolder(const std::filesystem::path& folder) {
    // Keeps errno as it was, since a failure to sync the folder is not reported to the caller.
    const int saved = errno;
    // A bare file name has an empty parent path, which here means the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    errno = saved;
}

// Fills `temp` through `fill`, forces it to the disk and renames it over
// `path`; the temporary file goes when a step fails.
// Only a regular file (or none) is replaced: a device, a folder or a pipe
// under the name stays as it is.
bool lf_replaceable(const std::filesystem::path& path) {
    struct stat status {};
    // Only a missing target counts as free; other stat errors, such as a denied folder, refuse the
    // replacement.
    if (::stat(path.c_str(), &status) != 0) return errno == ENOENT;
    if (S_ISREG(status.st_mode)) return true;
    errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    return false;
}

// The temporary file must lie on the same file system as the target, because rename cannot cross
// from one to another.
template <typename Fill>
bool lf_replaceThrough(const std::filesystem::path& path, const std::filesystem::path& temp, bool forceFolder,
                       Fill fill) {
    if (!lf_replaceable(path)) return false;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The data is synced before the rename; otherwise a crash could leave the new name on
    // incomplete content.
    bool ok = fill(fd) && ::fsync(fd) == 0;
    // Saved at once, as the close and unlink below may overwrite errno.
    int failure = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        errno = failure;
        return false;
    }
    // The rename itself is lasting only once the folder is synced.
    if (forceFolder) lf_syncFolder(path.parent_path());
    return true;
}

}  // namespace

bool gf_replaceFileDurably(const std::filesystem::path& path, const std::filesystem::path& temp,
                           std::string_view bytes) {
    return lf_replaceThrough(path, temp, true, [bytes](int fd) { return lf_writeAll(fd, bytes); });
}

// Skips the folder sync, so a caller replacing several files can sync once at the end with
// gf_forceFolder.
bool gf_replaceFileLeavingFolder(const std::filesystem::path& path, const std::filesystem::path& temp,
                                 std::string_view bytes) {
    return lf_replaceThrough(path, temp, false, [bytes](int fd) { return lf_writeAll(fd, bytes); });
}

void gf_forceFolder(const std::filesystem::path& folder) { lf_syncFolder(folder); }

bool gf_copyFileDurably(const std::filesystem::path& from, const std::filesystem::path& to,
                        const std::filesystem::path& temp) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const bool copied = lf_replaceThrough(to, temp, true, [in](int fd) { return lf_copyAll(in, fd); });
    // Closing the source must not hide why the copy failed.
    const int saved = errno;
    ::close(in);
    errno = saved;
    return copied;
}

bool gf_renameDurably(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    lf_syncFolder(to.parent_path());
    return true;
}

// fflush moves the stream's buffer to the system first; fsync alone would miss those bytes.
bool gf_forceToDisk(std::FILE* file) { return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0; }

bool gf_appendDurably(const std::filesystem::path& path, std::string_view bytes) {
    // O_APPEND places each write at the current end of the file, and a missing file is created.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = lf_writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int failure = errno;
    if (::close(fd) != 0) ok = false;
    if (!ok) errno = failure;
    return ok;
}
