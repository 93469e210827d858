#pragma once

#include "printbridge/ReportPreparation.h"
#include "printbridge/ReportTemplate.h"

#include <QStringList>

// Edits of a template page as the designer makes them; each keeps the page's
// memo views in drawing order (the last one on top).

// Smallest width and height of a memo view, in page units.
inline constexpr int kMinMemoSize = 4;

// "Memo" followed by the lowest number no view of `page` uses yet.
QString UniqueMemoName(const ReportPage& page);

// A new framed view with its top-left corner at (left, top), on top of the
// others; returns its index.
int AddMemo(ReportPage& page, int left, int top);

// A copy of view `index` (new name, moved 8 units right and down) on top of the
// others; returns its index, or -1 for an index out of range.
int DuplicateMemo(ReportPage& page, int index);

// Removes view `index`; false for an index out of range.
bool DeleteMemo(ReportPage& page, int index);

// Moves view `index` on top of the others, or below them; returns its new
// index, or -1 for an index out of range.
int BringMemoToFront(ReportPage& page, int index);
int SendMemoToBack(ReportPage& page, int index);

// Sets a view's place and size, keeping the size at least kMinMemoSize.
void SetMemoGeometry(MemoView& memo, int left, int top, int width, int height);

// The variables the program answers, as the designer offers them; numbered
// ones with number 0 (page p and key n: "Custom" p n).
QStringList HostVariableNames();

// Answers every variable with its own name in brackets and no picture, so
// that a preview shows where each value goes.
class VariableNameHost : public ReportHost {
public:
    QString TextValue(const QString& name) override;
    std::optional<platform::Bytes> PictureValue(const QString&) override { return std::nullopt; }
};
