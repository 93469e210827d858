#pragma once

#include "app/search/CandidateList.h"

#include <QAbstractListModel>

// The rows of a search's result list for its list view: the display text of
// each listed candidate, and its candidate index under Qt::UserRole.
namespace app {

class CandidateListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit CandidateListModel(const CandidateList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The list was refilled.
    void reload();

private:
    const CandidateList& list_;
};

} // namespace app
