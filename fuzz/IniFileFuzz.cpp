// Settings files in their three encodings (code page 936, UTF-8 and UTF-16LE, told
// apart by the byte-order mark): reads, then writes that must read back.
#include "FuzzSupport.h"

#include "platform/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input goes to a temporary file so that IniFile reads it from disk, with its encoding
    // found from the bytes.
    const QString path = fuzz::WriteTempFile(QStringLiteral("fuzz.ini"), fuzz::Input(data, size));
    platform::IniFile ini(path);
    // Kept so that the checks after writing can require the same encoding.
    const platform::IniEncoding encoding = ini.encoding();
    // Every key of Config is read back by name. The results are not checked; only the reads
    // themselves are exercised.
    for (const auto& [key, value] : ini.readSectionValues(u"Config"))
        ini.readString(u"Config", key);
    ini.readInteger(u"Config", u"lang", 0);
    ini.readSection(u"option");

    // The CJK character makes the written value depend on the file's encoding, so the read-back
    // checks the encoder as well as the parser.
    const QString value = QStringLiteral("v=1 \u4E2D");
    fuzz::Require(ini.writeString(u"Fuzz", u"key", value), "a write succeeds");
    fuzz::Require(ini.writeInteger(u"Config", u"lang", 7), "a second write succeeds");
    // A fresh IniFile rereads the file, so these checks test what reached the disk rather than
    // what ini holds.
    const platform::IniFile after(path);
    fuzz::Require(after.encoding() == encoding, "the encoding is kept");
    fuzz::Require(after.readString(u"Fuzz", u"key") == value, "the value written reads back");
    fuzz::Require(after.readInteger(u"Config", u"lang", -1) == 7, "the number written reads back");
    // The erase goes through the first object, which must still work on the file after the writes
    // made through it.
    fuzz::Require(ini.eraseSection(u"Fuzz"), "an erase succeeds");
    fuzz::Require(!platform::IniFile(path).sectionExists(u"Fuzz"), "the erased section is gone");

    // Several changes at once: the snapshot they leave reads as the file does.
    const platform::IniChanges changes = platform::IniChanges()
                                             .setString(u"Fuzz", u"a", QStringLiteral("1"))
                                             .setString(u"Fuzz", u"b", QStringLiteral("2"))
                                             .setInteger(u"Config", u"lang", 3)
                                             .setString(u"Fuzz", u"A", QStringLiteral("4"))
                                             .eraseSection(u"option")
                                             .setString(u"Last", u"c", QStringLiteral("5"));
    // Fuzz/a is set to 1 and then to 4 through key A, and the check below expects 4, so the keys
    // compare without regard to case.
    fuzz::Require(ini.apply(changes).ok(), "the changes are saved");
    const platform::IniFile saved(path);
    // After apply, ini must read what a fresh read of the file gives, so its in-memory state has
    // to match what was saved.
    for (const auto& [section, key] : {std::pair(u"Fuzz", u"a"), std::pair(u"Fuzz", u"b"),
                                       std::pair(u"Config", u"lang"), std::pair(u"Last", u"c")})
        fuzz::Require(ini.readString(section, key) == saved.readString(section, key),
                      "the snapshot is the file");
    fuzz::Require(saved.readString(u"Fuzz", u"a") == QStringLiteral("4"), "a later change of a key wins");
    fuzz::Require(saved.readSectionValues(u"Fuzz") == ini.readSectionValues(u"Fuzz"),
                  "the section reads the same");
    return 0;
}
