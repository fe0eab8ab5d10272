#pragma once
// The version record: major.minor.patch; {0, 0, 0} means no version.
#include <compare>
#include <string>

struct Version {
    int major = 0;
    int minor = 0;
    int patch = 0;

    // "{}.{}.{}" of major, minor, patch.
    std::string toString() const;
    std::string text() const { return toString(); }

    friend auto operator<=>(const Version&, const Version&) = default;
};

// Parses "10.9.4" (any single character between the numbers), or a JSON object
// with the integer members "major", "minor", "patch". Never throws: a text that
// cannot be read gives {0, 0, 0} or the fields read before the fault.
Version gf_parseVersion(const std::string& text);

// The running program's version: the project's version given to the build
// (project(VERSION) in CMakeLists.txt, e.g. 10.9.4).
const Version& g_programVersion();
