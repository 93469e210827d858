#include "RemoteCollection.h"
#include "SourceFixtures.h"

#include "KeyNameLayouts.h"
#include "KeyNumberList.h"
#include "data/ProtocolLibrary.h"
#include "platform/FileBytes.h"
#include "platform/Zlib.h"
#include "support/ScopedProtocolTable.h"
#include "support/TestPaths.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Two device types, a DVD layout that names key 2 OPEN and key 39 AUDIO, and
// standard keys where POWER outranks POWER_ON and ENTER goes nowhere.
const char* const kMapping = R"(# a mapping
type TV       TVs Monitors
type DVD      Blu-Ray
              VCR
key POWER     POWER
key OK        OK
key EJECT     OPEN
key RED       RED
key AUDIO     AUDIO
key POWER_ON  POWER
key ENTER
)";

// Remotes of one brand in three spellings ("Acme" most used), two with the
// same keys, one whose POWER comes after its POWER_ON, a disc player, a VCR
// with no key of ours and a remote without a brand.
const char* const kCodes = "TVs\tAcme\tAcme_T1\tPower\tPOWER\tPID0295\t1\t254\t12\t243\n"
                           "TVs\tAcme\tAcme_T1\tOk\tOK\tPID0295\t1\t254\t13\t242\n"
                           "TVs\tAcme\tAcme_T1\tInput\t\tPID0295\t1\t254\t14\t241\n"
                           "TVs\tACME\tACME_T2\tPower\tPOWER\tPID0295\t1\t254\t12\t243\n"
                           "TVs\tACME\tACME_T2\tOk\tOK\tPID0295\t1\t254\t13\t242\n"
                           "Monitors\tAcme\tAcme_M\tOn\tPOWER_ON\tPID0295\t2\t253\t1\t254\n"
                           "Monitors\tAcme\tAcme_M\tPower\tPOWER\tPID0295\t2\t253\t0\t255\n"
                           "Monitors\tacme\tacme_M2\tPower\tPOWER\tPID0295\t2\t253\t0\t255\n"
                           "Monitors\tacme\tacme_M2\tPower_again\tPOWER\tPID0295\t2\t253\t7\t248\n"
                           "Blu-Ray\tZeta\tZeta_B\tEject\tEJECT\tPID0070\t5\t26\n"
                           "Blu-Ray\tZeta\tZeta_B\tRed\tRED\tPID0070\t6\t26\n"
                           "Blu-Ray\tZeta\tZeta_B\tAudio\tAUDIO\tPID0070\t7\t26\n"
                           "VCR\tZeta\tZeta_V\tEnter\tENTER\tPID0070\t8\t26\n"
                           "TVs\t\tNo_brand\tPower\tPOWER\tPID0295\t3\t252\t0\t255\n";

std::vector<tools::KeyNameLayout> Layouts() {
    return {{"TV", {}}, {"DVD", {{2, "OPEN"}, {39, "AUDIO"}}}};
}

// Writes both sources with the edit and reads them back.
std::optional<tools::CodeLibrary> ReadSources(const std::string& mapping, const std::string& codes,
                                              tools::CollectionCounts* counts = nullptr,
                                              const toolstest::SourceEdit& edit = {}) {
    QTemporaryDir dir;
    const auto paths = toolstest::WriteSources(dir, {{"mapping", mapping}, {"codes", codes}}, edit);
    return tools::ReadRemoteCollection(
        paths[0], paths[1], toolstest::NumberingOf({{"POWER", 0}, {"SLEEP", 2}, {"OK", 24}, {"RED", 39}}),
        Layouts(), counts);
}

std::optional<tools::CodeLibrary> Read(tools::CollectionCounts* counts = nullptr,
                                       const toolstest::SourceEdit& edit = {}) {
    return ReadSources(kMapping, kCodes, counts, edit);
}

// Every model of a code list as its brand and name, in the list's order.
std::vector<std::pair<std::string, std::string>> Listed(const CodeCatalogue& list) {
    std::vector<std::pair<std::string, std::string>> listed;
    for (const CatalogueModel& model : list.Models)
        listed.emplace_back(list.Brands[static_cast<std::size_t>(model.Owner)].Name, model.Name);
    return listed;
}

// The default library as the generator reads it from its sources.
std::optional<tools::CodeLibrary> ReadDefaultSources(tools::CollectionCounts* counts = nullptr) {
    const auto numbering = tools::ReadKeyNumberList(testsupport::SourcePath("tools/common/keynumbers.txt"));
    const auto layouts = tools::ReadKeyNameLayouts(testsupport::SourcePath("tools/keynames/layouts.txt"));
    if (!numbering || !layouts)
        return std::nullopt;
    return tools::ReadRemoteCollection(testsupport::SourcePath("tools/codes/collection.txt"),
                                       testsupport::SourcePath("tools/codes/real/codes.tsv"), *numbering,
                                       *layouts, counts);
}

std::vector<LibraryKey> KeysOf(const tools::CodeLibrary& library, int number) {
    std::vector<LibraryKey> keys;
    for (const tools::LibraryCode& code : library.codes)
        if (code.number == number)
            for (const tools::SourceKey& key : code.keys)
                keys.push_back(key.item);
    return keys;
}

} // namespace

TEST(RemoteCollection, MakesBrandsModelsAndSharedCodes) {
    tools::CollectionCounts counts;
    const auto library = Read(&counts);
    ASSERT_TRUE(library);
    const CodeCatalogue& list = library->codeList;
    EXPECT_EQ(list.DeviceTypes, (std::vector<std::string>{"TV", "DVD"}));
    // One brand in the spelling most of its remotes use; models by name, with
    // blanks for underscores; the two remotes with the same keys share code 2.
    EXPECT_EQ(list.Brands, (std::vector<CatalogueBrand>{{"Acme", 0}, {"Zeta", 4}}));
    EXPECT_EQ(list.Models, (std::vector<CatalogueModel>{{0, "Acme M", 0, 1},
                                                        {0, "acme M2", 0, 1},
                                                        {0, "Acme T1", 0, 2},
                                                        {0, "ACME T2", 0, 2},
                                                        {1, "Zeta B", 1, 3}}));
    ASSERT_EQ(library->codes.size(), 3u);

    // POWER outranks POWER_ON whatever their order; of two codes for one key the first stays.
    EXPECT_EQ(KeysOf(*library, 1), (std::vector<LibraryKey>{{"PID0295", 0, {2, 253, 0, 255}}}));
    EXPECT_EQ(KeysOf(*library, 2), (std::vector<LibraryKey>{{"PID0295", 0, {1, 254, 12, 243}},
                                                            {"PID0295", 24, {1, 254, 13, 242}}}));
    // On a disc player EJECT goes to the key its layout names OPEN and AUDIO to
    // 39; RED has no key there.
    EXPECT_EQ(KeysOf(*library, 3),
              (std::vector<LibraryKey>{{"PID0070", 2, {5, 26}}, {"PID0070", 39, {7, 26}}}));

    const KeyDatabaseContent content = library->KeyDbContent();
    ASSERT_EQ(content.Groups.size(), 2u);
    EXPECT_EQ(content.Groups[0].Slots.size(), 2u);
    ASSERT_EQ(content.Groups[1].Slots.size(), 1u);
    EXPECT_EQ(content.Groups[1].Slots[0]->CodeText, "3");

    EXPECT_EQ(counts.lines, 14);
    EXPECT_EQ(counts.linesWithoutBrand, 1);
    EXPECT_EQ(counts.remotes, 6);
    EXPECT_EQ(counts.keysWithoutStandardKey, 1);
    EXPECT_EQ(counts.keysWithoutKeyName, 2); // RED on the disc player, ENTER
    EXPECT_EQ(counts.secondCodes, 2);        // Acme M's POWER_ON, acme M2's second POWER
    EXPECT_EQ(counts.remotesWithoutKeys, 1); // the VCR
}

TEST(RemoteCollection, NamesAreCutOnACharacterBoundary) {
    // Code page 936 keeps a Chinese character in two bytes: one that would end
    // past the field is left out whole.
    const std::string brand = std::string(27, 'B') + "电";
    const std::string model = std::string(47, 'M') + "视";
    const auto library = Read(
        nullptr, {"codes", "Blu-Ray\tZeta\tZeta_B\tEject", "Blu-Ray\t" + brand + "\t" + model + "\tEject"});
    ASSERT_TRUE(library);
    const CodeCatalogue& list = library->codeList;
    ASSERT_EQ(list.Brands.size(), 3u);
    EXPECT_EQ(list.Brands[1].Name, std::string(27, 'B'));
    EXPECT_EQ(list.Models[static_cast<std::size_t>(list.Brands[1].FirstModel)].Name, std::string(47, 'M'));
}

TEST(RemoteCollection, RefusesSourcesThatBreakARule) {
    const toolstest::BrokenSource cases[] = {
        {"a category without a device type", {"codes", "VCR\t", "Tapes\t"}},
        {"a standard key not in the mapping", {"codes", "\tENTER\t", "\tSTANDBY\t"}},
        {"a line without values", {"codes", "\tPID0070\t8\t26\n", "\tPID0070\n"}},
        {"more than eight values", {"codes", "\tPID0070\t5\t26\n", "\tPID0070\t1\t2\t3\t4\t5\t6\t7\t8\t9\n"}},
        {"a value that is no number", {"codes", "\tPID0070\t5\t26\n", "\tPID0070\t5\tx\n"}},
        {"a negative value", {"codes", "\tPID0070\t5\t26\n", "\tPID0070\t-5\t26\n"}},
        {"a protocol id over 8 bytes", {"codes", "\tPID0070\t5\t26\n", "\tPID000070\t5\t26\n"}},
        {"a remote without a name", {"codes", "Zeta_B\tEject", "\tEject"}},
        {"a key name that no layout has", {"mapping", "key EJECT     OPEN", "key EJECT     EJECT"}},
        {"a standard key listed twice", {"mapping", "key ENTER", "key OK"}},
        {"a category listed twice", {"mapping", "              VCR", "              VCR Blu-Ray"}},
        {"a lower-case device type", {"mapping", "type DVD ", "type Dvd "}},
        {"a device type name over 8 bytes", {"mapping", "type DVD ", "type DISCPLAYER "}},
        {"a device type listed twice", {"mapping", "type DVD ", "type TV "}},
        {"more than ten device types",
         {"mapping", "type DVD",
          "type A\ntype B\ntype C\ntype D\ntype E\ntype F\ntype G\ntype H\ntype I\ntype DVD"}},
        {"a device type after the keys", {"mapping", "key ENTER", "key ENTER\ntype LATE Tapes"}},
        {"categories not under a type", {"mapping", "key ENTER", "key ENTER\n    Tapes"}},
        {"a remote of a category as brand without its maker",
         {"codes", "TVs\tAcme\tAcme_T1", "TVs\tVCR\tAcme_T1"}},
        {"a remote of a folder without its maker", {"mapping", "key ENTER", "key ENTER\nfolder Acme"}},
        {"a spelling that no remote uses", {"mapping", "key ENTER", "key ENTER\nbrand Zeta Zetta"}},
        {"a folder that no remote uses", {"mapping", "key ENTER", "key ENTER\nfolder Nav_Unit"}},
        {"a spelling listed twice", {"mapping", "key ENTER", "key ENTER\nbrand Zeta ACME\nbrand Omega Acme"}},
        {"a maker without spellings", {"mapping", "key ENTER", "key ENTER\nbrand Zeta"}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Read(nullptr, c.edit)) << c.what;
}

// The default library is the same on every build: the generated files are what
// the sources give, byte for byte, however often they are read.
TEST(RemoteCollection, TheDefaultLibraryIsWhatItsSourcesGive) {
    tools::CollectionCounts counts;
    const auto first = ReadDefaultSources(&counts);
    const auto second = ReadDefaultSources(&counts);
    ASSERT_TRUE(first && second);
    const platform::Bytes codeList = BuildRemoteDbImage(first->codeList);
    const platform::Bytes keys = BuildKeysDbImage(first->KeyDbContent());
    EXPECT_EQ(BuildRemoteDbImage(second->codeList), codeList);
    EXPECT_EQ(BuildKeysDbImage(second->KeyDbContent()), keys);
    for (const auto& [name, image] : {std::pair{"remote.db", &codeList}, std::pair{"keysData.rif", &keys}}) {
        const auto file = platform::ReadFileBytes(testsupport::BuiltAppDir() + "data/" + name, 64u << 20);
        ASSERT_TRUE(file) << name;
        EXPECT_EQ(*file, platform::DeflateZlib(*image)) << name;
    }

    const testsupport::ScopedProtocolTable table(testsupport::BuiltAppDir() + "data/sys02.lib");
    ASSERT_TRUE(table.Loaded());
    EXPECT_TRUE(tools::ProtocolsFit(*first));
    std::printf(
        "collection: %d code lines of %d remotes; left out: %d lines without a brand, %d keys without a "
        "standard key, %d standard keys without a key of their device type, %d second codes for a key, "
        "%d remotes without keys\n",
        counts.lines, counts.remotes, counts.linesWithoutBrand, counts.keysWithoutStandardKey,
        counts.keysWithoutKeyName, counts.secondCodes, counts.remotesWithoutKeys);
}

// Where the collection's brand is no maker, the maker comes from the remote's
// name or from the mapping, where a spelling of one remote (also of one filed
// in a folder of its brand) goes before one of its brand and a maker may have
// several lines; a remote filed in a folder of its own is called by its file
// name; models that would meet once cut to 48 bytes stay apart, and a remote
// filed twice for one device type is listed once.
TEST(RemoteCollection, ListsEveryRemoteUnderItsMaker) {
    const std::string mapping =
        "type TV   TVs Car_Multimedia DVD_Players\n"
        "type DVD  Blu-Ray CD_Players\n"
        "key POWER POWER\n"
        "folder Nav_Unit\n"
        "brand Unknown  BrandUnknown Brand_Unknown Unknown-brand\n"
        "brand Sony     Sony_Experimental_unlock\n"
        "brand TCL      Roku/TCL_Roku_TV\n"
        "brand Chrysler Town_Country_UConnect\n"
        "brand Unknown  3D_Clock\n"
        "brand Acme     Costco/Acme_Fan BrandUnknown/ACME_SB1\n"
        "brand One_For_All Sony_Experimental_unlock/oneforall_captures/Blu_1633_sirc20\n";
    const std::string longName = "Acme_Home_Cinema_Receiver_With_A_Very_Long_Name_Variant_";
    const struct {
        const char* category;
        const char* brand;
        const char* remote;
    } remotes[] = {
        {"Car_Multimedia", "DVD_Players", "Lexus/Lexus_GX470_DVD_2008"},
        {"Car_Multimedia", "DVD_Players", "Town_Country_UConnect/VES_CH1"},
        {"Car_Multimedia", "CD_Players", "Kenwood/Kenwood_RC-406"},
        {"Car_Multimedia", "Nav_Unit", "Toyota/TOYOTA_AVALON_XLS_2003-2004"},
        {"TVs", "BrandUnknown", "Generic_TV"},
        {"TVs", "Brand_Unknown", "HDMI_Switch"},
        {"TVs", "Unknown-brand", "FlightBall"},
        {"TVs", "unknown", "Dvd_tv_player"},
        {"TVs", "3D_Clock", "3d_clock_color"},
        {"TVs", "Costco", "Acme_Fan"},
        {"TVs", "BrandUnknown", "ACME_SB1"},
        {"Blu-Ray", "Sony_Experimental_unlock", "oneforall_captures/Blu_1633_sirc20"},
        {"Blu-Ray", "Sony_Experimental_unlock", "Take2"},
        {"CD_Players", "Sony", "Sony_RM-R52_RCD-W500C/Sony_RM-R52_RCD-W500C_Deck-A"},
        {"CD_Players", "Sony", "Sony_RM-R52_RCD-W500C/Sony_RM-R52_RCD-W500C_Deck-B"},
        {"TVs", "Roku", "TCL_Roku_TV"},
        {"TVs", "Roku", "Roku_Standalone"},
        {"TVs", "Acme", "Acme_T1"},
        {"Blu-Ray", "Acme", "Acme_T1"},
        {"TVs", "Acme", "Acme/Universal_Remote"},
    };
    std::string codes;
    int value = 0;
    const auto add = [&](const std::string& category, const std::string& brand, const std::string& remote) {
        codes += category + "\t" + brand + "\t" + remote + "\tPower\tPOWER\tPID0070\t" +
                 std::to_string(++value) + "\t1\n";
    };
    for (const auto& r : remotes)
        add(r.category, r.brand, r.remote);
    add("TVs", "Acme", longName + "One");
    add("TVs", "Acme", longName + "Two");
    // One remote filed under two categories of one device type.
    codes += "TVs\tAcme\tAcme_S2\tPower\tPOWER\tPID0070\t99\t1\n"
             "Car_Multimedia\tAcme\tAcme_S2\tPower\tPOWER\tPID0070\t99\t1\n";

    const auto library = ReadSources(mapping, codes);
    ASSERT_TRUE(library);
    const std::string longCut = "Acme Home Cinema Receiver With A Very Long Nam";
    EXPECT_EQ(Listed(library->codeList), (std::vector<std::pair<std::string, std::string>>{
                                             {"Acme", "Acme Fan"},
                                             {"Acme", longCut + "~1"},
                                             {"Acme", longCut + "~2"},
                                             {"Acme", "Acme S2"},
                                             {"Acme", "ACME SB1"},
                                             {"Acme", "Acme T1"},
                                             {"Acme", "Acme T1"}, // a TV and a disc player
                                             {"Acme", "Acme/Universal Remote"},
                                             {"Chrysler", "VES CH1"},
                                             {"Kenwood", "Kenwood RC-406"},
                                             {"Lexus", "Lexus GX470 DVD 2008"},
                                             {"One For All", "oneforall captures/Blu 1633 sirc20"},
                                             {"Roku", "Roku Standalone"},
                                             {"Sony", "Sony RM-R52 RCD-W500C Deck-A"},
                                             {"Sony", "Sony RM-R52 RCD-W500C Deck-B"},
                                             {"Sony", "Take2"},
                                             {"TCL", "TCL Roku TV"},
                                             {"Toyota", "TOYOTA AVALON XLS 2003-2004"},
                                             {"Unknown", "3d clock color"},
                                             {"Unknown", "Dvd tv player"},
                                             {"Unknown", "FlightBall"},
                                             {"Unknown", "Generic TV"},
                                             {"Unknown", "HDMI Switch"},
                                         }));
}

// The default library lists a universal remote's captures of other makers'
// codes, which the collection files in one maker's folder, under the universal
// remote's maker; the folder's own remotes stay under the folder's maker.
TEST(RemoteCollection, TheDefaultLibraryListsAUniversalRemotesCapturesUnderItsMaker) {
    const auto library = ReadDefaultSources();
    ASSERT_TRUE(library);
    const auto listed = Listed(library->codeList);
    const std::pair<std::string, std::string> cases[] = {
        // Filed in "Sony Experimental unlock": captures of other makers' NEC,
        // NECext and Samsung32 codes, and of Sony's SIRC codes.
        {"One For All", "oneforall captures/Tv 3519 nec"},
        {"One For All", "oneforall captures/Dvd 0675 necext"},
        {"One For All", "oneforall captures/Dvd 0741 sam32"},
        {"One For All", "oneforall captures/Blu 1633 sirc20"},
        {"One For All", "oneforall captures/Dvd 1516 sirc20"},
        {"One For All", "OFA 8 Universal Remote"}, // the maker's own remote
        {"Sony", "1533"},                          // the folder's own remotes: Sony's codes
        {"Sony", "Take2"},
        {"Sony", "Unlock 0533"},
    };
    for (const auto& row : cases)
        EXPECT_TRUE(std::ranges::find(listed, row) != listed.end()) << row.first << " " << row.second;
    for (const auto& [maker, model] : listed)
        EXPECT_FALSE(maker == "Sony" && model.starts_with("oneforall")) << model;
}
