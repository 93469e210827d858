#pragma once

#include "app/codedb/TypeChecks.h"

#include <QAbstractListModel>
#include <QStringList>

#include <functional>

// A device type check list of the code database browser: item 0 is the
// all-types item, item i + 1 the device type of index i, each with a check box.
namespace app {

class TypeCheckModel : public QAbstractListModel {
public:
    // A check box the user changed: the item and its new state. Without a
    // handler the model keeps the new state itself.
    using ClickHandler = std::function<void(int item, bool checked)>;

    explicit TypeCheckModel(QObject* parent = nullptr);

    void setClickHandler(ClickHandler handler) { clicked_ = std::move(handler); }
    // New items (the all-types caption first) with their checks.
    void setItems(QStringList captions, TypeChecks checks);
    // New checks for the same items.
    void setChecks(const TypeChecks& checks);
    const TypeChecks& checks() const { return checks_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QStringList captions_;
    TypeChecks checks_;
    ClickHandler clicked_;
};

} // namespace app
