#pragma once
// A read-only zip archive over libzip: the archive is closed, and an open entry
// released, when its object goes. Entry names are only texts here; nothing
// uses them as paths.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct zip;

struct ZipEntry {
    std::int64_t index = 0;
    std::string name;
    std::uint64_t size = 0;  // uncompressed bytes, as the archive states
    bool isFolder() const { return !name.empty() && name.back() == '/'; }
};

class ZipArchive {
public:
    // Opens the archive read-only; check isOpen(), and error() for libzip's text of a failure.
    explicit ZipArchive(const std::filesystem::path& path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool isOpen() const { return archive_ != nullptr; }
    const std::string& error() const { return error_; }
    // Every entry of the archive, in its order.
    std::vector<ZipEntry> entries() const;
    // Streams the entry's bytes to `sink` in chunks of at most `chunk` bytes;
    // libzip checks the entry's CRC at its end. 0 when the whole entry was read
    // and every sink call returned true, otherwise libzip's error code (or -1
    // when the sink refused).
    int readContent(const ZipEntry& entry, const std::function<bool(std::string_view)>& sink,
                    std::size_t chunk = 524288) const;
    // The whole entry as one text, when it is at most `limit` bytes and reads without error.
    std::optional<std::string> readText(const ZipEntry& entry, std::uint64_t limit) const;

private:
    zip* archive_ = nullptr;
    std::string error_;
};
