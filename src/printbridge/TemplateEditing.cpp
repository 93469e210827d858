/*
 * Designer edits to a page's memo vector, whose order is the drawing order, so the last entry is
 * drawn on top. New and duplicated views get a fresh "MemoN" name and are appended on top. Each
 * index argument is checked with InRange before the vector is touched.
 */
#include "printbridge/TemplateEditing.h"

#include <algorithm>
#include <set>

namespace {

bool InRange(const ReportPage& page, int index) {
    return index >= 0 && std::size_t(index) < page.Memos.size();
}

// Erase comes before insert, so indices shift down first: BringMemoToFront passes the old size
// minus one, which after the erase is the end, and the view goes last.
int MoveMemo(ReportPage& page, int from, int to) {
    MemoView memo = std::move(page.Memos[std::size_t(from)]);
    page.Memos.erase(page.Memos.begin() + from);
    page.Memos.insert(page.Memos.begin() + to, std::move(memo));
    return to;
}

} // namespace

QString UniqueMemoName(const ReportPage& page) {
    std::set<QString> used;
    for (const MemoView& memo : page.Memos)
        used.insert(memo.Name);
    // Returns at the first free number: with Memo1 and Memo3 in use it gives Memo2. A page with n
    // views uses at most n names, so the loop ends by n + 1.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Memo%1").arg(n);
        if (!used.contains(name))
            return name;
    }
}

int AddMemo(ReportPage& page, int left, int top) {
    MemoView memo;
    memo.Name = UniqueMemoName(page);
    // A default size of 120 by 32 units, already above kMinMemoSize, so it is kept as given.
    SetMemoGeometry(memo, left, top, 120, 32);
    memo.Frame.Sides = kFrameAll;
    page.Memos.push_back(std::move(memo));
    return int(page.Memos.size()) - 1;
}

int DuplicateMemo(ReportPage& page, int index) {
    if (!InRange(page, index))
        return -1;
    MemoView copy = page.Memos[std::size_t(index)];
    copy.Name = UniqueMemoName(page);
    // The copy's offset is not clamped, so it may lie partly off the page.
    copy.Left += 8;
    copy.Top += 8;
    page.Memos.push_back(std::move(copy));
    return int(page.Memos.size()) - 1;
}

bool DeleteMemo(ReportPage& page, int index) {
    if (!InRange(page, index))
        return false;
    page.Memos.erase(page.Memos.begin() + index);
    return true;
}

int BringMemoToFront(ReportPage& page, int index) {
    return InRange(page, index) ? MoveMemo(page, index, int(page.Memos.size()) - 1) : -1;
}

int SendMemoToBack(ReportPage& page, int index) {
    return InRange(page, index) ? MoveMemo(page, index, 0) : -1;
}

void SetMemoGeometry(MemoView& memo, int left, int top, int width, int height) {
    memo.Left = left;
    memo.Top = top;
    memo.Width = std::max(width, kMinMemoSize);
    memo.Height = std::max(height, kMinMemoSize);
}

QStringList HostVariableNames() {
    return {QStringLiteral("Company"), QStringLiteral("Address"), QStringLiteral("Contact"),
            QStringLiteral("QUZM"),    QStringLiteral("Page0"),   QStringLiteral("Brand0"),
            QStringLiteral("Model0"),  QStringLiteral("Deskey0"), QStringLiteral("Custom00"),
            QStringLiteral("Shift00")};
}

QString VariableNameHost::TextValue(const QString& name) {
    return u'[' + name + u']';
}
