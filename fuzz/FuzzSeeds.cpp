// Makes the seed corpora of the fuzz targets from the default data set:
//   quz_fuzz_seeds <data folder> <seed folder>
// Each target's corpus is the sub folder named for the target.
#include "FuzzSupport.h"

#include "data/ProtocolLibrary.h"
#include "data/RemoteModels.h"
#include "ircode/Formula.h"
#include "ircode/ProtocolEngine.h"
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
    fuzz::Require(platform::WriteFileBytes(folder + u'/' + name, bytes), "a seed is written");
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
    return 0;
}
