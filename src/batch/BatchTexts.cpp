/*
 * Reads the batch programmer's numbered message texts. ReadUtf16File turns a file marked FF FE
 * into a string, SplitTextLines cuts it into lines, MessageTextKey builds the entry name, and
 * FindTextInSection looks that name up between two section headers. BatchTextFile::text ties these
 * together under its mutex: it loads the lines on the first call that finds the file, then asks
 * section 1 when the requested language gives a blank text. LangText keeps one such object for the
 * application's language file and asks it in the current language.
 */
#include "batch/BatchTexts.h"

#include "data/AppGlobals.h"
#include "data/LanguageTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace batch {

QString ReadUtf16File(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xFE)
        return {};
    // An odd last byte is half a character and dropped.
    const qsizetype units = (bytes.size() - 2) / 2;
    QString text(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i) {
        const auto low = static_cast<unsigned char>(bytes[2 + 2 * i]);
        const auto high = static_cast<unsigned char>(bytes[3 + 2 * i]);
        // Low byte first: the bytes 41 00 give 0x0041. A surrogate pair stays as two units, which
        // is how QString stores it.
        text[i] = QChar(static_cast<char16_t>(low | (high << 8)));
    }
    return text;
}

QStringList SplitTextLines(const QString& text) {
    // "\r\n" is listed first so that CR LF counts as one line end and not as two, which would put
    // an empty line between them.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineEnd);
    // A line end closes the line before it; it opens no empty last line.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

QString MessageTextKey(int id) {
    // The magnitude is padded to three digits: 5 gives "005" and 1000 stays "1000". A negative id
    // gets the minus before its digits, so -5 gives "con_str-005".
    const QString digits =
        QStringLiteral("%1").arg(std::abs(static_cast<long long>(id)), 3, 10, QLatin1Char('0'));
    return QStringLiteral("con_str") + (id < 0 ? QStringLiteral("-") : QString()) + digits;
}

QString FindTextInSection(const QStringList& lines, int section, const QString& key) {
    const auto lineOf = [&](int number) { return lines.indexOf(QStringLiteral("[%1]").arg(number)); };
    const qsizetype first = lineOf(section) + 1; // 0 when the section line is missing
    // Headers must match the whole line: "[2] " with a trailing blank is not found. If "[section +
    // 1]" comes before "[section]", last is below first and nothing is found.
    const qsizetype next = lineOf(section + 1);
    const qsizetype last = next >= 0 ? next - 1 : lines.size() - 1;
    for (qsizetype i = first; i <= last; ++i) {
        const QString& line = lines[i];
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        // Only the text before the first "=" is compared, so the line "con_str005 =x" does not
        // match "con_str005".
        if (QStringView(line).left(equals).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return {};
}

namespace {

// Blank as the fallback sees it: nothing but blanks and control characters.
bool IsBlank(const QString& text) {
    // An empty string counts as blank, so a missing entry also falls back to language 1.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0x20; });
}

} // namespace

QString BatchTextFile::text(int id, int language) const {
    const std::lock_guard lock(mutex_);
    // The lines are kept only once the file has existed; until then each call checks the path
    // again.
    if (!lines_) {
        const QString path = path_();
        if (!QFileInfo(path).isFile())
            return kMissingTextFile; // looked for again on the next request
        lines_ = SplitTextLines(ReadUtf16File(path));
    }
    const QString key = MessageTextKey(id);
    QString text = FindTextInSection(*lines_, language, key);
    // Language 1 itself gets no second lookup, so a blank there is returned as it is.
    if (IsBlank(text) && language != 1)
        text = FindTextInSection(*lines_, 1, key);
    return text;
}

QString LangText(int id) {
    // The static is built on the first call, and that build is thread-safe; every later call
    // shares its loaded lines.
    static const BatchTextFile file([] { return AppFilePath(u"data\\Language.ini"); });
    return file.text(id, CurLanguage.load());
}

} // namespace batch
