#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {
// Turns a mutex name into a file name: only letters, digits, '_', '-' and '.'
// stay; the user id follows, so that every account has a lock of its own.
std::string lockFileName(const std::string& name) {
    std::string out;
    for (char c : name) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.';
        out += keep ? c : '_';
    }
    return out + "." + std::to_string(::getuid()) + ".lock";
}

std::filesystem::path lockFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) return runtime;
    return std::filesystem::temp_directory_path();
}
} // namespace

std::filesystem::path gf_singleInstanceLockFile(const std::string& name) { return lockFolder() / lockFileName(name); }

InstanceLock gf_acquireSingleInstance(const std::string& name) {
    const auto path = gf_singleInstanceLockFile(name);
    // A link planted in a shared folder is not followed.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (errno == ELOOP) return InstanceLock::notUsable;
        // Another account's file we may not even open.
        if (errno == EACCES && ::access(path.c_str(), F_OK) == 0) return InstanceLock::notUsable;
        return InstanceLock::taken;  // no place for a lock: do not keep the user from starting
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return InstanceLock::notUsable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return InstanceLock::heldElsewhere;
    }
    return InstanceLock::taken;  // the descriptor stays open until the process ends
}
