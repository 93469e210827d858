/*
 * Builds a print template from a line-based source. Each "page" line starts a page, and the text,
 * line and sections lines after it add memos and lines to the newest page. A sections line lays
 * out a grid of boxes, one per numbered page, each with a header and key cells. The memos' text
 * and PrintIf conditions are built from bracketed names indexed by page and key. Any error in a
 * line is a LineError, reported with the path and line number, and stops the read.
 */
#include "TemplateSource.h"

#include "SourceLines.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <string_view>
#include <vector>

namespace tools {
namespace {

constexpr int kLabelHeight = 20;
constexpr int kShiftLabelHeight = 14;
constexpr int kHeaderHeight = 20;
constexpr int kInset = 4;

struct LineError {
    std::string message;
};

// Reads decimal only, and the whole word must be a number. A leading minus is accepted.
int Number(const std::string& word) {
    int value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size())
        throw LineError{"\"" + word + "\" is not a number"};
    return value;
}

// The words of `text` up to `count`, and the rest of the line after them.
std::vector<std::string> LeadingWords(const std::string& text, std::size_t count, std::string& rest) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (words.size() < count) {
        pos = text.find_first_not_of(" \t", pos);
        if (pos == std::string::npos)
            throw LineError{"too few fields"};
        // Taking the smaller value makes a final word with no blank after it run to the end of the
        // text.
        const std::size_t end = std::min(text.find_first_of(" \t", pos), text.size());
        words.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    const std::size_t start = text.find_first_not_of(" \t", pos);
    rest = start == std::string::npos ? std::string() : text.substr(start);
    return words;
}

MemoView Memo(QString name, int left, int top, int width, int height, double size, bool bold) {
    MemoView memo;
    memo.Name = std::move(name);
    memo.Left = left;
    memo.Top = top;
    memo.Width = width;
    memo.Height = height;
    memo.Font.PointSize = size;
    memo.Font.Bold = bold;
    return memo;
}

void AddText(ReportPage& page, const std::string& line) {
    std::string text;
    // The fields are left, top, width, height, font size, style, alignment and frame, followed by
    // the text. Example: "text 10 20 100 30 12 bold centre none Hello|World" prints two lines.
    const auto f = LeadingWords(line, 9, text);
    // The number comes from all memos already on the page, so a text memo added after a section
    // with 40 memos is named Text41.
    MemoView memo = Memo(QStringLiteral("Text%1").arg(page.Memos.size() + 1), Number(f[1]), Number(f[2]),
                         Number(f[3]), Number(f[4]), Number(f[5]), f[6] == "bold");
    // The style is checked after the memo is built; only "bold" makes it bold.
    if (f[6] != "bold" && f[6] != "plain")
        throw LineError{"style \"" + f[6] + "\" is not plain or bold"};
    if (f[7] == "centre")
        memo.HAlign = HorizontalAlign::Centre;
    else if (f[7] == "right")
        memo.HAlign = HorizontalAlign::Right;
    else if (f[7] != "left")
        throw LineError{"alignment \"" + f[7] + "\" is not left, centre or right"};
    if (f[8] == "all")
        memo.Frame.Sides = kFrameAll;
    else if (f[8] != "none")
        throw LineError{"frame \"" + f[8] + "\" is not none or all"};
    memo.VAlign = VerticalAlign::Centre;
    memo.Lines = QString::fromUtf8(text).split(u'|');
    page.Memos.push_back(std::move(memo));
}

void AddLine(ReportPage& page, const std::string& line) {
    std::string rest;
    const auto f = LeadingWords(line, 6, rest);
    // The five numbers go in order, and the last is converted to a double.
    page.Lines.push_back({Number(f[1]), Number(f[2]), Number(f[3]), Number(f[4]), double(Number(f[5]))});
}

// One key cell, printed when the model has key n: a frame holding the key's
// picture (or its name) over the two labels.
void AddKeyCell(ReportPage& page, int p, int n, int left, int top, int width, int height) {
    MemoView cell = Memo(QStringLiteral("Cell%1_%2").arg(p).arg(n), left, top, width, height, 7, false);
    cell.PrintIf = QStringLiteral("[Deskey%1]").arg(n);
    cell.Frame.Sides = kFrameAll;
    cell.Frame.Color = QColor(160, 160, 160);
    page.Memos.push_back(std::move(cell));
    // AddSection lets a cell through only if its height is more than 38, so the cell is more than
    // 34 high and the key area gets at least 1 pixel. Example: a cell 56 high gives a key area of
    // 22, the custom label at 22 (20 high) and the shift label at 42 (14 high).
    const int keyHeight = height - kLabelHeight - kShiftLabelHeight;
    MemoView key = Memo(QStringLiteral("Key%1_%2").arg(p).arg(n), left, top, width, keyHeight, 7, true);
    key.Lines = {QStringLiteral("[Deskey%1]").arg(n)};
    key.HAlign = HorizontalAlign::Centre;
    key.VAlign = VerticalAlign::Centre;
    page.Memos.push_back(std::move(key));
    MemoView custom = Memo(QStringLiteral("Custom%1_%2").arg(p).arg(n), left, top + keyHeight, width,
                           kLabelHeight, 7, false);
    custom.Lines = {QStringLiteral("[Custom%1%2]").arg(p).arg(n)};
    custom.HAlign = HorizontalAlign::Centre;
    custom.VAlign = VerticalAlign::Centre;
    page.Memos.push_back(std::move(custom));
    MemoView shift = Memo(QStringLiteral("Shift%1_%2").arg(p).arg(n), left, top + keyHeight + kLabelHeight,
                          width, kShiftLabelHeight, 6, false);
    shift.Lines = {QStringLiteral("[Shift%1%2]").arg(p).arg(n)};
    shift.HAlign = HorizontalAlign::Centre;
    shift.VAlign = VerticalAlign::Centre;
    shift.Font.Color = QColor(0, 0, 160);
    page.Memos.push_back(std::move(shift));
}

// The condition of page p's section: some key of it has a label, which only a
// key with a code has; empty for a page the model does not have.
QString SectionCondition(int p, int keys) {
    QString condition;
    for (int n = 0; n < keys; ++n)
        condition += QStringLiteral("[Custom%1%2][Shift%1%2]").arg(p).arg(n);
    return condition;
}

void AddSection(ReportPage& page, int p, int left, int top, int width, int height, int keyColumns,
                int keyRows) {
    // The box holds the whole section, which is left out with it.
    MemoView box = Memo(QStringLiteral("Section%1").arg(p), left, top, width, height, 9, false);
    box.Frame.Sides = kFrameAll;
    box.PrintIf = SectionCondition(p, keyColumns * keyRows);
    page.Memos.push_back(std::move(box));
    MemoView bar = Memo(QStringLiteral("HeaderBar%1").arg(p), left, top, width, kHeaderHeight, 9, false);
    bar.Fill = QColor(225, 225, 225);
    bar.Frame.Sides = kFrameBottom;
    page.Memos.push_back(std::move(bar));
    // The header: the page's name on the left, brand and model on the right.
    const int nameWidth = width / 3;
    MemoView header = Memo(QStringLiteral("Header%1").arg(p), left, top, nameWidth, kHeaderHeight, 9, true);
    header.Lines = {QStringLiteral("[Page%1]").arg(p)};
    header.VAlign = VerticalAlign::Centre;
    page.Memos.push_back(std::move(header));
    MemoView brand = Memo(QStringLiteral("Brand%1").arg(p), left + nameWidth, top, width - nameWidth - kInset,
                          kHeaderHeight, 8, false);
    brand.Lines = {QStringLiteral("Brand: [Brand%1]   Model: [Model%1]").arg(p)};
    brand.HAlign = HorizontalAlign::Right;
    brand.VAlign = VerticalAlign::Centre;
    page.Memos.push_back(std::move(brand));
    // Example: width 300 and height 200 with 4 × 3 keys give cells (300 − 8) / 4 = 73 wide and
    // (200 − 20 − 8) / 3 = 57 high, which is more than 38, so they fit.
    const int cellWidth = (width - 2 * kInset) / keyColumns;
    const int cellHeight = (height - kHeaderHeight - 2 * kInset) / keyRows;
    if (cellWidth <= kInset || cellHeight <= kLabelHeight + kShiftLabelHeight + kInset)
        throw LineError{"the key cells do not fit into the section"};
    // Cells are numbered row by row from 0. Each cell is moved 2 pixels in and made 4 smaller, so
    // neighbours are 4 pixels apart: 69 wide in the example above.
    for (int row = 0; row < keyRows; ++row)
        for (int column = 0; column < keyColumns; ++column)
            AddKeyCell(page, p, row * keyColumns + column, left + kInset + column * cellWidth + 2,
                       top + kHeaderHeight + kInset + row * cellHeight + 2, cellWidth - kInset,
                       cellHeight - kInset);
}

// Adds the sections of a "sections" record; gives the conditions of the
// sections added.
QStringList AddSections(ReportPage& page, const std::string& line) {
    std::string rest;
    const auto f = LeadingWords(line, 11, rest);
    // The fields are first and last page, sections per row, left, top, width, height, gap, key
    // columns and key rows. The rest of the line is ignored.
    const int first = Number(f[1]), last = Number(f[2]), columns = Number(f[3]);
    const int left = Number(f[4]), top = Number(f[5]), width = Number(f[6]), height = Number(f[7]);
    const int gap = Number(f[8]), keyColumns = Number(f[9]), keyRows = Number(f[10]);
    // Keeps the page number to one digit, the p that the section's names and conditions use.
    if (first < 0 || last > 9 || first > last || columns < 1 || keyColumns < 1 || keyRows < 1)
        throw LineError{"pages must lie within 0..9 and the counts be positive"};
    QStringList conditions;
    for (int p = first; p <= last; ++p) {
        const int i = p - first;
        // Fills a grid with `columns` sections per row, each step being the size plus the gap.
        // Example: with 2 columns and first page 3, page 5 is i = 2 and goes to column 0 of row 1.
        AddSection(page, p, left + (i % columns) * (width + gap), top + (i / columns) * (height + gap), width,
                   height, keyColumns, keyRows);
        conditions << SectionCondition(p, keyColumns * keyRows);
    }
    return conditions;
}

} // namespace

std::optional<ReportTemplate> ReadTemplateSource(const std::string& path) {
    const auto lines = ReadSourceLines(path);
    if (!lines) {
        std::cerr << path << ": cannot be read\n";
        return std::nullopt;
    }
    ReportTemplate report;
    for (const SourceLine& line : *lines) {
        try {
            const auto words = SplitWords(line.Text);
            const std::string& kind = words.front();
            if (kind == "page") {
                std::string rest;
                const auto f = LeadingWords(line.Text, 3, rest);
                ReportPage page;
                page.Width = Number(f[1]);
                page.Height = Number(f[2]);
                // Each record after this goes to report.Pages.back(), the most recent page.
                report.Pages.push_back(page);
                continue;
            }
            if (report.Pages.empty())
                throw LineError{"the page comes first"};
            ReportPage& page = report.Pages.back();
            if (kind == "text") {
                AddText(page, line.Text);
            } else if (kind == "line") {
                AddLine(page, line.Text);
            } else if (kind == "sections") {
                // A later page is printed only when one of its sections is.
                const QStringList conditions = AddSections(page, line.Text);
                // The first page is always printed. On a later page, each sections line appends
                // its conditions to PrintIf, so the conditions add up.
                if (report.Pages.size() > 1)
                    page.PrintIf += conditions.join(QString());
            } else {
                throw LineError{"unknown record \"" + kind + "\""};
            }
        } catch (const LineError& error) {
            // The catch is inside the loop, so the first bad line ends the read.
            std::cerr << path << ":" << line.Number << ": " << error.message << "\n";
            return std::nullopt;
        }
    }
    // A source with no lines at all reaches this point, since the loop never runs.
    if (report.Pages.empty()) {
        std::cerr << path << ": no page\n";
        return std::nullopt;
    }
    return report;
}

} // namespace tools
