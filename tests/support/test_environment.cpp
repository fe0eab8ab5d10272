// The environment every test process starts with (unless the caller set it):
// where the sources and the build are, the headless window shell, and a
// download base that answers nothing.
#include <cstdlib>

namespace {
struct TestEnvironment {
    TestEnvironment() {
        ::setenv("VNTR_SOURCE_DIR", VNTR_SOURCE_DIR_DEFAULT, 0);
        ::setenv("VNTR_BINARY_DIR", VNTR_BINARY_DIR_DEFAULT, 0);
        ::setenv("VNTR_WINDOW", "headless", 0);
        // No test reaches the real update server: a port on this computer that refuses.
        ::setenv("VNTR_DOWNLOAD_BASE", "http://127.0.0.1:9/downloads/", 0);
    }
} g_testEnvironment;
} // namespace
