#pragma once
// The walk of one livery folder: every folder below it is listed, every
// aircraft configuration file in them (AIRCRAFT.CFG or SIM.CFG in any
// letter case) is read by the file reader, and the liveries come back in
// the walk's order (a folder's contents right after the folder, each folder
// in its listing's order). Folders whose text holds "airport" or runs to 250
// characters are not descended into; links to folders are not followed.
//
// The work runs on the scan pool: the walk lists the first folders itself
// until there are enough to keep the pool busy, then each folder below them
// is walked, with its files read, by one task, and each file met on the way
// down by a task of its own. Few tasks, so little handing over between
// threads, and no slow file or folder holds up the others. At most the
// pool's threads run at once; an exit request stops the handing out and the
// reading of further files.
#include <filesystem>
#include <functional>
#include <list>
#include <string>

#include "aircraft/cfg_reader.h"
#include "aircraft/livery_data.h"

class WorkerPool;

// The reader of one configuration file: cfg_reader.h's reader of the IVAO
// library's files or of the others', given the entries of the file's folder
// as the walk listed them.
using LiveryFileTask = std::function<std::list<LiveryData>(int priority, const std::filesystem::path& file, bool ivao,
                                                           const FolderEntries& folderEntries)>;

// Walks `folder`, named `folderText` in the texts the rules look at, with
// the folder's priority, and appends the liveries found to `liveries`.
// Failures are logged (a folder that cannot be listed is passed over, a
// file whose reader threw loses its liveries); it never throws.
void lf_walkLiveryFolder(int priority, const std::filesystem::path& folder, const std::string& folderText,
                         const LiveryFileTask& task, WorkerPool& pool, std::list<LiveryData>& liveries);
