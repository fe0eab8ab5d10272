#pragma once
// The reader of one aircraft configuration file, run as one task of the
// livery scan: the file's type from its atc_model line, its [fltsim.N]
// sections, and at most one livery per section. Everything refused is
// reported in the scan's lists (scan_reports.h). Any number of tasks run at
// once. Each file is read with one open, and its folder listed at most once.
#include <cstdint>
#include <filesystem>
#include <list>
#include <string>
#include <system_error>
#include <vector>

#include "aircraft/livery_data.h"

// Files above this size are listed as invalid and not read.
inline constexpr std::uintmax_t kMaxCfgFileBytes = 10 * 1024 * 1024;

// The entries of a configuration file's folder, as a walk listed them.
using FolderEntries = std::vector<std::filesystem::directory_entry>;
// The entries of `folder` in listing order; `ec` is set when the listing
// stopped (the entries listed until then are kept).
FolderEntries gf_listFolderEntries(const std::filesystem::path& folder, std::error_code& ec);

// The task of a file outside the IVAO library: its liveries in livery order.
// An exception is logged and passed on; the titles of its records are given
// back then. The folder is listed here unless `listed` holds its entries.
std::list<LiveryData> lf_searchLiveriesinFile(int priority, const std::filesystem::path& file,
                                              const FolderEntries* listed = nullptr);
// The task of a file of the IVAO library: liveries in file order.
std::list<LiveryData> lf_searchIvaoLiveriesInFile(int priority, const std::filesystem::path& file,
                                                  const FolderEntries* listed = nullptr);

// The file's checked type (a known type or a model fix's correct one), or "".
std::string lf_readAtcModel(const std::filesystem::path& file, const std::vector<std::string>& lines);
// The type of an IVAO file from its folder name "IVAO_<code>", or "".
std::string lf_ivaoModelCode(const std::filesystem::path& file);
