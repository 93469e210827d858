/*
 * Builds the shared search widget and ties it to SearchBaseLogic. The widget gathers the
 * established keys from its picture and hands them to the logic. The logic filters the candidates
 * and then calls showCandidates, which refreshes the list model, the count and Apply scope. Code
 * loading goes through the PictureKeys functions onto the picture's key model.
 * DeleteSearchWhenIdle defers deletion while a handler runs.
 */
#include "app/search/SearchBase.h"

#include "app/search/PictureKeys.h"
#include "app/search/SearchPicture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>

namespace app {

// Members are initialised in declaration order. logic_ receives *this as its view and model_ binds
// to logic_.list(), so logic_ must stay declared before model_.
SearchBase::SearchBase(SearchBaseLogic::Ports ports, QWidget* parent)
    : QWidget(parent), records_(ports.records), picture_(new KeyAreaPicture(this)),
      controls_(new QVBoxLayout), countCaption_(new QLabel(QStringLiteral("Current Code Count:"), this)),
      count_(new QLabel(this)), list_(new QListView(this)),
      apply_(new QPushButton(QStringLiteral("Apply scope"), this)), logic_(ports, *this),
      model_(logic_.list(), this) {
    picture_->setObjectName(QStringLiteral("IrFlashPicture1"));
    countCaption_->setObjectName(QStringLiteral("labCountsCaption"));
    count_->setObjectName(QStringLiteral("labCurrCounts"));
    list_->setObjectName(QStringLiteral("ListBox1"));
    apply_->setObjectName(QStringLiteral("BitBtn15"));

    QPalette red = count_->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    count_->setPalette(red);
    list_->setModel(&model_);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);

    // The picture is never smaller than its own size and grows with the search.
    LoadSearchPicture(*picture_);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(countCaption_);
    countRow->addWidget(count_, 1);
    auto* left = new QVBoxLayout;
    // controls_ has no parent until this call hands it to the left column.
    left->addLayout(controls_);
    left->addLayout(countRow);
    left->addWidget(list_, 1);
    left->addWidget(apply_);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(picture_, 1);

    connect(apply_, &QPushButton::clicked, this, [this] { logic_.applyScope(); });
    // The logic records the selection before rowClicked is emitted, so receivers already see the
    // clicked row as selected.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        logic_.selectRow(index.row());
        emit rowClicked(index.row());
    });
    // Runs once here so the count and the enabled state of Apply scope match the logic's list from
    // the start.
    showCandidates();
}

void SearchBase::setCandidates(CandidateSource source, std::vector<SearchCandidate> candidates) {
    logic_.setCandidates(source, std::move(candidates));
    refreshResults();
}

void SearchBase::refreshResults() {
    refreshList(false);
}

void SearchBase::refreshList(bool useCheckedList) {
    logic_.refreshList(EstablishedKeys(picture_->Keys(), useCheckedList, ProtocolTable));
}

bool SearchBase::layCandidateCodes(int candidateIndex) {
    const SearchCandidate* candidate = logic_.list().Candidate(candidateIndex);
    if (!candidate)
        return false;
    LayCandidateCodes(picture_->Keys(), logic_.list().Source(), *candidate, records_);
    return true;
}

void SearchBase::loadLibraryCodeKeys(std::int32_t code) {
    LoadLibraryCodeKeys(picture_->Keys(), records_.keyGroups(), code);
}

std::optional<MyDatabaseEntry> SearchBase::loadMyDatabaseCodeKeys(int entry) {
    // items is local, so the entry is copied into the optional before the pointer into items goes
    // out of scope.
    const MyDatabaseItems items = records_.myDatabase();
    const MyDatabaseEntry* laid = LoadMyDatabaseCodeKeys(picture_->Keys(), items, entry);
    return laid ? std::optional<MyDatabaseEntry>(*laid) : std::nullopt;
}

void SearchBase::showCandidates() {
    model_.reload();
    const CandidateList& list = logic_.list();
    if (list.SelectedRow() >= 0)
        list_->setCurrentIndex(model_.index(list.SelectedRow()));
    count_->setText(QString::number(list.RowCount()));
    apply_->setEnabled(logic_.canApplyScope());
}

void SearchBase::retire(QObject* context, std::function<void()> next) {
    // The base search has nothing to stop; it only queues next, which the event loop calls after
    // the current handler returns.
    QMetaObject::invokeMethod(context, std::move(next), Qt::QueuedConnection);
}

void DeleteSearchWhenIdle(SearchBase* search, QObject* context) {
    if (!search)
        return;
    if (!search->busy()) {
        delete search;
        return;
    }
    search->hide();
    // The QPointer becomes null if the search is destroyed some other way first, and deleting null
    // does nothing.
    search->retire(context, [search = QPointer<SearchBase>(search)] { delete search.data(); });
}

} // namespace app
