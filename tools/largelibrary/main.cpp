// Writes a large code library made from a seed into a folder: "remote.db",
// "keysData.rif" and "MyDatabase.dat", of the size the browser is measured on.
//   gen_large_library <folder> [seed]

#include "LargeLibrary.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: gen_large_library <folder> [seed]\n";
        return 2;
    }
    const std::uint64_t seed = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const auto files = tools::EncodeLargeLibrary(tools::GenerateLargeLibrary(seed));
    if (!tools::WriteLargeLibrary(files, QString::fromLocal8Bit(argv[1]))) {
        std::cerr << argv[1] << ": the files cannot be written\n";
        return 1;
    }
    return 0;
}
