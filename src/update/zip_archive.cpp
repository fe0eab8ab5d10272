// The read-only zip archive over libzip.
#include "update/zip_archive.h"

#include <zip.h>

// Wraps libzip for reading. The constructor opens the archive or keeps the error text, entries()
// lists what it holds, and readContent streams one entry to a callback, on which readText builds.
// They share one archive handle; after a failed open it is null, and the list comes back empty and
// a read returns an error code.
ZipArchive::ZipArchive(const std::filesystem::path& path)
{
    int code = 0;
    archive_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive_) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        error_ = zip_error_strerror(&error);
        zip_error_fini(&error);
    }
}

ZipArchive::~ZipArchive()
{
    // zip_discard frees the handle without writing anything back.
    if (archive_) zip_discard(archive_);
}

std::vector<ZipEntry> ZipArchive::entries() const
{
    std::vector<ZipEntry> list;
    if (!archive_) return list;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // An entry without a status is left out; the others keep their archive index, so a gap
        // does not shift later reads.
        if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &stat) != 0) continue;
        ZipEntry entry;
        entry.index = i;
        entry.name = (stat.valid & ZIP_STAT_NAME) && stat.name ? stat.name : "";
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        list.push_back(std::move(entry));
    }
    return list;
}

int ZipArchive::readContent(const ZipEntry& entry, const std::function<bool(std::string_view)>& sink,
                            std::size_t chunk) const
{
    if (!archive_) return ZIP_ER_INVAL;
    struct Closer {
        void operator()(zip_file_t* file) const { zip_fclose(file); }
    };
    // The deleter closes the entry on every return below, and also when the sink throws.
    std::unique_ptr<zip_file_t, Closer> file(zip_fopen_index(archive_, static_cast<zip_uint64_t>(entry.index), 0));
    if (!file) return zip_error_code_zip(zip_get_error(archive_));
    std::string buffer(chunk, '\0');
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
        if (n < 0) return zip_error_code_zip(zip_file_get_error(file.get()));
        if (n == 0) return 0;
        if (!sink(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return -1;
    }
}

std::optional<std::string> ZipArchive::readText(const ZipEntry& entry, std::uint64_t limit) const
{
    if (entry.size > limit) return std::nullopt;
    std::string text;
    text.reserve(static_cast<std::size_t>(entry.size));
    const int code = readContent(entry, [&](std::string_view part) {
        // The stated size may be 0 because the archive gives none, so the real bytes are counted
        // against the limit too.
        if (text.size() + part.size() > limit) return false;
        text.append(part);
        return true;
    });
    if (code != 0) return std::nullopt;
    return text;
}
