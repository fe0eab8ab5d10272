#pragma once
#include "support/current_dir.h"
#include "support/temp_dir.h"

#include <string>
#include <vector>

// Opens the program log in a fresh folder (made current for the life of the
// object) so a test can read back what was logged. Closes the log at the end.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    // The lines of Log.txt without their line ends, the header first.
    std::vector<std::string> lines() const;
    // True when some line contains the part.
    bool contains(const std::string& part) const;
    const std::filesystem::path& folder() const { return dir.path(); }

private:
    TempDir dir;
    ScopedCurrentDir cwd;
};

// Reads a text file's lines, dropping CR LF / LF line ends.
std::vector<std::string> readLines(const std::filesystem::path& file);
