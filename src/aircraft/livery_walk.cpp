#include "aircraft/livery_walk.h"

#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/strings.h"
#include "foundation/worker_pool.h"

#include <fmt/format.h>

#include <deque>
#include <exception>
#include <future>
#include <memory>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxDescendLength = 250;
// The walk lists folders itself until this many per pool thread wait to be walked.
constexpr std::size_t kFoldersPerThread = 4;

// What a task found, in walk order: the liveries, and the log lines of what failed.
struct Found {
    std::list<LiveryData> liveries;
    std::vector<std::string> errors;
};

enum class EntryKind { other, folder, configuration };

// The rules of one folder's walk, shared by all its tasks.
class FolderWalk {
public:
    FolderWalk(int priority, const fs::path& folder, const LiveryFileTask& task)
        : priority_(priority), folder_(folder.string()), task_(task)
    {
    }

    // The folder's entries; what could not be listed is a log line.
    FolderEntries list(const fs::path& folder, Found& found) const
    {
        std::error_code ec;
        FolderEntries entries = gf_listFolderEntries(folder, ec);
        if (ec)
            found.errors.push_back(
                fmt::format("liveries search in folder {} aborted because of iterator problem: cannot list {}: {}",
                            folder_, folder.string(), ec.message()));
        return entries;
    }

    // What the walk does with the entry named `text`.
    EntryKind kind(const fs::directory_entry& entry, const std::string& text, Found& found) const
    {
        try {
            const bool descend = text.find("airport") == std::string::npos && text.size() < kMaxDescendLength;
            if (entry.is_directory()) return descend && !entry.is_symlink() ? EntryKind::folder : EntryKind::other;
            return lf_isConfigurationFile(entry) ? EntryKind::configuration : EntryKind::other;
        } catch (const std::exception& e) {
            found.errors.push_back(
                fmt::format("liveries search in {} aborted, cause: {}", entry.path().string(), e.what()));
            return EntryKind::other;
        }
    }

    // Reads one configuration file of the folder listed as `entries`; a reader
    // that throws loses the file's liveries.
    void read(const fs::path& file, const std::string& text, const FolderEntries& entries, Found& found) const
    {
        const bool ivao = text.find("ivao_x-csl") != std::string::npos || text.find("IVAO_MTL") != std::string::npos;
        try {
            found.liveries.splice(found.liveries.end(), task_(priority_, file, ivao, entries));
        } catch (const std::exception& e) {
            found.errors.push_back(fmt::format("liveries search aborted, futs outer, {}", e.what()));
        }
    }

    // The whole walk below `folder` on this thread.
    void walkBelow(const fs::path& folder, const std::string& text, Found& found) const
    {
        const FolderEntries entries = list(folder, found);
        for (const fs::directory_entry& entry : entries) {
            if (gf_exitPending()) return;
            const std::string entryText = text + '/' + entry.path().filename().string();
            switch (kind(entry, entryText, found)) {
            case EntryKind::folder: walkBelow(entry.path(), entryText, found); break;
            case EntryKind::configuration: read(entry.path(), entryText, entries, found); break;
            case EntryKind::other: break;
            }
        }
    }

private:
    static bool lf_isConfigurationFile(const fs::directory_entry& entry)
    {
        if (!entry.is_regular_file()) return false;
        const fs::path& path = entry.path();
        if (!gf_upperEquals(".CFG", path.extension().string())) return false;
        const std::string stem = path.stem().string();
        return gf_upperEquals("AIRCRAFT", stem) || gf_upperEquals("SIM", stem);
    }

    const int priority_;
    const std::string folder_;  // the walked folder, for the log lines
    const LiveryFileTask& task_;
};

// A folder of the walk: either walked whole by one task (`below`), or listed
// by the walk itself, with what it holds in listing order (`items`).
struct Node {
    Node(fs::path path_, std::string text_) : path(std::move(path_)), text(std::move(text_)) {}

    fs::path path;
    std::string text;
    std::future<Found> below;
    std::vector<std::variant<std::future<Found>, std::unique_ptr<Node>>> items;
};

// Takes what a task found into the liveries and the log.
void lf_take(std::future<Found>& result, std::list<LiveryData>& liveries)
{
    try {
        Found found = result.get();
        for (const std::string& line : found.errors) gf_logError(line);
        liveries.splice(liveries.end(), found.liveries);
    } catch (const std::future_error&) {
        // Not run: an exit request stopped the pool first.
        if (!gf_exitPending()) gf_logError("liveries search aborted, futs outer, task not run");
    } catch (const std::exception& e) {
        gf_logError(fmt::format("liveries search aborted, futs outer, {}", e.what()));
    }
}

// Waits for every task below the node and takes what they found, in walk order.
void lf_takeAll(Node& node, std::list<LiveryData>& liveries)
{
    if (node.below.valid()) {
        lf_take(node.below, liveries);
        return;
    }
    for (auto& item : node.items) {
        if (auto* result = std::get_if<std::future<Found>>(&item))
            lf_take(*result, liveries);
        else
            lf_takeAll(*std::get<std::unique_ptr<Node>>(item), liveries);
    }
}

} // namespace

void lf_walkLiveryFolder(int priority, const fs::path& folder, const std::string& folderText,
                         const LiveryFileTask& task, WorkerPool& pool, std::list<LiveryData>& liveries)
{
    const FolderWalk walk(priority, folder, task);
    Node root(folder, folderText);
    std::deque<Node*> waiting{&root};  // folders not yet listed, in the order they were met
    const std::size_t enough = kFoldersPerThread * static_cast<std::size_t>(pool.threadCount());
    try {
        // The first folders, listed here; their files are read by tasks of their own.
        while (!waiting.empty() && waiting.size() < enough && !gf_exitPending()) {
            Node& node = *waiting.front();
            waiting.pop_front();
            Found failures;
            const auto entries = std::make_shared<const FolderEntries>(walk.list(node.path, failures));
            for (const fs::directory_entry& entry : *entries) {
                std::string text = node.text + '/' + entry.path().filename().string();
                switch (walk.kind(entry, text, failures)) {
                case EntryKind::folder:
                    node.items.emplace_back(std::make_unique<Node>(entry.path(), std::move(text)));
                    waiting.push_back(std::get<std::unique_ptr<Node>>(node.items.back()).get());
                    break;
                case EntryKind::configuration:
                    node.items.emplace_back(pool.submit([&walk, file = entry.path(), text = std::move(text), entries] {
                                                Found found;
                                                walk.read(file, text, *entries, found);
                                                return found;
                                            }));
                    break;
                case EntryKind::other: break;
                }
            }
            for (const std::string& line : failures.errors) gf_logError(line);
        }
        // The folders below them, each walked whole by one task.
        for (Node* node : waiting) {
            if (gf_exitPending()) break;
            node->below = pool.submit([&walk, node] {
                              Found found;
                              walk.walkBelow(node->path, node->text, found);
                              return found;
                          });
        }
    } catch (const std::exception& e) {
        gf_logError(fmt::format("liveries search in folder {} aborted because of iterator problem: {}",
                                folder.string(), e.what()));
    }
    // Also after a failure: no task outlives the walk, and what the tasks found is kept.
    lf_takeAll(root, liveries);
}
