// Makes the seed corpora of the fuzz targets from the default data set:
//   quz_fuzz_seeds <data folder> <seed folder>
// Each target's corpus is the sub folder named for the target.
#include "FuzzSupport.h"
#include "ImageRoundTripInput.h"
#include "ReadBackLayout.h"
#include "ShareFixtures.h"

#include "data/ProtocolLibrary.h"
#include "data/RemoteModels.h"
#include "image/ClassicImage.h"
#include "image/DownloadImage.h"
#include "image/ReadBackDecoding.h"
#include "ircode/Formula.h"
#include "ircode/ProtocolEngine.h"
#include "online/ShareRecords.h"
#include "platform/FileBytes.h"
#include "platform/Zlib.h"
#include "userdata/UserDatabase.h"

#include <QDir>

#include <cstdio>
#include <string>
#include <vector>

namespace {

QString dataDir;
QString seedDir;

platform::Bytes DataFile(const char* name) {
    const auto bytes = platform::ReadFileBytes(dataDir + u'/' + QLatin1String(name), 256u << 20);
    fuzz::Require(bytes.has_value(), "a data file of the default set reads");
    return *bytes;
}

platform::Bytes Inflated(const platform::Bytes& compressed) {
    platform::Bytes inflated;
    fuzz::Require(platform::InflateZlib(compressed, inflated) == platform::InflateResult::Ok,
                  "a data file inflates");
    return inflated;
}

void Seed(const char* target, const QString& name, std::span<const std::uint8_t> bytes) {
    const QString folder = seedDir + u'/' + QLatin1String(target);
    QDir().mkpath(folder);
    fuzz::Require(platform::WriteFileBytes(folder + u'/' + name, bytes).ok(), "a seed is written");
}

void AppendI32(platform::Bytes& bytes, std::int32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
}

// The signal a format sends with small parameter values, as the identification
// target reads it: the carrier, then the durations.
platform::Bytes EncodedSignal(FormatTree& format) {
    ProtocolEngine engine;
    platform::Bytes seed;
    try {
        engine.SetFormat(&format);
        std::vector<std::int64_t> values(static_cast<std::size_t>(format.ParamCount()), 1);
        engine.SetParameterValues(values, false);
        engine.FrameRepeat = 1;
        if (!engine.Encode())
            return seed;
    } catch (const EncodeError&) {
        return seed;
    } catch (const FormulaError&) {
        return seed;
    }
    AppendI32(seed, static_cast<std::int32_t>(format.RootRecord()->CarrierHz()));
    for (int i = 0; i < engine.DurationCount; ++i)
        AppendI32(seed, engine.Durations[static_cast<std::size_t>(i)]);
    return seed;
}

void SeedProtocolLibraries() {
    for (const char* name : {"sys02.lib", "MyProtocol.lib"}) {
        const platform::Bytes file = DataFile(name);
        Seed("protocol_library", QLatin1String(name), file);
        Seed("protocol_library_content", QLatin1String(name), Inflated(file));
        Seed("zlib", QLatin1String(name), file);
    }
    LibraryFileContent content;
    fuzz::Require(ReadProtocolLibraryFile(dataDir + QStringLiteral("/sys02.lib"), true, content) == LibLoaded,
                  "the default protocol library reads");
    int index = 0;
    for (StoredFormat& format : content.Formats) {
        const QString name = QString::number(index++);
        platform::Bytes blob;
        fuzz::Require(WriteFormatBlob(format.Tree, blob), "a format writes");
        Seed("format_blob", name, blob);
        const std::string text = format.Tree.SaveToStream();
        Seed("format_text", name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        platform::Bytes codec = {1, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
        codec.insert(codec.end(), blob.begin(), blob.end());
        Seed("format_codec", name, codec);
        const platform::Bytes signal = EncodedSignal(format.Tree);
        if (!signal.empty())
            Seed("decode_durations", name, signal);
    }
}

void SeedCodeLibrary() {
    const platform::Bytes codes = DataFile("remote.db");
    Seed("code_list", QStringLiteral("remote.db"), codes);
    Seed("code_list_content", QStringLiteral("remote.db"), Inflated(codes));
    Seed("zlib", QStringLiteral("remote.db"), codes);
    const platform::Bytes keys = DataFile("keysData.rif");
    Seed("key_database", QStringLiteral("keysData.rif"), keys);
    Seed("key_database_content", QStringLiteral("keysData.rif"), Inflated(keys));
}

void SeedModels() {
    const platform::Bytes file = DataFile("model.mod");
    Seed("model_file", QStringLiteral("model.mod"), file);
    int index = 0;
    for (const RemoteModel& model : ParseModelFile(file))
        if (!model.Picture.empty())
            Seed("jpeg", QStringLiteral("model%1.jpg").arg(index++), model.Picture);
    const QStringList hotMaps = QDir(dataDir).entryList({QStringLiteral("Model*.hmt")}, QDir::Files);
    for (const QString& name : hotMaps)
        Seed("hot_map", name, DataFile(name.toLatin1().constData()));
    Seed("key_picture_file", QStringLiteral("hh.img"), DataFile("hh.img"));
}

void SeedTexts() {
    for (const char* name : {"keyname.ini", "Language.ini"})
        Seed("ini_file", QLatin1String(name), DataFile(name));
    platform::Bytes sil = DataFile("Language.sil");
    sil.resize(std::min<std::size_t>(sil.size(), 4096));
    sil.insert(sil.begin(), 31); // the cut capacity the target reads first
    Seed("text_routines", QStringLiteral("Language.sil"), sil);
}

// A small user database: an entry without keys, one with a coded and an empty
// key, and one with a double-byte name.
void SeedUserDatabase() {
    MyDatabaseKey coded;
    coded.KeyNumber = 1;
    coded.KeyCode = 12;
    coded.Name = "Power";
    coded.FormatIndex = 3;
    coded.Pid = "PID0045";
    coded.ProtocolName = "NEC";
    coded.Params = {2, 0x40, 0x12, 0, 0, 0, 0, -1};
    const MyDatabaseItems items = {
        {"1", "TV", "Brand", "Model", kMyDbFromLibrary, 40000.5, {}},
        {"7", "DVD", "Other", "M2", kMyDbMadeByUser, 45000.25, {coded, MyDatabaseKey{}}},
        {"3", "TV", "\xD6\xD0\xCE\xC4", "M3", kMyDbMadeByUser, 40850.0, {coded}},
    };
    Seed("user_database", QStringLiteral("MyDatabase.dat"), BuildMyDatabaseImage(items, 45001.0));
}

// Read-back data: the target's remote with codes of a few protocols on every
// page, its image made by the family's builder, then handed over as a remote
// holding it hands it over (device/MemoryTransfer.h); memory the image does not
// fill reads as FF.

bool BuildImage(CodeSet& info) {
    if (!info.IsUsb)
        return MakeClassicImage(info).Status == ClassicImageStatus::Built;
    CodeDataWork work;
    return MakeDownloadImage(info, work) == ImageResult::Built;
}

// The first formats of the protocol table that the family's builder takes.
std::vector<int> BuildableFormats(bool usb, std::size_t wanted) {
    std::vector<int> formats;
    for (int f = 0; f < static_cast<int>(ProtocolTable.size()) && formats.size() < wanted; ++f) {
        CodeSet info = fuzz::ReadBackRemote(usb, false);
        info.Keys[0][0].FormatIndex = f;
        if (BuildImage(info))
            formats.push_back(f);
    }
    return formats;
}

// The remote with six coded keys a page (and two on each shift layer), cycling
// through the formats; the image is built into it.
CodeSet RemoteWithCodes(bool usb, bool shift, const std::vector<int>& formats) {
    CodeSet info = fuzz::ReadBackRemote(usb, shift);
    info.ModelId = usb ? 0x0A0B : 0x0A0A;
    std::size_t next = 0;
    for (int p = 0; p < info.PageCount; ++p) {
        info.PageStatus[static_cast<std::size_t>(p)] = 1;
        std::vector<ColumnCode>& keys = info.Keys[static_cast<std::size_t>(p)];
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const bool layerKey = k < 6 || (k >= static_cast<std::size_t>(info.KeyCount) &&
                                            k < static_cast<std::size_t>(info.KeyCount) + 2);
            if (!layerKey)
                continue;
            keys[k].FormatIndex = formats[next++ % formats.size()];
            keys[k].Params = {static_cast<std::int64_t>(k + 1), p + 1, 1, 0, 0, 0, 0, 0};
        }
    }
    fuzz::Require(BuildImage(info), "a read-back seed image builds");
    return info;
}

// A seed: the family flags, the key code area's offset in the data, then the
// data a remote holding the image hands over.
platform::Bytes ReadBackSeed(std::uint8_t family, const fuzz::ReadBackData& read) {
    platform::Bytes seed = {family, static_cast<std::uint8_t>(read.secondAreaOffset),
                            static_cast<std::uint8_t>(read.secondAreaOffset >> 8)};
    seed.insert(seed.end(), read.bytes.begin(), read.bytes.end());
    return seed;
}

platform::Bytes ClassicReadBackSeed(const platform::Bytes& image) {
    return ReadBackSeed(0, fuzz::ClassicReadBack(image));
}

platform::Bytes UsbReadBackSeed(const CodeSet& info, bool withKeyArea) {
    return ReadBackSeed(info.HasShift ? 3 : 1, fuzz::UsbReadBack(info.ImageData, withKeyArea));
}

// Writes a read-back seed once the target's remote decodes it as expected.
void SeedReadBackData(const char* name, const platform::Bytes& seed, ReadBackStatus expected) {
    CodeSet info = fuzz::ReadBackRemote((seed[0] & 1) != 0, (seed[0] & 2) != 0);
    const std::span<const std::uint8_t> data = std::span(seed).subspan(3);
    fuzz::Require(DecodeReadBack(data, seed[1] | std::size_t{seed[2]} << 8, info) == expected,
                  "a read-back seed decodes");
    Seed("read_back", QLatin1String(name), seed);
}

void SeedReadBack() {
    fuzz::LoadDefaultProtocolTable();
    const std::vector<int> classic = BuildableFormats(false, 6);
    const std::vector<int> usb = BuildableFormats(true, 6);
    fuzz::Require(!classic.empty() && !usb.empty(), "some formats build into images");
    SeedReadBackData("family0", ClassicReadBackSeed(RemoteWithCodes(false, false, classic).ImageData),
                     ReadBackStatus::Decoded);
    const CodeSet plain = RemoteWithCodes(true, false, usb);
    SeedReadBackData("family1", UsbReadBackSeed(plain, true), ReadBackStatus::Decoded);
    SeedReadBackData("family1-head-only", UsbReadBackSeed(plain, false), ReadBackStatus::HeadOnly);
    SeedReadBackData("family1-shift", UsbReadBackSeed(RemoteWithCodes(true, true, usb), true),
                     ReadBackStatus::Decoded);
}

platform::Bytes AsBytes(const QByteArray& bytes) {
    return platform::Bytes(bytes.begin(), bytes.end());
}

// The replies the local test service sends from its fixtures, packed as sent
// and unpacked.
void SeedShareReplies() {
    testservice::ShareFixtures fixtures;
    QString error;
    fuzz::Require(testservice::LoadShareFixtures(testservice::DefaultShareFixtureFolder(), fixtures, error),
                  "the share fixtures read");
    const QByteArray list = testservice::ListReplyBytes(fixtures.remotes);
    fuzz::Require(online::ReadShareListReply(AsBytes(list)).Items.size() == fixtures.remotes.size(),
                  "the fixture list reads");
    std::vector<std::pair<QString, QByteArray>> replies{
        {QStringLiteral("list"), list},
        {QStringLiteral("refusal"),
         testservice::RefusalBytes(QStringLiteral("No shared remote has the id 9."))}};
    for (const testservice::FixtureRemote& remote : fixtures.remotes)
        replies.emplace_back(QStringLiteral("file%1").arg(remote.id),
                             testservice::FileReplyBytes(remote, 17));
    for (const auto& [name, reply] : replies) {
        Seed("share_reply", name, AsBytes(reply));
        Seed("share_reply", name + QStringLiteral(".z"), AsBytes(testservice::Packed(reply)));
    }
}

// Code sets for the image round trip: several formats on a page of each family
// (a short record beside longer ones), keys on a shift layer, macro steps with
// their pauses. A key whose protocol the table lacks is left out.
struct SeedKey {
    std::uint8_t page;
    std::uint8_t entry;
    const char* pid;
    std::vector<std::uint32_t> values;
    std::uint8_t pause = 0;
};

void SeedRoundTrip(const char* name, std::uint8_t flags, std::uint8_t pages,
                   const std::vector<SeedKey>& keys) {
    fuzz::RoundTripInput input{flags, pages, {}};
    for (const SeedKey& key : keys)
        if (const int format = FindFormatByPid(key.pid); format >= 0 && format <= 0xFF)
            input.keys.push_back(
                {key.page, key.entry, static_cast<std::uint8_t>(format), key.values, key.pause});
    Seed("image_round_trip", QLatin1String(name), fuzz::WriteRoundTripInput(input));
}

void SeedImageRoundTrip() {
    fuzz::LoadDefaultProtocolTable();
    SeedRoundTrip("family0-mixed", 0, 0,
                  {{0, 0, "PID0338", {0x1234}},
                   {0, 1, "PID0296", {0x10, 0x22}},
                   {0, 2, "PID0296", {0x11, 0x23}},
                   {0, 3, "PID0043", {5, 12}},
                   {0, 4, "PID0292", {0x5A, 0xC3}}});
    SeedRoundTrip("family0-shift", fuzz::kRoundTripShift, 1,
                  {{0, 5, "PID0298", {4, 251, 8}}, {1, 50, "PID0060", {3, 17}}, {1, 60, "PID0070", {1, 21}}});
    SeedRoundTrip("family1-mixed", fuzz::kRoundTripFamily1, 2,
                  {{0, 0, "PID0119", {100, 20}},
                   {0, 1, "PID0295", {0x20, 0x41}},
                   {1, 2, "PID0176", {0, 12}},
                   {2, 3, "PID0080", {0x1234, 0x56}}});
    SeedRoundTrip("family1-macros", fuzz::kRoundTripFamily1 | fuzz::kRoundTripMacros, 3,
                  {{0, 19, "PID0296", {0x10, 0x22}, 5},
                   {1, 19, "PID0043", {5, 12}, 14},
                   {0, 0, "PID0296", {0x10, 0x23}},
                   {2, 50, "PID0060", {3, 17}}});
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: quz_fuzz_seeds <data folder> <seed folder>\n");
        return 2;
    }
    dataDir = QString::fromLocal8Bit(argv[1]);
    seedDir = QString::fromLocal8Bit(argv[2]);
    SeedProtocolLibraries();
    SeedCodeLibrary();
    SeedModels();
    SeedTexts();
    SeedUserDatabase();
    SeedReadBack();
    SeedShareReplies();
    SeedImageRoundTrip();
    return 0;
}
