#pragma once
// A named lock held for the life of the process, so that only one instance runs.
#include <string>

// Takes the lock with the given name (for example "Local\\$Vantrell_P3D$").
// Returns false when another running process holds it. A lock left behind by a
// process that crashed is free again: the lock belongs to the open file, not
// to the file's existence. The lock is never released before the process ends.
bool gf_acquireSingleInstance(const std::string& name);
