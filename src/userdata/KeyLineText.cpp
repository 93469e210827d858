#include "userdata/KeyLineText.h"

#include "data/LanguageTexts.h"

#include <QDir>
#include <QStringList>

namespace {

constexpr int kTextSkippedLines = 1012;
// The full-width forms in code page 936.
constexpr std::string_view kFullWidthEquals = "\xA3\xBD";
constexpr std::string_view kFullWidthComma = "\xA3\xAC";

} // namespace

std::string KeyLineLabel(std::string_view label) {
    // "=", "," and line breaks are single bytes below 0x40, which never occur
    // inside a double-byte character of code page 936.
    std::string line;
    line.reserve(label.size());
    for (const char c : label) {
        if (c == '=')
            line += kFullWidthEquals;
        else if (c == ',')
            line += kFullWidthComma;
        else if (c == '\r' || c == '\n')
            line += ' ';
        else
            line += c;
    }
    return line;
}

QString SkippedLinesText(const QString& fileName, const std::vector<int>& lines) {
    if (lines.empty())
        return {};
    QStringList numbers;
    for (const int line : lines)
        numbers.push_back(QString::number(line));
    return FillTextArgs(LangText(kTextSkippedLines),
                        {QDir::toNativeSeparators(fileName), numbers.join(QStringLiteral(", "))});
}
