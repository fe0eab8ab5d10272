#pragma once
// A named lock held for the life of the process, so that only one instance runs.
#include <filesystem>
#include <string>

enum class InstanceLock {
    taken,         // this process holds the lock
    heldElsewhere, // another running process of this user holds it
    notUsable,     // the lock file belongs to another user (or is no plain file): not used
};

// Takes the lock with the given name (for example "Local\\$Vantrell_P3D$"),
// one per user: the lock file's name carries the user id, and a file of that
// name that another account owns is never taken for ours. A lock left behind
// by a process that crashed is free again: the lock belongs to the open file,
// not to the file's existence. The lock is never released before the process
// ends. With no place for a lock at all the program may start: `taken`.
InstanceLock gf_acquireSingleInstance(const std::string& name);

// The lock file the name stands for.
std::filesystem::path gf_singleInstanceLockFile(const std::string& name);
