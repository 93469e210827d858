#pragma once

#include <QString>

#include <vector>

// What the device tab strip shows and decides, apart from painting: the texts of
// every page, the active page and which page a press on the strip hits. One column
// per device page, kDeviceColumnWidth pixels wide.

inline constexpr int kDeviceColumnWidth = 136;

struct DevicePageTexts {
    QString Title;
    QString Info1; // first information row (brand)
    QString Info2; // second information row (model)
    QString Code;  // painted code, read-only strips only
};

class DeviceTabModel {
public:
    int PageCount() const { return static_cast<int>(pages_.size()); }
    bool HasPage(int index) const { return index >= 0 && index < PageCount(); }
    const DevicePageTexts& Page(int index) const { return pages_.at(static_cast<std::size_t>(index)); }

    // Sets the number of pages with every text cleared; the active page stays as it is.
    void SetPageCount(int count);

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // -1 when no page is active.
    int Active() const { return active_; }
    // Makes `value` the active page. Nothing happens in read-only mode or when `value`
    // is the active page already; otherwise a value past the last page activates the
    // last page, a negative value leaves no page active, and so does a strip without
    // pages. Returns whether the request was taken (the strip then repaints, moves the
    // input focus and reports a page change).
    bool SetActive(int value);

    // The page a press at `x` on the strip itself activates, or -1: only an editable
    // strip of at least two pages maps presses, and only between the first column's
    // left margin and the right edge of the last column.
    int PageAtX(int x) const;

    // Each setter ignores an index outside the pages and returns whether a stored text
    // changed, so the strip repaints only then.
    bool SetTitle(int index, const QString& text);
    bool SetInfo1(int index, const QString& text);
    bool SetInfo2(int index, const QString& text);
    bool SetCode(int index, const QString& text);

private:
    bool setText(int index, QString DevicePageTexts::*field, const QString& text);

    std::vector<DevicePageTexts> pages_;
    int active_ = 0;
    bool readOnly_ = false;
};
