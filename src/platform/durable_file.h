#pragma once
// Replacing a user's file so that neither a crash nor a power loss leaves half
// of it: the new bytes go to a temporary file beside it, reach the disk, and
// the rename is made lasting by forcing the folder to the disk too.
//
// Every function keeps errno of the step that failed.
#include <cstdio>
#include <filesystem>
#include <string_view>

// Writes `bytes` to `temp` (same folder as `path`), forces it to the disk,
// renames it over `path` and forces the folder to the disk. False when a step
// before the rename fails: the old file then stays and the temporary file is
// removed. Only a regular file is replaced: false when `path` names anything
// else (a folder, a device). A folder that cannot be forced after the rename still counts as
// written (the file is in place).
bool gf_replaceFileDurably(const std::filesystem::path& path, const std::filesystem::path& temp,
                           std::string_view bytes);
// The same without forcing the folder: the file is whole on the disk before
// the rename, so after a crash the old or the new file stands; the rename
// lasts once gf_forceFolder has forced the folder. For many files written
// into one folder in a row, which then force it once.
bool gf_replaceFileLeavingFolder(const std::filesystem::path& path, const std::filesystem::path& temp,
                                 std::string_view bytes);
// Forces the folder's entries (renames into it) to the disk.
void gf_forceFolder(const std::filesystem::path& folder);
// The same with the bytes of the file `from` (which stays as it is).
bool gf_copyFileDurably(const std::filesystem::path& from, const std::filesystem::path& to,
                        const std::filesystem::path& temp);
// Renames `from` over `to` in one step (`to` is then the old or the new file,
// never a part of one) and forces the folder to the disk; false when the
// rename fails.
bool gf_renameDurably(const std::filesystem::path& from, const std::filesystem::path& to);
// Writes out what the stream holds and forces the file to the disk; false
// when either fails. For a file written bit by bit before its rename.
bool gf_forceToDisk(std::FILE* file);
// Appends `bytes` to the file (created when missing) in one write and forces
// it to the disk; false when that fails.
bool gf_appendDurably(const std::filesystem::path& path, std::string_view bytes);
