#pragma once
// The files the add-on airport scans wrote (redirect and generated airport
// files in airports/my_ORBX and airports/my_thirdparty, the copies in TBLO),
// kept as a list in output/info/AirportsScanWritten.txt: one path relative to
// the program folder per line, appended as each file is written. A scan
// removes only its own files; a file in these folders that is neither listed
// nor marked as the scan's belongs to the user: it is kept and never
// overwritten.
//
// The list can be lost or older than the files (a crash between a write and
// its line, a restored backup): a file also counts as the scan's when its
// content says so, a generated airport file by the scan's mark in its meta
// block (airport_file.h), a redirect file by being the one line "archive/..."
// naming the archived file of its code that the scan writes. So a lost list is
// recovered by the next scan, which removes and rewrites those files and
// lists them again.
//
// Threads: the scan loads and empties the list on its thread before any task
// starts; the tasks ask and append under the list's own mutex.
#include <filesystem>
#include <string>

inline const std::filesystem::path g_scanWrittenListPath{"output/info/AirportsScanWritten.txt"};

// Reads the list (none: empty).
void gf_loadScanWrittenList();
// The file's content marks it as written by a scan (see above).
bool gf_carriesScanMark(const std::filesystem::path& file);
// The file was written by a scan (listed or marked), or does not exist.
bool gf_mayScanWrite(const std::filesystem::path& file);
// Notes a file the scan has just written.
void gf_noteScanWritten(const std::filesystem::path& file);
// While notes are deferred (the walk of a scan, which writes many files), the
// lines of the noted files are appended to the list in one write at the end;
// a list cut short by a crash before it is recovered from the files' content
// (above).
void gf_deferScanWrittenNotes();
void gf_appendDeferredScanWrittenNotes();
// Removes the scan's files (listed or marked) directly in the folder (and
// takes them off the list); other files stay. Returns the number removed. A failed removal throws
// std::filesystem::filesystem_error.
int gf_removeScanWrittenFiles(const std::filesystem::path& folder);
// Removes the folder when it holds nothing but listed files (they go first).
void gf_removeScanFolderIfOwn(const std::filesystem::path& folder);
// Writes the list anew from memory (after removals), through a temporary file.
void gf_saveScanWrittenList();
