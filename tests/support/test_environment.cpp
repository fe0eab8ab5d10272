// The environment every test process starts with (unless the caller set it):
// where the sources and the build are, and the headless window shell.
#include <cstdlib>

namespace {
struct TestEnvironment {
    TestEnvironment() {
        ::setenv("VNTR_SOURCE_DIR", VNTR_SOURCE_DIR_DEFAULT, 0);
        ::setenv("VNTR_BINARY_DIR", VNTR_BINARY_DIR_DEFAULT, 0);
        ::setenv("VNTR_WINDOW", "headless", 0);
    }
} g_testEnvironment;
} // namespace
