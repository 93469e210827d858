/*
 * Checks the code-library reader against a small catalogue and codes source, written into a
 * temporary folder and read back with a fixed key numbering. One test checks the catalogue and key
 * blocks built from the good sources. Another applies broken variants, each made by one text edit,
 * and expects every read to fail. A third loads the built system protocol library and checks that
 * protocols exist and take the given number of parameters.
 */
#include "CodeSource.h"
#include "SourceFixtures.h"

#include "data/ProtocolLibrary.h"
#include "support/ScopedProtocolTable.h"
#include "support/TestPaths.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// Tab-indented lines under a brand are its models, given as a code number and then a name that may
// hold spaces, as in "A 100".
const char* const kCatalogue = R"(# two types, a brand with an alias and two models, a second brand
type TV POWER OK
type AUDIO POWER
brand ACME
	model 7 T-1
	model 9 A 100
alias ACMA = ACME
brand OTHER
	model 7 X2
)";

// In a code line, $1 and $2 take a key's values from the named table and ~$1 its complement: POWER
// 30 gives 122 133 30 225, as 255 - 30 = 225.
const char* const kCodes = R"(table tv
	POWER 2 12
	OK 0 23
table amp
	POWER 30
code 7 TV PID0045 $1 3 $2 table tv
code 9 AUDIO PID0295 122 133 $1 ~$1 table amp
)";

// Writes both sources with the edit and reads them back.
std::optional<tools::CodeLibrary> Read(const toolstest::SourceEdit& edit = {}) {
    QTemporaryDir dir;
    const auto paths = toolstest::WriteSources(dir, {{"catalogue", kCatalogue}, {"codes", kCodes}}, edit);
    // POWER is key 0 and OK key 24; MUTE is numbered but no table uses it.
    return tools::ReadCodeLibrary(paths[0], paths[1],
                                  toolstest::NumberingOf({{"POWER", 0}, {"OK", 24}, {"MUTE", 9}}));
}

// Parameters left out of the eight are zero, as array aggregate initialisation gives.
LibraryKey Key(const char* pid, std::uint8_t number, std::array<std::int32_t, 8> params) {
    return {pid, number, params};
}

} // namespace

TEST(CodeSource, BuildsTheCodeListAndTheKeyBlocks) {
    const auto library = Read();
    ASSERT_TRUE(library);
    const CodeCatalogue& list = library->codeList;
    // Device types keep the order of their lines.
    EXPECT_EQ(list.DeviceTypes, (std::vector<std::string>{"TV", "AUDIO"}));
    // The alias ACMA shares ACME's first model index 0; OTHER points at index 2, where X2 sits in
    // Models, after ACME's two models.
    EXPECT_EQ(list.Brands, (std::vector<CatalogueBrand>{{"ACME", 0}, {"ACMA", 0}, {"OTHER", 2}}));
    // A model takes the device type of its code.
    EXPECT_EQ(list.Models,
              (std::vector<CatalogueModel>{{0, "T-1", 0, 7}, {0, "A 100", 1, 9}, {2, "X2", 0, 7}}));

    const KeyDatabaseContent content = library->KeyDbContent();
    // Code 7 lands in group 0 and code 9 in group 1, with one slot each.
    ASSERT_EQ(content.Groups.size(), 2u);
    ASSERT_EQ(content.Groups[0].Slots.size(), 1u);
    EXPECT_EQ(content.Groups[0].Slots[0]->CodeText, "7");
    // Keys follow the table's line order, POWER (0) before OK (24); for code 7, the pattern $1 3
    // $2 turns OK 0 23 into 0, 3, 23.
    EXPECT_EQ(content.Groups[0].Slots[0]->Items,
              (std::vector<LibraryKey>{Key("PID0045", 0, {2, 3, 12}), Key("PID0045", 24, {0, 3, 23})}));
    ASSERT_EQ(content.Groups[1].Slots.size(), 1u);
    EXPECT_EQ(content.Groups[1].Slots[0]->Items,
              (std::vector<LibraryKey>{Key("PID0295", 0, {122, 133, 30, 225})}));
}

TEST(CodeSource, RefusesSourcesThatBreakARule) {
    // Each case pairs a description with an edit that breaks one rule of the otherwise good
    // sources; an empty replacement deletes the matched text.
    const toolstest::BrokenSource cases[] = {
        {"a TV code without OK", {"codes", "\tOK 0 23\n", ""}},
        {"a key name not in the numbering", {"codes", "\tOK 0 23", "\tENTER 0 23"}},
        {"a key twice in a table", {"codes", "\tOK 0 23", "\tPOWER 0 23"}},
        {"a negative value", {"codes", "POWER 30", "POWER -30"}},
        {"a value the entry lacks", {"codes", "~$1", "~$2"}},
        {"a complement above one byte", {"codes", "POWER 30", "POWER 300"}},
        {"a code number twice", {"codes", "code 9 AUDIO", "code 7 AUDIO"}},
        {"a device type not in the catalogue", {"codes", "code 9 AUDIO", "code 9 CD"}},
        {"a table defined below", {"codes", "table amp\n\tPOWER 30\n", ""}},
        {"more than eight values", {"codes", "122 133 $1 ~$1", "1 2 3 4 5 6 7 8 9"}},
        {"a model of a missing code", {"catalogue", "model 9", "model 8"}},
        {"a code no model uses", {"catalogue", "\tmodel 9 A 100\n", ""}},
        {"an alias of a later brand", {"catalogue", "ACMA = ACME", "ACMA = OTHER"}},
        {"a brand without models", {"catalogue", "brand OTHER\n\tmodel 7 X2\n", "brand OTHER\n"}},
        {"a brand without models before another", {"catalogue", "brand OTHER", "brand EMPTY\nbrand OTHER"}},
        {"a model before any brand", {"catalogue", "brand ACME\n", ""}},
        {"a lower-case device type", {"catalogue", "type AUDIO", "type Audio"}},
        {"a device type name over 8 bytes", {"catalogue", "type AUDIO", "type AMPLIFIER"}},
        {"a brand name over 28 bytes", {"catalogue", "brand OTHER", "brand OTHER AND ANOTHER AND A THIRD"}},
    };
    // The description is printed with any case that still reads.
    for (const auto& c : cases)
        EXPECT_FALSE(Read(c.edit)) << c.what;
}

TEST(CodeSource, ProtocolsMustExistWithTheirParameterCount) {
    // ProtocolsFit is judged against the protocol table loaded from the built sys02.lib.
    const testsupport::ScopedProtocolTable table(testsupport::BuiltAppDir() + "data/sys02.lib");
    ASSERT_TRUE(table.Loaded());
    const auto good = Read();
    const auto unknown = Read({"codes", "PID0045", "PID0999"});
    // Dropping $2 leaves code 7 with two values where PID0045 takes three.
    const auto tooFew = Read({"codes", "$1 3 $2", "$1 3"});
    // All three libraries must read; only ProtocolsFit is expected to tell them apart.
    ASSERT_TRUE(good && unknown && tooFew);
    EXPECT_TRUE(tools::ProtocolsFit(*good));
    EXPECT_FALSE(tools::ProtocolsFit(*unknown));
    EXPECT_FALSE(tools::ProtocolsFit(*tooFew));
}
