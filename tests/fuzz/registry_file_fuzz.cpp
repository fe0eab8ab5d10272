// libFuzzer target: the registry file in any encoding, read through the
// questions the program asks of it (the simulator's keys and the drive
// table). Two file names take turns, so that every input is parsed afresh.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int turn = 0;
    turn ^= 1;
    const auto file = fuzz::writeFile(fuzz::scratchFolder() / (turn ? "a.reg" : "b.reg"), fuzz::textOf(data, size));
    gf_setRegistryFile(file);
    for (const char* version : {"Prepar3D v4", "Prepar3D v5", "Prepar3D v6"}) {
        const std::string key = std::string("SOFTWARE\\Lockheed Martin\\") + version;
        if (gf_registryKeyExists(RegistryRoot::LocalMachine, key)) {
            (void)gf_registryString(RegistryRoot::LocalMachine, key, "SetupPath");
        }
        (void)gf_registryString(RegistryRoot::CurrentUser, key, "AppPath");
    }
    for (char letter : {'C', 'd', 'Z', '1'}) (void)gf_driveFolder(letter);
    return 0;
}
