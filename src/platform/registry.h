#pragma once
// The registry seam: string values under keys, read from a text file in the
// style of an exported registry file, and the drive-letter table that turns the
// Windows paths of the simulator's files into local folders.
//
// The file (default: "registry.reg" in the program's data folder, that is the
// application-data folder joined with "Vantrell_P3D"; $VNTR_REGISTRY names
// another file):
//
//   Windows Registry Editor Version 5.00
//   ; a comment
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Lockheed Martin\Prepar3D v6]
//   "SetupPath"="D:\\Prepar3D v6\\"
//
//   [Drives]
//   "D"="/home/me/p3d-disk"
//
// Section and value names are matched without regard to case; "HKLM\" may stand
// for "HKEY_LOCAL_MACHINE\". Values are quoted, with \\ and \" escapes. The file
// may be UTF-8 (with or without byte order mark) or UTF-16 with a byte order
// mark, as the system's registry editor writes it. A drive letter without an
// entry in [Drives] maps to the folder "drive_x" (x the letter in lower case)
// beside the file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

enum class RegistryRoot { LocalMachine, CurrentUser };

// The registry file in use.
std::filesystem::path gf_registryFile();
// Uses another registry file (tests); an empty path returns to the default.
void gf_setRegistryFile(const std::filesystem::path& file);

// True when the key exists (a section of that name is in the file).
bool gf_registryKeyExists(RegistryRoot root, std::string_view key);
// The string value of the key; nullopt when the key or the value is missing.
std::optional<std::string> gf_registryString(RegistryRoot root, std::string_view key, std::string_view valueName);

// The local folder of a drive letter (see above).
std::filesystem::path gf_driveFolder(char letter);
