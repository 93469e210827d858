/*
 * Checks how a report is filled in from a host: bracket stripping, replacing "[name]" with the
 * host's text, loading a memo picture named by a bracketed first line, and leaving out views and
 * pages whose condition comes out empty. RecordingHost answers from its tables. Its request log
 * pins down which names are asked for and in what order, so a change of order in preparation shows
 * up here.
 */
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
    // When set, each call is still logged before it throws, so a test can see which requests a
    // failing host got.
    bool throws = false;

    QString TextValue(const QString& name) override {
        requests << QStringLiteral("text:") + name;
        if (throws)
            throw std::runtime_error("host failed");
        // A name that is not in the table gives an empty string.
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
    // Brackets are taken off only when the text has at least two characters, starts with '[' and
    // ends with ']'. The brackets are not matched, so "[a] [b]" becomes "a] [b". A leading blank
    // keeps " [x]" whole.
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
    // A name runs from the last '[' before a ']' to that ']', so "[a[b]" keeps "[a" and replaces
    // "[b]". Unmatched brackets stay as they are. Names are not trimmed, so "[ a ]" is unknown and
    // gives an empty string.
    const Case cases[] = {
        {"plain", "plain"}, {"[a]", "1"},         {"x[a]y[b]z", "x1ytwoz"},
        {"[a][a]", "11"},   {"[]", "empty name"}, {"[unknown]", ""},
        {"[a[b]", "[atwo"}, {"a]b[", "a]b["},     {"[Custom10]: [b", "Power: [b"},
        {"[ a ]", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceVariables(c.line, &host), c.result) << c.line.toStdString();
    // Without a host every name gives an empty string, so "x[a]y" becomes "xy".
    EXPECT_EQ(ReplaceVariables("x[a]y", nullptr), "xy");
}

// Which first lines ask for a picture, and the order of all requests.
TEST(PrepareMemo, AsksForThePictureOfABracketedFirstLineThenForTexts) {
    struct Case {
        QStringList lines;
        QStringList requests;
    };
    // Only a first line that StripBrackets accepts asks for a picture, and it asks before the text
    // of the same name. Later lines and partly bracketed first lines ask for texts only. A memo
    // without lines asks nothing.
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
    // "gif" returns bytes of a format the bridge does not take, so loading it must fail without
    // touching the current picture.
    host.pictures = {{"Deskey1", printtest::SolidBmp(4, 4, Qt::red)}, {"gif", printtest::GifHead()}};

    MemoView key = Memo({"[Deskey1]"});
    PrepareMemo(key, &host);
    EXPECT_EQ(key.Picture.Kind, PictureKind::Bitmap);
    // Once its picture has been asked for, the first line is still replaced by the host's text.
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
    // Each thrown request counts as an empty answer, so "[x]" becomes "" and "a[y]b" becomes "ab".
    // Requests after the first failure are still made.
    EXPECT_EQ(memo.Lines, (QStringList{"", "ab"}));
    EXPECT_TRUE(memo.Picture.IsEmpty());
    EXPECT_EQ(host.requests, (QStringList{"picture:x", "text:x", "text:y"}));

    MemoView withoutHost = Memo({"[x]", "a[y]b"});
    PrepareMemo(withoutHost, nullptr);
    // A null host gives the same lines as a host that throws.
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

    // PrepareReport works on a copy: the template passed in still equals its saved copy
    // afterwards.
    const ReportTemplate prepared = PrepareReport(report, &host);
    EXPECT_EQ(report, original);
    EXPECT_EQ(prepared.Pages[0].Memos[0].Lines, QStringList{"ACME"});
    EXPECT_EQ(prepared.Pages[0].Memos[1].Lines, QStringList{"TV"});
    EXPECT_EQ(prepared.Pages[1].Memos[0].Lines, QStringList{"Page: DVD"});
    // Requests go page by page and memo by memo. "Page: [Page1]" is not a bracketed line, so it
    // asks for no picture.
    EXPECT_EQ(host.requests,
              (QStringList{"picture:Company", "text:Company", "picture:Page0", "text:Page0", "text:Page1"}));
}

MemoView Placed(QStringList lines, int left, int top, int width, int height, QString printIf = {}) {
    MemoView memo = Memo(std::move(lines));
    memo.Left = left;
    memo.Top = top;
    memo.Width = width;
    memo.Height = height;
    memo.PrintIf = std::move(printIf);
    return memo;
}

QStringList FirstLines(const ReportPage& page) {
    QStringList lines;
    for (const MemoView& memo : page.Memos)
        lines << memo.Lines.value(0);
    return lines;
}

// A view whose condition comes out empty is left out with what lies inside it;
// a page whose condition comes out empty is left out whole.
TEST(PrepareReport, LeavesOutWhatItsConditionLeavesEmpty) {
    RecordingHost host;
    host.texts = {{"Page0", "TV"}, {"Custom00", "Power"}, {"Deskey0", "POWER"}};
    ReportTemplate report;
    report.Pages.resize(3);
    ReportPage& first = report.Pages[0];
    // "[Custom00][Custom01]" gives "Power", so section 0 is kept. "[Deskey1]" gives "", so that
    // key goes, and with it "label 1" (x 50..90, y 60..70, inside x 50..90, y 30..70).
    // "[Custom10][Custom11]" gives "", so section 1 (y 120..220) goes with the key at y 130..170.
    // "across" reaches x 120, past the section's edge, so it stays.
    first.Memos = {
        Placed({"title"}, 0, 0, 100, 20),
        Placed({"section 0"}, 0, 20, 100, 100, "[Custom00][Custom01]"),
        Placed({"[Deskey0]"}, 10, 30, 40, 40, "[Deskey0]"),
        Placed({"[Deskey1]"}, 50, 30, 40, 40, "[Deskey1]"),
        Placed({"label 1"}, 50, 60, 40, 10), // inside the key left out
        Placed({"section 1"}, 0, 120, 100, 100, "[Custom10][Custom11]"),
        Placed({"[Deskey0]"}, 10, 130, 40, 40, "[Deskey0]"), // inside the section left out
        Placed({"across"}, 90, 110, 30, 30),                 // partly inside: kept
        Placed({"empty"}, 0, 0, 0, 0, "[Unknown]"),
    };
    // Only the first line, from (5,150) to (95,150), lies inside section 1. The third line starts
    // at y 110, above the section, so it is kept.
    first.Lines = {{5, 150, 95, 150}, {5, 100, 95, 100}, {5, 110, 95, 150}};
    report.Pages[1].PrintIf = QStringLiteral("[Custom10]");
    report.Pages[1].Memos = {Placed({"second sheet"}, 0, 0, 10, 10)};
    // "x[Page0]" gives "xTV", which is not empty, so the third page is kept and becomes the second
    // page of the result. The second page's "[Custom10]" gives "", so that page is dropped.
    report.Pages[2].PrintIf = QStringLiteral("x[Page0]");
    report.Pages[2].Memos = {Placed({"[Page0]"}, 0, 0, 10, 10)};

    const ReportTemplate prepared = PrepareReport(report, &host);
    ASSERT_EQ(prepared.Pages.size(), 2u);
    EXPECT_EQ(FirstLines(prepared.Pages[0]), (QStringList{"title", "section 0", "POWER", "across"}));
    ASSERT_EQ(prepared.Pages[0].Lines.size(), 2u); // the line inside section 1 went with it
    EXPECT_EQ(prepared.Pages[0].Lines[0].Y1, 100);
    EXPECT_EQ(FirstLines(prepared.Pages[1]), QStringList{"TV"});
    // Each condition is asked for once; nothing of what is left out is asked for.
    EXPECT_EQ(host.requests.count("text:Deskey0"), 2);  // the condition, then the text
    EXPECT_EQ(host.requests.count("text:Custom10"), 2); // section 1, then the second sheet
    EXPECT_FALSE(host.requests.contains("picture:Deskey1"));
    EXPECT_EQ(host.requests.count("text:Page0"), 2); // the third sheet's condition, then its text
}

} // namespace
