#include "printbridge/ReportPreparation.h"

namespace {

// Host calls: an error the host raises is taken as no answer.
QString AskText(ReportHost* host, const QString& name) {
    if (!host)
        return {};
    try {
        return host->TextValue(name);
    } catch (...) {
        return {};
    }
}

std::optional<platform::Bytes> AskPicture(ReportHost* host, const QString& name) {
    try {
        return host->PictureValue(name);
    } catch (...) {
        return std::nullopt;
    }
}

void RequestPicture(MemoView& memo, ReportHost* host) {
    QString name = memo.Lines.front();
    if (!host || !StripBrackets(name))
        return;
    if (const auto bytes = AskPicture(host, name))
        LoadMemoPicture(memo.Picture, *bytes);
}

} // namespace

bool StripBrackets(QString& text) {
    if (text.size() <= 1 || !text.startsWith(u'[') || !text.endsWith(u']'))
        return false;
    text = text.mid(1, text.size() - 2);
    return true;
}

QString ReplaceVariables(const QString& line, ReportHost* host) {
    QString out;
    qsizetype copied = 0; // `line` up to here is in `out`
    qsizetype open = -1;  // the "[" of the variable being read
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'[') {
            open = i;
        } else if (line[i] == u']' && open >= 0) {
            out += QStringView(line).sliced(copied, open - copied);
            out += AskText(host, line.sliced(open + 1, i - open - 1));
            copied = i + 1;
            open = -1;
        }
    }
    out += QStringView(line).sliced(copied);
    return out;
}

void PrepareMemo(MemoView& memo, ReportHost* host) {
    if (memo.Lines.isEmpty())
        return;
    RequestPicture(memo, host);
    for (QString& line : memo.Lines)
        line = ReplaceVariables(line, host);
}

ReportTemplate PrepareReport(const ReportTemplate& report, ReportHost* host) {
    ReportTemplate prepared = report;
    for (ReportPage& page : prepared.Pages)
        for (MemoView& memo : page.Memos)
            PrepareMemo(memo, host);
    return prepared;
}
