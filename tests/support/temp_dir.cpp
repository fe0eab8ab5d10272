/*
 * Makes a folder of its own under the system's temporary directory and removes it again when the
 * object goes.
 */
#include "support/temp_dir.h"

#include <atomic>
#include <random>
#include <string>
#include <unistd.h>

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto candidate = base / ("vntr-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                                 std::to_string(rd() % 100000));
        // create_directory returns false for a folder that exists already, so a taken name leads
        // to another try.
        if (std::filesystem::create_directory(candidate)) {
            root = candidate;
            return;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
