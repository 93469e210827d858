#include "printbridge/ReportPreparation.h"
#include "PictureFixtures.h"

#include <QMap>

#include <gtest/gtest.h>

#include <stdexcept>

using platform::Bytes;

namespace {

// Answers from two tables and records every request as "text:name" or
// "picture:name", in order.
class RecordingHost : public ReportHost {
public:
    QMap<QString, QString> texts;
    QMap<QString, Bytes> pictures;
    QStringList requests;
    bool throws = false;

    QString TextValue(const QString& name) override {
        requests << QStringLiteral("text:") + name;
        if (throws)
            throw std::runtime_error("host failed");
        return texts.value(name);
    }

    std::optional<Bytes> PictureValue(const QString& name) override {
        requests << QStringLiteral("picture:") + name;
        if (throws)
            throw std::runtime_error("host failed");
        if (!pictures.contains(name))
            return std::nullopt;
        return pictures.value(name);
    }
};

MemoView Memo(QStringList lines) {
    MemoView memo;
    memo.Width = 40;
    memo.Height = 40;
    memo.Lines = std::move(lines);
    return memo;
}

TEST(StripBrackets, TakesOffOneEnclosingPair) {
    struct Case {
        QString text;
        bool stripped;
        QString result;
    };
    const Case cases[] = {
        {"[x]", true, "x"},      {"[]", true, ""},           {"[[a]]", true, "[a]"}, {"[", false, "["},
        {"]", false, "]"},       {"x]", false, "x]"},        {"[x", false, "[x"},    {"", false, ""},
        {" [x]", false, " [x]"}, {"[a] [b]", true, "a] [b"},
    };
    for (const Case& c : cases) {
        QString text = c.text;
        EXPECT_EQ(StripBrackets(text), c.stripped) << c.text.toStdString();
        EXPECT_EQ(text, c.result) << c.text.toStdString();
    }
}

TEST(ReplaceVariables, PutsTheHostsTextInPlaceOfEachName) {
    RecordingHost host;
    host.texts = {{"a", "1"}, {"b", "two"}, {"", "empty name"}, {"Custom10", "Power"}};
    struct Case {
        QString line;
        QString result;
    };
    const Case cases[] = {
        {"plain", "plain"}, {"[a]", "1"},         {"x[a]y[b]z", "x1ytwoz"},
        {"[a][a]", "11"},   {"[]", "empty name"}, {"[unknown]", ""},
        {"[a[b]", "[atwo"}, {"a]b[", "a]b["},     {"[Custom10]: [b", "Power: [b"},
        {"[ a ]", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceVariables(c.line, &host), c.result) << c.line.toStdString();
    EXPECT_EQ(ReplaceVariables("x[a]y", nullptr), "xy");
}

// Which first lines ask for a picture, and the order of all requests.
TEST(PrepareMemo, AsksForThePictureOfABracketedFirstLineThenForTexts) {
    struct Case {
        QStringList lines;
        QStringList requests;
    };
    const Case cases[] = {
        {{"[x]"}, {"picture:x", "text:x"}},
        {{"[]"}, {"picture:", "text:"}},
        {{"["}, {}},
        {{"x]"}, {}},
        {{"[x"}, {}},
        {{"k [x]"}, {"text:x"}},
        {{"[a]", "[b] and [c]"}, {"picture:a", "text:a", "text:b", "text:c"}},
        {{"title", "[a]"}, {"text:a"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        MemoView memo = Memo(c.lines);
        PrepareMemo(memo, &host);
        EXPECT_EQ(host.requests, c.requests) << c.lines.join('|').toStdString();
    }
}

TEST(PrepareMemo, LoadsThePictureTheHostReturns) {
    RecordingHost host;
    host.texts = {{"Deskey1", "POWER"}};
    host.pictures = {{"Deskey1", printtest::SolidBmp(4, 4, Qt::red)}, {"gif", printtest::GifHead()}};

    MemoView key = Memo({"[Deskey1]"});
    PrepareMemo(key, &host);
    EXPECT_EQ(key.Picture.Kind, PictureKind::Bitmap);
    EXPECT_EQ(key.Lines, QStringList{"POWER"});

    // A later request without a picture, or with one of another format,
    // leaves the picture in place.
    const MemoPicture loaded = key.Picture;
    for (const char* name : {"none", "gif"}) {
        MemoView again = key;
        again.Lines = {QStringLiteral("[%1]").arg(name)};
        PrepareMemo(again, &host);
        EXPECT_EQ(again.Picture, loaded) << name;
    }
    MemoView none = Memo({"[none]"});
    PrepareMemo(none, &host);
    EXPECT_TRUE(none.Picture.IsEmpty());
}

TEST(PrepareMemo, AFailingHostAnswersNothing) {
    RecordingHost host;
    host.throws = true;
    MemoView memo = Memo({"[x]", "a[y]b"});
    PrepareMemo(memo, &host);
    EXPECT_EQ(memo.Lines, (QStringList{"", "ab"}));
    EXPECT_TRUE(memo.Picture.IsEmpty());
    EXPECT_EQ(host.requests, (QStringList{"picture:x", "text:x", "text:y"}));

    MemoView withoutHost = Memo({"[x]", "a[y]b"});
    PrepareMemo(withoutHost, nullptr);
    EXPECT_EQ(withoutHost.Lines, (QStringList{"", "ab"}));
}

TEST(PrepareReport, FillsEveryMemoOfEveryPageInOrderAndLeavesTheTemplate) {
    RecordingHost host;
    host.texts = {{"Page0", "TV"}, {"Page1", "DVD"}, {"Company", "ACME"}};
    ReportTemplate report;
    report.Pages.resize(2);
    report.Pages[0].Memos = {Memo({"[Company]"}), Memo({"[Page0]"})};
    report.Pages[1].Memos = {Memo({"Page: [Page1]"})};
    const ReportTemplate original = report;

    const ReportTemplate prepared = PrepareReport(report, &host);
    EXPECT_EQ(report, original);
    EXPECT_EQ(prepared.Pages[0].Memos[0].Lines, QStringList{"ACME"});
    EXPECT_EQ(prepared.Pages[0].Memos[1].Lines, QStringList{"TV"});
    EXPECT_EQ(prepared.Pages[1].Memos[0].Lines, QStringList{"Page: DVD"});
    EXPECT_EQ(host.requests,
              (QStringList{"picture:Company", "text:Company", "picture:Page0", "text:Page0", "text:Page1"}));
}

} // namespace
