// Helpers of the fuzz targets: a scratch folder of the process for the inputs
// that arrive as files, and the input as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "foundation/parameter_file.h"

namespace fuzz {

inline std::string_view textOf(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process under the temporary folder, removed at exit.
inline const std::filesystem::path& scratchFolder()
{
    struct Folder {
        std::filesystem::path path;
        Folder()
        {
            path = std::filesystem::temp_directory_path() / ("vntr-fuzz-" + std::to_string(::getpid()));
            std::filesystem::create_directories(path);
        }
        ~Folder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

// The scratch folder as the program folder of a target whose inputs the
// program reads from its own folder: the current folder, with the folders the
// program has there, the user's application-data folder and the program's
// data folder ("data") below it.
inline const std::filesystem::path& programFolder()
{
    static const std::filesystem::path folder = [] {
        const std::filesystem::path& root = scratchFolder();
        std::filesystem::current_path(root);
        for (const char* sub : {"input/my_regcodes", "output/info", "output/errors", "airports/learned/stock",
                                "airports/my_thirdparty", "airports/my_ORBX", "appdata"})
            std::filesystem::create_directories(root / sub);
        ::setenv("VNTR_APPDATA", (root / "appdata").c_str(), 1);
        std::filesystem::create_directories(root / "data");
        gf_setDataFolder(root / "data");
        return root;
    }();
    return folder;
}

// The input as the files of a target that reads several: the pieces between
// form feeds, at most `count` (the last one keeps any further form feeds);
// missing pieces are empty.
inline std::vector<std::string_view> piecesOf(std::string_view bytes, std::size_t count)
{
    std::vector<std::string_view> pieces;
    while (pieces.size() + 1 < count) {
        const std::size_t feed = bytes.find('\f');
        if (feed == std::string_view::npos) break;
        pieces.push_back(bytes.substr(0, feed));
        bytes.remove_prefix(feed + 1);
    }
    pieces.push_back(bytes);
    pieces.resize(count);
    return pieces;
}

// Writes the bytes to the file (replacing it) and returns its path.
inline std::filesystem::path writeFile(const std::filesystem::path& path, std::string_view bytes)
{
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A fault the target found that the sanitizers cannot see (a broken promise
// of the unit): reported like a crash.
[[noreturn]] inline void fail(const char* what)
{
    std::fputs(what, stderr);
    std::fputc('\n', stderr);
    std::abort();
}

}  // namespace fuzz
