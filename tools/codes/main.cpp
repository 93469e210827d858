// Writes the default code library, the code list and the key database, from
// the catalogue and the codes. Every protocol id a code uses must name a
// format of the generated protocol library with as many parameters as the
// code gives its keys.
//   gen_code_library <keynumbers.txt> <catalogue.txt> <codes.txt> <sys02.lib>
//                    <output remote.db> <output keysData.rif>

#include "CodeSource.h"
#include "KeyNumberList.h"
#include "data/ProtocolLibrary.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 7) {
        std::cerr << "usage: gen_code_library <keynumbers.txt> <catalogue.txt> <codes.txt> <sys02.lib> "
                     "<remote.db> <keysData.rif>\n";
        return 2;
    }
    const auto numbering = tools::ReadKeyNumberList(argv[1]);
    if (!numbering)
        return 1;
    const auto library = tools::ReadCodeLibrary(argv[2], argv[3], *numbering);
    if (!library)
        return 1;
    if (LoadSystemProtocolLibrary(QString::fromLocal8Bit(argv[4]), ProtocolTable) != 0) {
        std::cerr << argv[4] << ": the protocol library does not load\n";
        return 1;
    }
    if (!tools::ProtocolsFit(*library))
        return 1;
    if (!SaveRemoteDb(QString::fromLocal8Bit(argv[5]), library->codeList)) {
        std::cerr << argv[5] << ": cannot be written\n";
        return 1;
    }
    if (!SaveKeysDb(QString::fromLocal8Bit(argv[6]), library->KeyDbContent())) {
        std::cerr << argv[6] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
