// vntr-bgl-table <table> <output folder>: writes the BGL files of a table
// (support/bgl_table.h) below the folder. Used for the demo's add-on scenery.
#include <cstdio>
#include <exception>

#include "support/bgl_table.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vntr-bgl-table <table> <output folder>\n");
        return 2;
    }
    try {
        for (const auto& [path, file] : bglw::readTable(argv[1])) {
            const std::filesystem::path out = std::filesystem::path(argv[2]) / path;
            bglw::write(out, file);
            std::printf("%s\n", out.string().c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
