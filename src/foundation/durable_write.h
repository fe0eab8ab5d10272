#pragma once
// The one way the program writes a file whole: every file it writes (the
// user's options and lists, the learned and generated airport files, the scan
// reports, the redirect files, the flight plans) goes through here, so a kill
// or a power loss at any moment leaves the old or the new file, never a part.
// The log is the one file that grows line by line.
//
// A write that was cut short leaves at most "NAME.tmp" beside the file, and a
// cut download "NAME.part"; the next start removes them from the program's
// folders.
#include <filesystem>
#include <string_view>

inline constexpr std::string_view kInterruptedWriteSuffix = ".tmp";
inline constexpr std::string_view kPartialDownloadSuffix = ".part";

// Writes the bytes through "PATH.tmp" (forced to the disk, renamed over the
// file, the folder forced); false when the file cannot be written: the old
// file then stays as it was.
bool gf_writeFileDurably(const std::filesystem::path& path, std::string_view bytes);
// The same without forcing the folder, for many files written into one folder
// in a row, which is then forced once (gf_forceFolder, platform/durable_file.h):
// the file is whole before its rename either way.
bool gf_writeFileLeavingFolder(const std::filesystem::path& path, std::string_view bytes);
// Copies the file the same way; false (errno set) when it cannot be copied.
bool gf_copyFileDurably(const std::filesystem::path& from, const std::filesystem::path& to);
// Appends the bytes (whole lines) in one write, forced to the disk; false when
// that fails. For a record that grows by lines and is rewritten whole.
bool gf_appendFileDurably(const std::filesystem::path& path, std::string_view bytes);

// Removes the leftovers of interrupted writes from the folder (and its
// sub-folders when asked): "NAME.xml.tmp" and "NAME.txt.tmp" of the writer
// above, and the "NAME.part" of a download of an .xml, .zip, .json or .exe
// file. Nothing else is touched; a missing folder is no error. Each removal
// is logged; returns the number removed.
int gf_removeInterruptedWrites(const std::filesystem::path& folder, bool withSubFolders);
