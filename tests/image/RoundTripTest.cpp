/*
 * Builds a code set with random values for each protocol format, writes it into an emulated remote
 * of each family and checks that decoding the read-back data gives the same formats and values.
 * RoundTrip fills an EmptyModel with RandomValues, builds a download image for family 1 or a
 * classic image for family 0, and hands written.ImageData to EmulatedRemote::WriteAndRead.
 * WriteAndRead runs a write job and then a read job through MemoryTransfer, and LastResult
 * collects what each job ends with. The read-back bytes are decoded into a second EmptyModel and
 * compared key by key. One remote and one random generator serve every format of a family in turn,
 * so each format overwrites the previous one and draws the next part of the same random sequence.
 */
#include "image/ClassicImage.h"
#include "image/DownloadImage.h"
#include "image/ReadBackDecoding.h"

#include "ImageFixtures.h"
#include "data/ModelLoading.h"
#include "data/ProtocolLibrary.h"
#include "device/DeviceManager.h"
#include "device/EmulatedRemotes.h"
#include "device/MemoryTransfer.h"
#include "ircode/ProtocolEngine.h"
#include "platform/EmulatedHidBus.h"
#include "support/DefaultCodeSets.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace {

using imagetest::Bytes;

// The suite's parameter: Name names each instantiation and is printed on failure, and Usb picks
// both the emulated program and the image builder.
struct Family {
    const char* Name;
    std::int32_t ModelId;
    bool Usb;
    // Index into kProductTable, which supplies the bus name and the product filter.
    int Product; // of the device the remote is reached through
};

// Lets gtest print a Family by its name instead of its bytes.
std::ostream& operator<<(std::ostream& out, const Family& family) {
    return out << family.Name;
}

// Keeps what a transfer ends with.
class LastResult final : public TransferReporter {
public:
    void status(TransferStatus) override {}
    void unitAccepted() override {}
    void badAnswer(std::span<const std::uint8_t, 3>) override {}
    void stepStarted(int) override {}
    void progress(int) override {}
    void writeBegun() override {}
    void failed(const TransferFailure&) override {}
    // Only the final report is kept; count and read-back are stored together under the mutex so
    // Result never returns a mix of two reports.
    void done(int count, const ReadBack& readBack) override {
        std::lock_guard lock(mutex_);
        count_ = count;
        readBack_ = readBack;
    }
    // Returns copies; if done was never called the count stays 0, which WriteAndRead counts as a
    // failed transfer.
    std::pair<int, ReadBack> Result() const {
        std::lock_guard lock(mutex_);
        return {count_, readBack_};
    }

private:
    mutable std::mutex mutex_;
    int count_ = 0;
    ReadBack readBack_;
};

// A remote of the family on an emulated bus, reached through a device object
// as the program reaches it; its waits shortened.
class EmulatedRemote {
public:
    explicit EmulatedRemote(const Family& family) : link_(bus_) {
        std::shared_ptr<platform::DeviceProgram> program;
        // Family-1 remotes also need the product number; family-0 remotes take only the model id.
        if (family.Usb)
            program = std::make_shared<EmulatedFamily1Remote>(family.Product,
                                                              static_cast<std::uint16_t>(family.ModelId));
        else
            program = std::make_shared<EmulatedFamily0Remote>(static_cast<std::uint16_t>(family.ModelId));
        const ProductEntry& entry = kProductTable[static_cast<std::size_t>(family.Product)];
        bus_.addDevice(QString::fromLatin1(entry.name), 0x04D9, 0xE002, std::move(program));
        // The device manager then finds only devices of this product's kind.
        link_.setProductFilter(entry.kind);
        timings_.answerMs = 80;
        timings_.family1ReadMs = 60;
        timings_.badAnswerPauseMs = timings_.goneReadPauseMs = timings_.goneWritePauseMs = 5;
        timings_.failedWritePauseMs = timings_.headToDataMs = timings_.headAttemptMs = 5;
        timings_.retryMs = timings_.notIdentifiedMs = timings_.devicePollMs = 5;
        timings_.endOfReadGapMs = 1;
    }

    // Writes the image and reads the remote back with its key code area.
    std::pair<bool, ReadBack> WriteAndRead(bool usb, const Bytes& image) {
        // Both transfers must report a positive count; the read-back returned is the one from the
        // read job.
        const int written = Transfer(TransferJob::Write(usb, image)).first;
        const auto [read, readBack] = Transfer(TransferJob::Read(usb, false));
        return {written > 0 && read > 0, readBack};
    }

private:
    // A fresh reporter and stop flag for each job; the stop flag is never raised, and the result
    // is taken once Run has returned.
    std::pair<int, ReadBack> Transfer(const TransferJob& job) {
        LastResult result;
        StopFlag stop;
        MemoryTransfer(port_, result, stop, timings_).Run(job);
        return result.Result();
    }

    // Members are built in declaration order, so bus_ must come before link_, and link_ before
    // port_, since each is built from the one before.
    platform::EmulatedHidBus bus_;
    DeviceManager link_;
    LinkReportPort port_{link_};
    TransferTimings timings_;
};

// The number of keys given a code per format, or fewer if the model has fewer pages times keys.
constexpr int KeysPerFormat = 50;

// A code set of the model with its pages from the user database and no code.
CodeSet EmptyModel(const std::vector<RemoteModel>& models, const Family& family) {
    CodeSet info;
    // A model that fails to load is only reported; the code set is still returned and used.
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
            // The width is capped at 32 bits, which is as many bits as one mt19937 draw holds; for
            // example 4 digits of 2 bits give a width of 8 and the mask 0xFF.
            const int width = std::min(params[j].Width * bits, 32);
            values[j] = static_cast<std::int64_t>(random() & ((std::uint64_t{1} << width) - 1));
        }
    return sets;
}

// Builds the image, writes it into the emulated remote, reads the remote back
// and decodes what it hands over into a fresh code set of the model; the keys
// that come back differently, in plain words.
std::string RoundTrip(const std::vector<RemoteModel>& models, const Family& family, int format,
                      std::mt19937& random, EmulatedRemote& remote) {
    CodeSet written = EmptyModel(models, family);
    const auto sets = RandomValues(format, random);
    std::size_t next = 0;
    // Keys are filled page by page, key by key, until the value sets run out.
    for (int p = 0; p < written.PageCount && next < sets.size(); ++p)
        for (int k = 0; k < written.KeyCount && next < sets.size(); ++k) {
            ColumnCode& key = written.Keys[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)];
            key.FormatIndex = format;
            key.Params = sets[next++];
        }
    if (family.Usb) {
        CodeDataWork work;
        if (MakeDownloadImage(written, work) != ImageResult::Built)
            return "not built";
    } else {
        const ClassicImageResult built = MakeClassicImage(written);
        if (built.Status != ClassicImageStatus::Built)
            return std::string("refused: ") + BlockRefusalText(built.Refusal);
    }
    // The image sent is the one the builder left in written.ImageData.
    const auto [transferred, readBack] = remote.WriteAndRead(family.Usb, written.ImageData);
    if (!transferred)
        return "transfer failed";
    const std::span<const std::uint8_t> data = readBack.bytes;
    const std::size_t secondArea = static_cast<std::size_t>(readBack.secondAreaOffset);
    CodeSet read = EmptyModel(models, family);
    // A fresh model is decoded into so nothing from the written set can leak into the comparison.
    const ReadBackStatus status = DecodeReadBack(data, secondArea, read);
    std::string wrong;
    if (status != ReadBackStatus::Decoded)
        wrong += "status " + std::to_string(static_cast<int>(status)) + "; ";
    // Only the format's own parameters are compared; keys left empty must also match, as both sets
    // start reset.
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
    testsupport::ScopedFixtureLibrary library_;
};

TEST_P(RoundTripTest, EveryCompilableFormatComesBackWithItsValues) {
    ASSERT_TRUE(library_.Loaded());
    // Saved so the test can check that the round trips leave the shared engine's limit as it was.
    const int frameTries = SharedEngine.MaxFrameTries;
    std::mt19937 random(20261213);
    EmulatedRemote remote(GetParam());
    std::string outcomes;
    for (int f = 0; f < static_cast<int>(ProtocolTable.size()); ++f) {
        // Each format's mismatch text is cut to 60 characters to keep the report short.
        const std::string wrong = RoundTrip(library_.Models(), GetParam(), f, random, remote);
        if (!wrong.empty())
            outcomes += ProtocolTable[static_cast<std::size_t>(f)].Tree->RootRecord()->ProtocolId() + ": " +
                        wrong.substr(0, 60) + "\n";
    }
    // PID0119 has no family-0 block: only family-1 remotes play it, from a fixed table.
    const char* expected = GetParam().Usb ? "" : "PID0119: refused: PID0119 has no family-0 block\n";
    EXPECT_EQ(outcomes, expected);
    EXPECT_EQ(SharedEngine.MaxFrameTries, frameTries);
}

// The lambda turns each Family into its gtest name, such as family1_product3.
INSTANTIATE_TEST_SUITE_P(Families, RoundTripTest,
                         ::testing::Values(Family{"family0", 0x0A0A, false, 0},
                                           Family{"family1_product3", 0x0A0B, true, 3},
                                           Family{"family1_product5", 0x0A0B, true, 5}),
                         [](const ::testing::TestParamInfo<Family>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
