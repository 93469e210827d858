// Writes a code library, the code list and the key database. The default
// library comes from the codes of real remotes and the mapping of their
// categories and keys; a library written by hand (the tests' fixture) from a
// catalogue and its codes. Every protocol id a key uses must name a format of
// the generated protocol library with as many parameters as the key's values.
//   gen_code_library collection <keynumbers.txt> <layouts.txt> <collection.txt> <codes.tsv> <sys02.lib>
//                    <output remote.db> <output keysData.rif>
//   gen_code_library catalogue <keynumbers.txt> <catalogue.txt> <codes.txt> <sys02.lib>
//                    <output remote.db> <output keysData.rif>

#include "CodeSource.h"
#include "KeyNameLayouts.h"
#include "KeyNumberList.h"
#include "RemoteCollection.h"
#include "data/ProtocolLibrary.h"

#include <iostream>
#include <string_view>

namespace {

std::optional<tools::CodeLibrary> ReadLibrary(std::string_view mode, char** args) {
    const auto numbering = tools::ReadKeyNumberList(args[0]);
    if (!numbering)
        return std::nullopt;
    if (mode == "catalogue")
        return tools::ReadCodeLibrary(args[1], args[2], *numbering);
    const auto layouts = tools::ReadKeyNameLayouts(args[1]);
    if (!layouts)
        return std::nullopt;
    return tools::ReadRemoteCollection(args[2], args[3], *numbering, *layouts);
}

bool WriteLibrary(const tools::CodeLibrary& library, const char* remoteDb, const char* keysDb) {
    if (!SaveRemoteDb(QString::fromLocal8Bit(remoteDb), library.codeList)) {
        std::cerr << remoteDb << ": cannot be written\n";
        return false;
    }
    if (!SaveKeysDb(QString::fromLocal8Bit(keysDb), library.KeyDbContent())) {
        std::cerr << keysDb << ": cannot be written\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    const int sources = mode == "collection" ? 4 : 3;
    if ((mode != "collection" && mode != "catalogue") || argc != 2 + sources + 3) {
        std::cerr << "usage: gen_code_library collection <keynumbers.txt> <layouts.txt> <collection.txt> "
                     "<codes.tsv> <sys02.lib> <remote.db> <keysData.rif>\n"
                     "       gen_code_library catalogue <keynumbers.txt> <catalogue.txt> <codes.txt> "
                     "<sys02.lib> <remote.db> <keysData.rif>\n";
        return 2;
    }
    char** const files = argv + 2 + sources; // the protocol library, then the outputs
    const auto library = ReadLibrary(mode, argv + 2);
    if (!library)
        return 1;
    if (LoadSystemProtocolLibrary(QString::fromLocal8Bit(files[0]), ProtocolTable) != 0) {
        std::cerr << files[0] << ": the protocol library does not load\n";
        return 1;
    }
    if (!tools::ProtocolsFit(*library) || !WriteLibrary(*library, files[1], files[2]))
        return 1;
    return 0;
}
