// The code editor's request for an entry of the user database: the slots of
// the model's key table with their key numbers and key codes, the entry's
// records laid on them by position.
#include "app/codes/EntryEditRequest.h"

#include "support/CodeSets.h"
#include "support/FormatBuilder.h"
#include "support/ScopedProtocolTable.h"

#include <gtest/gtest.h>

namespace {

// Tests that EntryEditRequest copies an entry's identity fields into a code edit request and lays
// the entry's records onto the model's key slots by position. Format builds a table format with a
// chosen number of parameters. Record builds a record whose key number, key code, format index and
// protocol name the test expects to be replaced. The ScopedProtocolTable is created before the
// request is built, because the expected format indexes 0 and 1 are positions in that table, found
// through each record's pid.
FormatTree Format(const char* pid, const char* name, int params) {
    testsupport::FormatBuilder builder;
    // Carrier, timing, symbols and frame are the same for every format here; only the pid, the
    // name and the parameter count differ between calls.
    builder.Pid(pid).Name(name).Carrier(38000).Unit(560).Symbols({"1,-1", "1,-3"}).Frame(1).Period(200000);
    builder.Fixed(1, "9000,-4500");
    for (int k = 0; k < params; ++k)
        builder.Field(std::uint32_t(2 + k), 8).Param();
    return builder.Build();
}

MyDatabaseKey Record(const char* pid, const char* name, std::initializer_list<std::int64_t> params) {
    MyDatabaseKey key;
    key.KeyNumber = 77; // never taken: the slot keeps its column's number
    // Also replaced: the expected key codes 10, 11, 12, 66, 67 and 68 come from the model, not
    // from the 99 stored here.
    key.KeyCode = 99;
    key.Name = name;
    key.Pid = pid;
    // The stored index and name are not used: the expected slots take index 0 or 1 and the name
    // "NEC" or "One" from the table.
    key.FormatIndex = 5;
    key.ProtocolName = "stored name";
    std::size_t k = 0;
    for (const std::int64_t v : params)
        key.Params[k++] = v;
    return key;
}

TEST(EntryEditRequestTest, LaysTheRecordsOnTheColumnsOfTheModel) {
    testsupport::ScopedProtocolTable table{{Format("PID0045", "NEC", 2), Format("PID0007", "One", 1)}};
    MyDatabaseEntry entry;
    entry.Id = "12";
    entry.Device = "TV";
    entry.Brand = "Acme";
    entry.Model = "RC-1";
    // The first pid has spaces around it yet still finds format 0. PID9999 is in no table, an
    // empty pid has no format, and the seventh record ("BEYOND") has no slot to land on.
    entry.Keys = {Record(" PID0045 ", "POWER", {0x12, 0x34}), Record("PID9999", "LOST", {1}),
                  Record("PID0007", "MUTE", {5, 6}),          Record("", "NONE", {}),
                  Record("PID0045", "CH+", {1, 2}),           Record("PID0045", "SHIFT1", {3, 4}),
                  Record("PID0045", "BEYOND", {7, 8})};

    // Three keys with a shift layer give six slots: key numbers 0 to 2 and 43 to 45, key codes 10
    // to 12 and 66 to 68, as the helper sets them.
    const CodeSet model = testsupport::CodeSetWithKeys(3, true);
    // The entry index 4 is passed through unchanged into entryIndex.
    const app::CodeEditRequest request = app::EntryEditRequest(model, entry, 4);
    EXPECT_EQ(request.device, QStringLiteral("TV"));
    EXPECT_EQ(request.brand, QStringLiteral("Acme"));
    EXPECT_EQ(request.model, QStringLiteral("RC-1"));
    EXPECT_EQ(request.entryId, QStringLiteral("12"));
    EXPECT_EQ(request.entryIndex, 4);
    // A request built from an entry starts out unsaved.
    EXPECT_FALSE(request.saved);

    // Both layers of three keys; the seventh record has no slot.
    const struct {
        int keyNumber;
        int keyCode;
        int format;
        const char* pid;
        const char* name;
        std::array<std::int64_t, 2> values;
    } expected[] = {
        {0, 10, 0, "PID0045", "POWER", {0x12, 0x34}},
        {1, 11, -1, "", "", {0, 0}},           // a protocol the table does not hold
        {2, 12, 1, "PID0007", "MUTE", {5, 0}}, // only as many values as the format has
        {43, 66, -1, "", "", {0, 0}},
        {44, 67, 0, "PID0045", "CH+", {1, 2}},
        {45, 68, 0, "PID0045", "SHIFT1", {3, 4}},
    };
    // Six slots for seven records: the model's slot count sets the size, and records past it are
    // dropped.
    ASSERT_EQ(request.keySlots.size(), std::size(expected));
    for (std::size_t c = 0; c < std::size(expected); ++c) {
        const ColumnCode& slot = request.keySlots[c];
        EXPECT_EQ(slot.KeyNumber, expected[c].keyNumber) << c;
        EXPECT_EQ(slot.KeyCode, expected[c].keyCode) << c;
        EXPECT_EQ(slot.FormatIndex, expected[c].format) << c;
        EXPECT_EQ(slot.Pid, expected[c].pid) << c;
        EXPECT_EQ(slot.Caption, expected[c].name) << c;
        EXPECT_EQ(slot.Params[0], expected[c].values[0]) << c;
        EXPECT_EQ(slot.Params[1], expected[c].values[1]) << c;
        // Only coded slots are checked for a protocol name, and it must be the table's name, never
        // the record's "stored name".
        if (slot.FormatIndex >= 0) {
            EXPECT_EQ(slot.ProtocolName, slot.FormatIndex == 0 ? "NEC" : "One") << c;
        }
    }
}

// One record over four slots without a shift layer: slot 0 is coded, and slots 1 to 3 have format
// -1 and keep the key numbers 1 to 3 the model gives them.
TEST(EntryEditRequestTest, AnEntryWithFewerRecordsLeavesTheOtherSlotsEmpty) {
    testsupport::ScopedProtocolTable table{{Format("PID0045", "NEC", 2)}};
    MyDatabaseEntry entry;
    entry.Keys = {Record("PID0045", "POWER", {1, 2})};
    const app::CodeEditRequest request =
        app::EntryEditRequest(testsupport::CodeSetWithKeys(4, false), entry, 0);
    ASSERT_EQ(request.keySlots.size(), 4u);
    EXPECT_EQ(request.keySlots[0].FormatIndex, 0);
    for (std::size_t c = 1; c < 4; ++c) {
        EXPECT_EQ(request.keySlots[c].FormatIndex, -1) << c;
        EXPECT_EQ(request.keySlots[c].KeyNumber, int(c)) << c;
    }
}

} // namespace
