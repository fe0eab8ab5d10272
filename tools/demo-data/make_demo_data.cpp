// Writes the demo's update server folder: the version file, the data base and
// the AIG regcodes archives, built from the demo's plain tables. scripts/run.sh
// serves the folder on 127.0.0.1 for an offline demo.
//   vntr-demo-data <folder>
#include "support/dbase_builder.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: vntr-demo-data <folder>\n";
        return 2;
    }
    try {
        gf_writeUpdateServerFiles(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "vntr-demo-data: " << e.what() << '\n';
        return 1;
    }
    std::cout << "demo update server files written to " << argv[1] << '\n';
    return 0;
}
