#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// The share service's content as the test service serves it, read from a
// fixture folder, and the bytes of its replies. The folder holds:
//
//   users.txt    one user a line: name, password and score, separated by tabs
//   remotes.txt  one shared remote a line: id, device, brand, model, provider
//                and the name of its key-map text file under "remotes/",
//                separated by tabs
//
// Lines that are empty or start with "#" are comments; texts are UTF-8, the
// key-map text files are taken as they are. The replies are written here on
// their own, byte by byte, so that they check the program's readers.
namespace testservice {

struct FixtureUser {
    QString name;
    QString password;
    int score = 0;
};

struct FixtureRemote {
    std::int32_t id = 0;
    QString device;
    QString brand;
    QString model;
    QString provider;
    QByteArray keyText;
};

struct ShareFixtures {
    std::vector<FixtureUser> users;
    std::vector<FixtureRemote> remotes;
};

// The fixture folder of the sources, "tests/online/fixtures/share".
QString DefaultShareFixtureFolder();

// Reads a fixture folder; false with the reason when a file is missing or a
// line does not read.
bool LoadShareFixtures(const QString& folder, ShareFixtures& fixtures, QString& error);

// The 293-byte header of a list or file reply; `message` is code page 936.
QByteArray ReplyHeaderBytes(std::int32_t payloadLength, std::int32_t countOrScore, std::int32_t wholeLength,
                            bool success, const QByteArray& message);

// The unpacked reply to "GetShareList": the header and one 286-byte item per remote.
QByteArray ListReplyBytes(const std::vector<FixtureRemote>& remotes);
// The unpacked reply to "GetShareFile": the header with the user's score and the key-map text.
QByteArray FileReplyBytes(const FixtureRemote& remote, int score);
// An unpacked reply that refuses, with the service's message.
QByteArray RefusalBytes(const QString& message);

// A whole zlib stream of `bytes`, as the service sends list and file replies.
QByteArray Packed(const QByteArray& bytes);

} // namespace testservice
