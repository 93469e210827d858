/*
 * Helpers shared by the fuzz targets. Require aborts the process on a broken property so libFuzzer
 * keeps the input. Temporary files all go into one folder that is made on first use and lives
 * until exit. The message service is swapped for one that answers Ok to every message and declines
 * every text prompt. The protocol table loads once per process. FieldReader takes little-endian
 * fields from the front of an input and gives 0 past its end.
 */
#include "FuzzSupport.h"

#include "data/ProtocolLibrary.h"
#include "platform/FileBytes.h"
#include "platform/MessageService.h"
#include "platform/Zlib.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

void Require(bool condition, const char* what) {
    if (condition)
        return;
    std::fprintf(stderr, "fuzz property failed: %s\n", what);
    std::abort();
}

QString WriteTempFile(const QString& name, std::span<const std::uint8_t> bytes) {
    // Static, so each call with the same name truncates and rewrites the file left by the previous
    // input.
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile file(path);
    Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "temporary file opens");
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
}

platform::Bytes ReadTempFile(const QString& path) {
    const auto bytes = platform::ReadFileBytes(path, 64u * 1024u * 1024u);
    // A file that cannot be read comes back empty, just like an empty file.
    return bytes ? *bytes : platform::Bytes();
}

platform::Bytes Deflated(std::span<const std::uint8_t> bytes) {
    return platform::DeflateZlib(bytes, 1);
}

void SilenceMessages() {
    class Silent final : public platform::MessageService {
    public:
        platform::MessageAnswer show(const QString&, const QString&, platform::MessageButtons,
                                     platform::MessageIcon) override {
            return platform::MessageAnswer::Ok;
        }
        bool inputText(const QString&, const QString&, QString&, std::size_t) override { return false; }
    };
    // Static, because the service keeps this pointer after the function returns.
    static Silent silent;
    platform::SetMessageService(&silent);
}

void LoadDefaultProtocolTable() {
    // The lambda runs only on the first call; later calls find the table already loaded.
    static const bool loaded = [] {
        const auto result =
            LoadSystemProtocolLibrary(QStringLiteral(QUZ_FUZZ_DATA_DIR "/sys02.lib"), ProtocolTable);
        Require(result == LibLoaded, "the default protocol library loads");
        return true;
    }();
    (void)loaded;
}

CodeSet ReadBackRemote(bool usb, bool shift) {
    CodeSet info;
    info.IsUsb = usb;
    info.HasShift = shift;
    info.PageCount = 4;
    info.KeyCount = 43;
    info.VisibleKeyCount = 43;
    for (int i = 0; i < info.KeyCount; ++i)
        info.KeyList.push_back({static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(i + 1),
                                "K" + std::to_string(i), true, 0xFF});
    for (int p = 0; p < info.PageCount; ++p)
        ResetPageKeys(info, p, true);
    return info;
}

std::uint8_t FieldReader::u8() {
    // Past the end, at_ stays where it is, so rest() stays empty and empty() stays true.
    return at_ < input_.size() ? input_[at_++] : 0;
}

std::int32_t FieldReader::i32() {
    std::uint32_t value = 0;
    // Little-endian: bytes 01 02 00 00 give 0x0201 = 513; missing bytes read as 0.
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(u8()) << (8 * i);
    return static_cast<std::int32_t>(value);
}

} // namespace fuzz
