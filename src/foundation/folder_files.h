#pragma once
// Counting and emptying folders.
#include <filesystem>

// True when the file does not exist; otherwise removes it and tells whether it
// was removed. A system failure throws std::filesystem::filesystem_error.
bool gf_removeIfExists(const std::filesystem::path& path);
// Removes the file when it can; a failure is left to what follows (no throw).
void gf_removeQuietly(const std::filesystem::path& path);
// Regular files directly in the folder; 0 when it does not exist.
int gf_countFilesInFolder(const std::filesystem::path& folder);
// Removes the files and empty sub-folders directly in the folder. Any failure
// (a non-empty sub-folder, a denied removal) throws vtl::UserErrorException 5;
// what was removed before it stays removed.
void gf_removeFilesInFolder(const std::filesystem::path& folder);
