/*
 * Checks tools::ReadKeyNumberList on text written to a temporary file: comment and blank lines are
 * skipped, CRLF and LF both end a line, and a name may hold spaces. Any malformed line, repeated
 * number or name, or a number as high as 86 makes the whole read fail.
 */
#include "KeyNumberList.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The temporary folder lives until the read returns, so the file exists while it is read.
std::optional<tools::KeyNumberList> Read(const QByteArray& text) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("keynumbers.txt")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    return tools::ReadKeyNumberList(file.fileName().toStdString());
}

} // namespace

TEST(KeyNumberList, ReadsNumbersAndNamesBothWays) {
    const auto list = Read("# comment\r\n\r\n0 POWER\r\n43 S POWER\n");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->nameOf.at(43), "S POWER");
    EXPECT_EQ(list->numberOf.at("POWER"), 0);
    EXPECT_EQ(list->nameOf.size(), 2u);
}

TEST(KeyNumberList, RefusesMalformedLines) {
    for (const char* bad : {"12\n", "12 \n", "x POWER\n", "-1 POWER\n", "1x POWER\n", " 1 POWER\n",
                            "1 POWER\n1 MUTE\n", "1 POWER\n2 POWER\n", "86 EXTRA\n"})
        EXPECT_FALSE(Read(bad)) << bad;
}
