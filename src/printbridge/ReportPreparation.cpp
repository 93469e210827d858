/*
 * Fills a report template with the host's answers. PrepareReport drops pages and views whose
 * PrintIf condition expands to empty text, working out each distinct condition once, and drops
 * views and lines lying wholly inside a dropped view. Each kept view goes through PrepareMemo,
 * which may load a picture named by its bracketed first line and then replaces every [name] in its
 * lines with the host's text.
 */
#include "printbridge/ReportPreparation.h"

#include <QRect>

#include <algorithm>
#include <map>
#include <vector>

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

// Callers test `host` first; unlike AskText this one does not.
std::optional<platform::Bytes> AskPicture(ReportHost* host, const QString& name) {
    try {
        return host->PictureValue(name);
    } catch (...) {
        return std::nullopt;
    }
}

void RequestPicture(MemoView& memo, ReportHost* host) {
    // Lines is never empty here, as PrepareMemo returns before; a first line of exactly "[name]"
    // asks for a picture, and the line is still replaced as text afterwards.
    QString name = memo.Lines.front();
    if (!host || !StripBrackets(name))
        return;
    if (const auto bytes = AskPicture(host, name))
        LoadMemoPicture(memo.Picture, *bytes);
}

QRect MemoRect(const MemoView& memo) {
    return QRect(memo.Left, memo.Top, memo.Width, memo.Height);
}

} // namespace

bool StripBrackets(QString& text) {
    // At least two characters are needed, so "[" alone is refused and "[]" gives an empty name.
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
        // A later "[" restarts the name, so in "[a[b]" only "b" is asked for and "[a" stays as
        // text; a "]" with no open "[" stays as it is.
        if (line[i] == u'[') {
            open = i;
        } else if (line[i] == u']' && open >= 0) {
            out += QStringView(line).sliced(copied, open - copied);
            out += AskText(host, line.sliced(open + 1, i - open - 1));
            copied = i + 1;
            open = -1;
        }
    }
    // Whatever follows the last replaced variable, an unclosed "[" included, is kept.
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
    std::map<QString, bool> conditions;
    // An empty condition always prints; another prints when its expansion is non-empty, and the
    // cache spans all pages, so the host is asked once per distinct condition.
    const auto printed = [&](const QString& condition) {
        if (condition.isEmpty())
            return true;
        const auto known = conditions.find(condition);
        if (known != conditions.end())
            return known->second;
        return conditions[condition] = !ReplaceVariables(condition, host).isEmpty();
    };
    ReportTemplate prepared;
    for (const ReportPage& page : report.Pages) {
        if (!printed(page.PrintIf))
            continue;
        // A view left out takes every view and line that lies within it along.
        std::vector<bool> shown;
        std::vector<QRect> leftOut;
        for (const MemoView& memo : page.Memos) {
            shown.push_back(printed(memo.PrintIf));
            if (!shown.back())
                leftOut.push_back(MemoRect(memo));
        }
        // QRect::contains counts touching edges, so a view exactly the size of a hidden one lies
        // within it.
        const auto within = [&leftOut](const QRect& area) {
            return std::any_of(leftOut.begin(), leftOut.end(),
                               [&area](const QRect& hidden) { return hidden.contains(area); });
        };
        // The page is copied whole, then its memo list is rebuilt from the kept views and its
        // lines filtered.
        ReportPage& out = prepared.Pages.emplace_back(page);
        out.Memos.clear();
        for (std::size_t i = 0; i < page.Memos.size(); ++i)
            if (shown[i] && !within(MemoRect(page.Memos[i])))
                PrepareMemo(out.Memos.emplace_back(page.Memos[i]), host);
        std::erase_if(out.Lines, [&within](const LineShape& line) {
            // A line is inside when the rectangle spanned by its ends lies in a hidden view;
            // normalized lets lines drawn leftward or upward be tested.
            return within(QRect(QPoint(line.X1, line.Y1), QPoint(line.X2, line.Y2)).normalized());
        });
    }
    return prepared;
}
