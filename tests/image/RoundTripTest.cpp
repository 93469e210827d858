#include "image/ClassicImage.h"
#include "image/DownloadImage.h"
#include "image/ReadBackDecoding.h"

#include "ImageFixtures.h"
#include "data/ModelLoading.h"
#include "data/ProtocolLibrary.h"
#include "ircode/ProtocolEngine.h"
#include "support/DefaultCodeSets.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using imagetest::Bytes;

struct Family {
    const char* Name;
    std::int32_t ModelId;
    bool Usb;
};

std::ostream& operator<<(std::ostream& out, const Family& family) {
    return out << family.Name;
}

constexpr int KeysPerFormat = 50;

// A code set of the model with its pages from the user database and no code.
CodeSet EmptyModel(const std::vector<RemoteModel>& models, const Family& family) {
    CodeSet info;
    EXPECT_TRUE(LoadRemoteModel(info, models, family.ModelId, family.Usb, false));
    for (int p = 0; p < info.PageCount; ++p) {
        ResetPageKeys(info, p, true);
        info.PageStatus[static_cast<std::size_t>(p)] = 1;
    }
    return info;
}

// Random values within each parameter's width.
std::vector<std::array<std::int64_t, 8>> RandomValues(int format, std::mt19937& random) {
    const FormatTree& tree = *ProtocolTable[static_cast<std::size_t>(format)].Tree;
    std::vector<FormatParam> params;
    tree.CollectParams(false, params);
    const int bits = tree.BitsPerSymbol();
    std::vector<std::array<std::int64_t, 8>> sets(KeysPerFormat);
    for (auto& values : sets)
        for (std::size_t j = 0; j < params.size() && j < values.size(); ++j) {
            const int width = std::min(params[j].Width * bits, 32);
            values[j] = static_cast<std::int64_t>(random() & ((std::uint64_t{1} << width) - 1));
        }
    return sets;
}

// Builds the image, reads it back as the remote would hand it over and
// decodes it into a fresh code set of the model; the keys that come back
// differently, in plain words.
std::string RoundTrip(const std::vector<RemoteModel>& models, const Family& family, int format,
                      std::mt19937& random) {
    CodeSet written = EmptyModel(models, family);
    const auto sets = RandomValues(format, random);
    std::size_t next = 0;
    for (int p = 0; p < written.PageCount && next < sets.size(); ++p)
        for (int k = 0; k < written.KeyCount && next < sets.size(); ++k) {
            ColumnCode& key = written.Keys[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)];
            key.FormatIndex = format;
            key.Params = sets[next++];
        }
    std::size_t secondArea = 0;
    Bytes data;
    if (family.Usb) {
        CodeDataWork work;
        if (MakeDownloadImage(written, work) != ImageResult::Built)
            return "not built";
        data = imagetest::UsbReadBack(written.ImageData, secondArea);
    } else {
        const ClassicImageResult built = MakeClassicImage(written);
        if (built.Status != ClassicImageStatus::Built)
            return std::string("refused: ") + BlockRefusalText(built.Refusal);
        data = imagetest::ClassicReadBack(written.ImageData, secondArea);
    }
    CodeSet read = EmptyModel(models, family);
    const ReadBackStatus status = DecodeReadBack(data, secondArea, read);
    std::string wrong;
    if (status != ReadBackStatus::Decoded)
        wrong += "status " + std::to_string(static_cast<int>(status)) + "; ";
    const int paramCount = ProtocolTable[static_cast<std::size_t>(format)].Tree->ParamCount();
    for (int p = 0; p < written.PageCount; ++p)
        for (int k = 0; k < written.KeyCount; ++k) {
            const ColumnCode& a = written.Keys[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)];
            const ColumnCode& b = read.Keys[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)];
            bool same = a.FormatIndex == b.FormatIndex;
            for (int j = 0; j < paramCount && same; ++j)
                same = a.Params[static_cast<std::size_t>(j)] == b.Params[static_cast<std::size_t>(j)];
            if (!same)
                wrong += "page " + std::to_string(p) + " key " + std::to_string(k) + "; ";
        }
    return wrong;
}

class RoundTripTest : public ::testing::TestWithParam<Family> {
protected:
    testsupport::ScopedDefaultLibrary library_;
};

TEST_P(RoundTripTest, EveryCompilableFormatComesBackWithItsValues) {
    ASSERT_TRUE(library_.Loaded());
    const int frameTries = SharedEngine.MaxFrameTries;
    std::mt19937 random(20261213);
    std::string outcomes;
    for (int f = 0; f < static_cast<int>(ProtocolTable.size()); ++f) {
        const std::string wrong = RoundTrip(library_.Models(), GetParam(), f, random);
        if (!wrong.empty())
            outcomes += ProtocolTable[static_cast<std::size_t>(f)].Tree->RootRecord()->ProtocolId() + ": " +
                        wrong.substr(0, 60) + "\n";
    }
    // PID0119 has no family-0 block: only family-1 remotes play it, from a fixed table.
    const char* expected = GetParam().Usb ? "" : "PID0119: refused: PID0119 has no family-0 block\n";
    EXPECT_EQ(outcomes, expected);
    EXPECT_EQ(SharedEngine.MaxFrameTries, frameTries);
}

INSTANTIATE_TEST_SUITE_P(Families, RoundTripTest,
                         ::testing::Values(Family{"family0", 0x0A0A, false}, Family{"family1", 0x0A0B, true}),
                         [](const ::testing::TestParamInfo<Family>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
