#include "data/CodeLibrary.h"

#include "data/Identify.h"
#include "data/ProtocolLibrary.h"
#include "ircode/FormatTree.h"

#include "platform/FileBytes.h"
#include "platform/TextCodec.h"
#include "platform/Zlib.h"
#include "support/DecodingFixtures.h"
#include "support/ScopedProtocolTable.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace {

constexpr int kPowerKey = 0;
constexpr int kOpenKey = 2; // SLEEP, named OPEN on disc players
constexpr int kNormalKeyCount = 43;

QString DataFile(const char* name) {
    return testsupport::BuiltAppDir() + "data/" + name;
}

class DefaultCodeLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        listResult_ = LoadRemoteDb(DataFile("remote.db"), list_);
        keysResult_ = LoadKeysDb(codes_, DataFile("keysData.rif"), image_);
        LoadKeyGroups(image_, blocks_);
    }

    // The model of that name under the brand of that name; nothing when there is none.
    static const CatalogueModel* FindModel(const std::string& brand, const std::string& model) {
        const auto found = std::find_if(list_.Brands.begin(), list_.Brands.end(),
                                        [&](const CatalogueBrand& b) { return b.Name == brand; });
        if (found == list_.Brands.end())
            return nullptr;
        const auto first = list_.Models.begin() + found->FirstModel;
        const auto end = first + ModelRunLength(list_, static_cast<int>(found - list_.Brands.begin()));
        const auto named = std::find_if(first, end, [&](const CatalogueModel& m) { return m.Name == model; });
        return named == end ? nullptr : &*named;
    }

    static inline CodeCatalogue list_;
    static inline std::vector<std::int32_t> codes_;
    static inline platform::Bytes image_;
    static inline std::vector<LibraryKeyBlock> blocks_;
    static inline int listResult_ = -1;
    static inline int keysResult_ = -1;
};

} // namespace

TEST_F(DefaultCodeLibrary, BothFilesLoadAndTheWritersReproduceThem) {
    ASSERT_EQ(listResult_, kRemoteDbLoaded);
    ASSERT_EQ(keysResult_, kKeysDbLoaded);
    for (const auto& [name, image] :
         {std::pair{"remote.db", BuildRemoteDbImage(list_)}, std::pair{"keysData.rif", platform::Bytes{}}}) {
        const auto packed = platform::ReadFileBytes(DataFile(name), platform::kMaxInflatedSize);
        ASSERT_TRUE(packed) << name;
        platform::Bytes inflated;
        ASSERT_EQ(platform::InflateZlib(*packed, inflated), platform::InflateResult::Ok) << name;
        EXPECT_EQ(image.empty() ? image_ : image, inflated) << name;
    }
}

// The breadth a user with a real device expects, and the figures of the library.
TEST_F(DefaultCodeLibrary, HoldsManyRealBrandsModelsAndCodes) {
    ASSERT_EQ(listResult_, kRemoteDbLoaded);
    EXPECT_EQ(list_.DeviceTypes.size(), 10u);
    for (const std::string& type : list_.DeviceTypes) {
        EXPECT_LE(type.size(), kDeviceTypeNameCapacity) << type;
        EXPECT_EQ(platform::UpperCp936(type), type);
    }
    const std::set<std::int32_t> distinct(codes_.begin(), codes_.end());
    int withPower = 0;
    for (const LibraryKeyBlock& block : blocks_)
        withPower += std::any_of(block.Items.begin(), block.Items.end(),
                                 [](const LibraryKey& key) { return key.KeyNumber == kPowerKey; });
    const double powerShare = blocks_.empty() ? 0 : 100.0 * withPower / static_cast<double>(blocks_.size());
    std::printf("default code library: %zu brands, %zu models, %zu code numbers, POWER in %.1f %% of %zu key "
                "blocks\n",
                list_.Brands.size(), list_.Models.size(), distinct.size(), powerShare, blocks_.size());
    EXPECT_GE(list_.Brands.size(), 500u);
    EXPECT_GE(list_.Models.size(), 1000u);
    EXPECT_GE(distinct.size(), 1000u);
    EXPECT_EQ(distinct.size(), codes_.size()); // one key block a code number
    EXPECT_GE(powerShare, 80.0);
}

// Every brand once in any letter case, with its own run of models; every model
// names an existing device type and a code number that has keys.
TEST_F(DefaultCodeLibrary, BrandsModelsAndCodesFitTogether) {
    ASSERT_EQ(listResult_, kRemoteDbLoaded);
    std::set<std::string> brands;
    std::size_t modelsInRuns = 0;
    for (std::size_t b = 0; b < list_.Brands.size(); ++b) {
        EXPECT_TRUE(brands.insert(platform::UpperCp936(list_.Brands[b].Name)).second) << list_.Brands[b].Name;
        const int run = ModelRunLength(list_, static_cast<int>(b));
        EXPECT_GE(run, 1) << list_.Brands[b].Name;
        modelsInRuns += static_cast<std::size_t>(run);
    }
    EXPECT_EQ(modelsInRuns, list_.Models.size());
    const std::set<std::int32_t> listed(codes_.begin(), codes_.end());
    std::set<std::int32_t> used;
    for (const CatalogueModel& model : list_.Models) {
        EXPECT_FALSE(model.Name.empty());
        EXPECT_LT(model.DeviceType, list_.DeviceTypes.size()) << model.Name;
        EXPECT_TRUE(listed.contains(model.CodeNumber)) << model.Name;
        used.insert(model.CodeNumber);
    }
    EXPECT_EQ(used, listed); // no code without a model
    for (const LibraryKeyBlock& block : blocks_) {
        EXPECT_GE(block.Code, 1);
        EXPECT_LE(block.Code, kMaxCodeNumber);
        std::set<int> keys;
        for (const LibraryKey& key : block.Items) {
            EXPECT_LT(key.KeyNumber, kNormalKeyCount) << block.Code;
            EXPECT_TRUE(keys.insert(key.KeyNumber).second)
                << block.Code << " repeats key " << int{key.KeyNumber};
        }
    }
}

TEST_F(DefaultCodeLibrary, EveryKeyResolvesInTheDefaultProtocolLibrary) {
    const testsupport::ScopedProtocolTable table(DataFile("sys02.lib"));
    ASSERT_TRUE(table.Loaded());
    ASSERT_FALSE(blocks_.empty());
    for (const LibraryKeyBlock& block : blocks_) {
        ASSERT_FALSE(block.Items.empty()) << block.Code;
        for (const auto& key : block.Items) {
            const int format = FindFormatByPid(key.Pid);
            ASSERT_GE(format, 0) << block.Code << " " << key.Pid;
            // Values past the format's parameters stay zero.
            const int count = ProtocolTable[static_cast<std::size_t>(format)].Tree->ParamCount();
            for (int i = count; i < kKeyParamCount; ++i)
                EXPECT_EQ(key.Params[static_cast<std::size_t>(i)], 0) << block.Code << " " << key.Pid;
        }
    }
}

// The brands are makers: remotes the collection files under a category, under
// a spelling of "unknown" or of another maker, or under a product, place, shop
// or user's collection are listed under the maker their source names, else
// under "Unknown"; two remotes whose names differ only near the end stay apart.
TEST_F(DefaultCodeLibrary, RemotesAreListedUnderTheirMakers) {
    ASSERT_EQ(listResult_, kRemoteDbLoaded);
    const std::set<std::string> notMakers = {"DVD PLAYERS",
                                             "CD PLAYERS",
                                             "NAV UNIT",
                                             "DIFFUSER",
                                             "STEREO AMPLIFIERS",
                                             "BRANDUNKNOWN",
                                             "BRAND UNKNOWN",
                                             "UNKNOWN BRAND",
                                             "UNKNOWN-BRAND",
                                             "GENERIC UNKNOWN BRAND",
                                             "SONY EXPERIMENTAL UNLOCK",
                                             "3D CLOCK",
                                             "BLUETOOTH AMPLIFIER",
                                             "COSTCO",
                                             "HOTELS",
                                             "REMOTESREPLACED",
                                             "USER CREATED",
                                             "KANTO YU"};
    for (const CatalogueBrand& brand : list_.Brands)
        EXPECT_FALSE(notMakers.contains(platform::UpperCp936(brand.Name))) << brand.Name;

    const std::pair<const char*, const char*> listed[] = {
        {"Lexus", "Lexus GX470 DVD 2008"},           // a car's DVD player
        {"Kenwood", "Kenwood RC-406"},               // a car's CD player
        {"Chrysler", "VES CH1"},                     // filed under its car's name
        {"Unknown", "Szxlcom cams"},                 // "BrandUnknown"
        {"Unknown", "Quacker LED Speaker"},          // "Generic Unknown Brand"
        {"Sony", "Take2"},                           // "Sony Experimental unlock"
        {"Blaupunkt", "BLAUPUNKT SB1021"},           // "BrandUnknown", named by the remote
        {"Samsung", "UniversalSamsungFF"},           // "User Created"
        {"OmniBreeze", "OmniBreeze"},                // "Costco"
        {"Unknown", "Hilton Connected Room Remote"}, // "Hotels": a hotel, not its remote's maker
        {"Unknown", "3d clock color"},               // "3D Clock"
        {"Kanto", "Kanto YU5"},                      // "Kanto YU"
        {"TCL", "TCL Roku Remote"},                  // filed under the sets' system
        {"Sony", "Sony RM-R52 RCD-W500C Deck-A"},    // filed in a folder of its own
        {"Sony", "Sony RM-R52 RCD-W500C Deck-B"},
    };
    for (const auto& [brand, model] : listed)
        EXPECT_NE(FindModel(brand, model), nullptr) << brand << " " << model;
    EXPECT_EQ(FindModel("Roku", "TCL Roku Remote"), nullptr);
    const CatalogueModel* deckA = FindModel("Sony", "Sony RM-R52 RCD-W500C Deck-A");
    const CatalogueModel* deckB = FindModel("Sony", "Sony RM-R52 RCD-W500C Deck-B");
    ASSERT_TRUE(deckA && deckB);
    EXPECT_NE(deckA->CodeNumber, deckB->CodeNumber);

    // No row of the list twice.
    std::set<std::tuple<std::int32_t, std::string, std::uint16_t>> rows;
    for (const CatalogueModel& model : list_.Models)
        EXPECT_TRUE(rows.emplace(model.Owner, model.Name, model.DeviceType).second) << model.Name;
}

// Keys of real remotes as the collection gives them, found by brand and model.
TEST_F(DefaultCodeLibrary, RealRemotesKeepTheirCodes) {
    const struct {
        const char* brand;
        const char* model;
        int key;
        const char* pid;
        std::array<std::int32_t, 8> values;
    } cases[] = {
        {"Philips", "Philips 14GX8510", kPowerKey, "PID0043", {2, 0, 12}},
        {"Samsung", "Samsung", kPowerKey, "PID0299", {7, 7, 2}},
        {"Sony", "SonyTV", kPowerKey, "PID0070", {21, 1}},
        {"Panasonic", "Panasonic TX-40HX800B", kPowerKey, "PID0061", {128, 0, 61}},
        {"LG", "LG AKB73495301", kOpenKey, "PID0299", {45, 45, 54}}, // a disc player's EJECT
    };
    for (const auto& c : cases) {
        const CatalogueModel* model = FindModel(c.brand, c.model);
        ASSERT_NE(model, nullptr) << c.brand << " " << c.model;
        std::vector<LibraryKey> items;
        FindKeyItems(image_, model->CodeNumber, items);
        const auto key = std::find_if(items.begin(), items.end(),
                                      [&](const LibraryKey& k) { return k.KeyNumber == c.key; });
        ASSERT_NE(key, items.end()) << c.model;
        EXPECT_EQ(key->Pid, c.pid) << c.model;
        EXPECT_EQ(key->Params, c.values) << c.model;
    }
}

// A result as its protocol id and the values a key keeps of it.
std::string Describe(const Identification& result) {
    std::vector<std::int64_t> values;
    for (const FormatParam& param : result.Params)
        if (!param.IsKind4)
            values.push_back(param.Value);
    return result.ProtocolId + "(" + decodingtest::ValuesText(values) + ")";
}

// Every key of the library sent once as a learning device records it: the
// identification finds the key's own format and values, and names them first
// for nearly all keys. The share named first and every miss, by format, are
// printed.
TEST_F(DefaultCodeLibrary, OurDecoderIdentifiesEveryKeyAsItsOwnCode) {
    const testsupport::ScopedProtocolTable table(DataFile("sys02.lib"));
    ASSERT_TRUE(table.Loaded());
    std::set<std::pair<std::string, std::array<std::int32_t, 8>>> sent;
    for (const LibraryKeyBlock& block : blocks_)
        for (const LibraryKey& key : block.Items)
            sent.emplace(key.Pid, key.Params);
    ASSERT_FALSE(sent.empty());

    struct Tally {
        int keys = 0;
        int notFirst = 0;
        std::string example; // the first miss and what was found instead
    };
    std::map<std::string, Tally> byFormat;
    int first = 0;
    for (const auto& [pid, params] : sent) {
        const int format = FindFormatByPid(pid);
        ASSERT_GE(format, 0) << pid;
        FormatTree& view = *ProtocolTable[static_cast<std::size_t>(format)].Tree;
        const auto count = static_cast<std::ptrdiff_t>(view.ParamCount());
        const std::vector<std::int64_t> values(params.begin(), params.begin() + count);
        std::vector<Identification> results;
        DecodeDurations(decodingtest::EncodeLearned(view, values, 1),
                        static_cast<std::int32_t>(view.RootRecord()->CarrierHz()), results);
        std::array<std::int64_t, kColumnCodeParamCount> expected{};
        std::copy(params.begin(), params.end(), expected.begin());
        auto isOwn = [&, &pid = pid](const Identification& r) {
            return r.ProtocolId == pid && KeyValuesOfResult(r) == expected;
        };
        EXPECT_TRUE(std::any_of(results.begin(), results.end(), isOwn))
            << pid << "(" << decodingtest::ValuesText(values) << ") is not among the results";
        Tally& tally = byFormat[pid];
        ++tally.keys;
        if (!results.empty() && isOwn(results.front())) {
            ++first;
            continue;
        }
        ++tally.notFirst;
        if (tally.example.empty()) {
            tally.example = pid + "(" + decodingtest::ValuesText(values) + ") as";
            for (const Identification& r : results)
                tally.example.append(" ").append(Describe(r));
        }
    }
    const double share = 100.0 * first / static_cast<double>(sent.size());
    std::printf("identified %d of %zu distinct keys of the library as their own code first (%.1f %%)\n",
                first, sent.size(), share);
    for (const auto& [pid, tally] : byFormat)
        if (tally.notFirst > 0)
            std::printf("  %s: %d of %d named another format first, e.g. %s\n", pid.c_str(), tally.notFirst,
                        tally.keys, tally.example.c_str());
    EXPECT_GE(share, 93.0);
}
