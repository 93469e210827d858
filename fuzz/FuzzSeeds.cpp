// Makes the seed corpora of the fuzz targets from the default data set:
//   quz_fuzz_seeds <data folder> <seed folder>
// Each target's corpus is the sub folder named for the target.
#include "FuzzSupport.h"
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

// `count` image bytes from `at`.
void AppendImage(const platform::Bytes& image, std::size_t at, std::size_t count, platform::Bytes& out) {
    for (std::size_t i = at; i < at + count; ++i)
        out.push_back(i < image.size() ? image[i] : 0xFF);
}

std::size_t WordAt(const platform::Bytes& bytes, std::size_t at) {
    return bytes.at(at) | std::size_t{bytes.at(at + 1)} << 8;
}

// The seed's key code area starts at the end of its data so far: its offset
// in the data (after the three bytes of family and offset) goes to bytes 1-2.
void StartKeyArea(platform::Bytes& seed) {
    const std::size_t offset = seed.size() - 3;
    seed[1] = static_cast<std::uint8_t>(offset);
    seed[2] = static_cast<std::uint8_t>(offset >> 8);
}

// A family-0 read: memory 8 to 15, the head, the identity word, the text and
// protocol numbers, then the key code area, each read in whole words.
platform::Bytes ClassicReadBackSeed(const platform::Bytes& image) {
    platform::Bytes data = {0, 0, 0};
    data.insert(data.end(), 8, 0xFF);
    AppendImage(image, 0, kClassicHeadSize, data);
    data.insert(data.end(), 4, 0xFF);
    const std::size_t textWords = (image.at(kHeadTextLengthAt) + 2 * image.at(kHeadProtocolCountAt) + 3) / 4;
    AppendImage(image, WordAt(image, kHeadTextAt), 4 * textWords, data);
    StartKeyArea(data);
    const std::size_t areaWords = (WordAt(image, kHeadCodeEndAt) - kClassicHeadSize + 3) / 4;
    AppendImage(image, kClassicHeadSize, 4 * areaWords, data);
    return data;
}

// A family-1 read: the head, the data block from the slot block to the head,
// then (unless left out) the data block up to the slot block.
platform::Bytes UsbReadBackSeed(const CodeSet& info, bool withKeyArea) {
    const platform::Bytes block(info.ImageData.begin() + kImagePrefixSize, info.ImageData.end());
    const platform::Bytes head(block.end() - kImageTrailerSize, block.end());
    platform::Bytes data = {static_cast<std::uint8_t>(info.HasShift ? 3 : 1), 0, 0};
    data.insert(data.end(), head.begin(), head.end());
    const std::size_t from = WordAt(head, 2);
    AppendImage(block, from, WordAt(head, 4) - from + 1, data);
    if (withKeyArea) {
        StartKeyArea(data);
        AppendImage(block, 0, from, data);
    }
    return data;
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
    return 0;
}
