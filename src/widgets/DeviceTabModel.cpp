/*
 * Keeps the state of the device tab strip apart from any widget: one DevicePageTexts per page in
 * pages_, the active index and the read-only flag. Each setter reports whether it changed
 * anything, so the strip repaints only then. The four text setters share setText, which picks the
 * field to write through a member pointer.
 */
#include "widgets/DeviceTabModel.h"

void DeviceTabModel::SetPageCount(int count) {
    // A negative count gives no pages. active_ is left alone, so it may lie past the new pages
    // until the next SetActive.
    pages_.assign(static_cast<std::size_t>(count < 0 ? 0 : count), DevicePageTexts{});
}

bool DeviceTabModel::SetActive(int value) {
    if (readOnly_ || value == active_)
        return false;
    if (PageCount() == 0 || value < 0)
        active_ = -1;
    else if (value >= PageCount())
        active_ = PageCount() - 1;
    else
        active_ = value;
    return true;
}

int DeviceTabModel::PageAtX(int x) const {
    if (readOnly_ || PageCount() < 2)
        return -1;
    if (x <= 4 || x >= PageCount() * kDeviceColumnWidth + 2)
        return -1;
    // For example, with two pages x = 140 gives (140 - 4) / 136 = 1, the second page.
    return (x - 4) / kDeviceColumnWidth;
}

bool DeviceTabModel::setText(int index, QString DevicePageTexts::*field, const QString& text) {
    if (!HasPage(index))
        return false;
    QString& stored = pages_[static_cast<std::size_t>(index)].*field;
    if (stored == text)
        return false;
    stored = text;
    return true;
}

bool DeviceTabModel::SetTitle(int index, const QString& text) {
    return setText(index, &DevicePageTexts::Title, text);
}

bool DeviceTabModel::SetInfo1(int index, const QString& text) {
    return setText(index, &DevicePageTexts::Info1, text);
}

bool DeviceTabModel::SetInfo2(int index, const QString& text) {
    return setText(index, &DevicePageTexts::Info2, text);
}

bool DeviceTabModel::SetCode(int index, const QString& text) {
    return setText(index, &DevicePageTexts::Code, text);
}
