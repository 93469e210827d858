/*
 * Checks the default code library shipped with the built program: the zlib-packed model catalogue
 * `remote.db` and the key data `keysData.rif`. The fixture loads both files once for the whole
 * suite into static members. Each test then reads the catalogue (`list_`), the code numbers
 * (`codes_`) and the key image (`image_`), and `KeysOf` collects one code's key items from that
 * image. The tests cover a byte-exact rebuild of the catalogue, its breadth, each model's keys,
 * protocol lookup in `sys02.lib`, and the keys of one known model.
 */
#include "data/CodeLibrary.h"

#include "data/ProtocolLibrary.h"
#include "ircode/FormatTree.h"

#include "platform/Zlib.h"
#include "support/ScopedProtocolTable.h"
#include "support/TestPaths.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Key numbers of the twenty standard search keys: POWER, OK, AV, MUTE, VOL+,
// VOL-, CH+, CH-, UP, DOWN, LEFT, RIGHT and the digits 1 to 8.
constexpr int kStandardSearchKeys[] = {0,  24, 1, 9, 27, 28, 30, 29, 22, 26,
                                       23, 25, 6, 7, 8,  10, 11, 12, 14, 15};

QString DataFile(const char* name) {
    return testsupport::BuiltAppDir() + "data/" + name;
}

class DefaultCodeLibrary : public ::testing::Test {
protected:
    // Runs once before the first test. The load results are stored rather than asserted here, so a
    // failed load shows up as a failure of the first test, and the other tests run on whatever was
    // loaded.
    static void SetUpTestSuite() {
        listResult_ = LoadRemoteDb(DataFile("remote.db"), list_);
        keysResult_ = LoadKeysDb(codes_, DataFile("keysData.rif"), image_);
    }

    std::vector<LibraryKey> KeysOf(int code) const {
        std::vector<LibraryKey> items;
        FindKeyItems(image_, code, items);
        return items;
    }

    static inline CodeCatalogue list_;
    static inline std::vector<std::int32_t> codes_;
    static inline platform::Bytes image_;
    // Starts at -1 and is later compared with `kRemoteDbLoaded` or `kKeysDbLoaded`.
    static inline int listResult_ = -1;
    static inline int keysResult_ = -1;
};

} // namespace

TEST_F(DefaultCodeLibrary, BothFilesLoadAndTheWriterReproducesTheCodeList) {
    ASSERT_EQ(listResult_, kRemoteDbLoaded);
    ASSERT_EQ(keysResult_, kKeysDbLoaded);

    QFile file(DataFile("remote.db"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray packed = file.readAll();
    platform::Bytes inflated;
    ASSERT_EQ(platform::InflateZlib(std::span(reinterpret_cast<const std::uint8_t*>(packed.data()),
                                              static_cast<std::size_t>(packed.size())),
                                    inflated),
              platform::InflateResult::Ok);
    // The writer's output is compared with the inflated bytes of the file, not the packed ones, so
    // compression settings play no part in the match.
    EXPECT_EQ(BuildRemoteDbImage(list_), inflated);
}

TEST_F(DefaultCodeLibrary, HasTheBreadthAUserExpects) {
    EXPECT_GE(list_.DeviceTypes.size(), 6u);
    EXPECT_LE(list_.DeviceTypes.size(), 10u);
    // A device type name may hold any character except the lowercase ASCII letters a to z.
    for (const std::string& type : list_.DeviceTypes)
        EXPECT_TRUE(std::none_of(type.begin(), type.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            << type;
    EXPECT_GE(list_.Brands.size(), 20u);
    // Counts distinct code numbers: a code listed twice in `codes_` counts once.
    EXPECT_GE(std::set<int>(codes_.begin(), codes_.end()).size(), 60u);

    // An alias shares another brand's run, and some brand has several models.
    bool alias = false;
    bool severalModels = false;
    // Each pair of brands is compared once, because `other` only runs below `b`. Two brands with
    // the same `FirstModel` form an alias.
    for (std::size_t b = 0; b < list_.Brands.size(); ++b) {
        severalModels |= ModelRunLength(list_, static_cast<int>(b)) > 1;
        for (std::size_t other = 0; other < b; ++other)
            alias |= list_.Brands[b].FirstModel == list_.Brands[other].FirstModel;
    }
    EXPECT_TRUE(alias);
    EXPECT_TRUE(severalModels);
}

TEST_F(DefaultCodeLibrary, EveryModelsCodeHasItsDeviceTypesStandardKeys) {
    for (const CatalogueModel& model : list_.Models) {
        ASSERT_LT(model.DeviceType, list_.DeviceTypes.size()) << model.Name;
        ASSERT_NE(std::find(codes_.begin(), codes_.end(), model.CodeNumber), codes_.end()) << model.Name;
        const auto keys = KeysOf(model.CodeNumber);
        for (const auto& key : keys)
            for (std::int32_t value : key.Params)
                EXPECT_GE(value, 0) << model.Name;
        // Only TV models must carry all twenty standard keys; other device types get only the
        // non-negative parameter check.
        if (list_.DeviceTypes[model.DeviceType] != "TV")
            continue;
        for (int number : kStandardSearchKeys)
            EXPECT_TRUE(
                std::any_of(keys.begin(), keys.end(), [&](const auto& k) { return k.KeyNumber == number; }))
                << model.Name << " lacks key " << number;
    }
}

TEST_F(DefaultCodeLibrary, EveryKeyResolvesInTheDefaultProtocolLibrary) {
    const testsupport::ScopedProtocolTable table(DataFile("sys02.lib"));
    ASSERT_TRUE(table.Loaded());
    for (int code : codes_) {
        const auto keys = KeysOf(code);
        ASSERT_FALSE(keys.empty()) << code;
        for (const auto& key : keys) {
            // A negative index means the Pid is missing from the loaded table.
            const int format = FindFormatByPid(key.Pid);
            ASSERT_GE(format, 0) << code << " " << key.Pid;
            // Values past the format's parameters stay zero.
            const int count = ProtocolTable[static_cast<std::size_t>(format)].Tree->ParamCount();
            // Indexes from the format's own parameter count up to `kKeyParamCount` must hold zero.
            for (int i = count; i < kKeyParamCount; ++i)
                EXPECT_EQ(key.Params[static_cast<std::size_t>(i)], 0) << code << " " << key.Pid;
        }
    }
}

TEST_F(DefaultCodeLibrary, RecognisableCommands) {
    // A television of the RC5 family: standby is system 0, command 12; the
    // menu cursor "OK" is command 87, sent with the field bit clear.
    const auto model = std::find_if(list_.Models.begin(), list_.Models.end(),
                                    [](const CatalogueModel& m) { return m.Name == "21PT1354"; });
    ASSERT_NE(model, list_.Models.end());
    const auto keys = KeysOf(model->CodeNumber);
    auto key = [&](int number) {
        const auto found =
            std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.KeyNumber == number; });
        // A missing key yields a default `LibraryKey`, so the checks below fail instead of
        // dereferencing `end()`.
        return found == keys.end() ? LibraryKey{} : *found;
    };
    EXPECT_EQ(key(0).Pid, "PID0043");
    // The brace list fills the first three of eight entries and zero-fills the other five, so the
    // trailing parameters must be zero as well.
    EXPECT_EQ(key(0).Params, (std::array<std::int32_t, 8>{2, 0, 12}));
    EXPECT_EQ(key(24).Params, (std::array<std::int32_t, 8>{0, 0, 23}));
}
