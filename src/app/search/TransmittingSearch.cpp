/*
 * Lays out the transmitting search window on top of the search base and wires its buttons, result
 * list and picture to TransmittingSearchLogic, which does all stepping and sending. The logic
 * calls back through the private TransmittingSearchView methods to show the code number, the check
 * box, the selected row and the picture, and to recompute which controls are enabled. When the
 * program hides the window, and when the window is destroyed, automatic stepping stops.
 * VisibleTransferDialog answers the logic's question whether a transfer holds the device by
 * scanning the top-level windows.
 */
#include "app/search/TransmittingSearch.h"

#include "app/transfer/TransferDialog.h"
#include "data/LanguageTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace app {

// True when any top-level widget is a TransferDialog and is visible; a transfer dialog that exists
// but is hidden does not count.
bool VisibleTransferDialog::transferOpen() const {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        return qobject_cast<const TransferDialog*>(window) && window->isVisible();
    });
}

namespace {

// Makes a control with a Latin-1 caption and object name, parented to `parent` so that Qt deletes
// it with the window.
template <class Control> Control* Named(const char* name, const char* text, QWidget* parent) {
    auto* control = new Control(QString::fromLatin1(text), parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

} // namespace

// rush_ is declared last, so every widget pointer is set before the logic is constructed; it gets
// the base's logic, the picture's keys and this window as its view, and the base class already
// exists at that point.
TransmittingSearch::TransmittingSearch(Ports ports, online::TickClock clock, QWidget* parent)
    : SearchBase({ports.texts, ports.waitBox, ports.records}, parent), codeNumber_(new QLabel(this)),
      prior_(Named<QPushButton>("Button1", "Prior", this)),
      next_(Named<QPushButton>("Button2", "Next", this)), interval_(new QSpinBox(this)),
      autoStart_(Named<QPushButton>("Button4", "Auto Start", this)),
      stop_(Named<QPushButton>("Button3", "Stop", this)),
      checked_(new QCheckBox(QStringLiteral("Checked ok"), this)),
      rush_(ports, logic(), picture().Keys(), *this, std::move(clock)) {
    setObjectName(QStringLiteral("frmRushSearch"));
    setWindowTitle(QStringLiteral("Transimitting Search"));
    codeNumber_->setObjectName(QStringLiteral("labCurrCodeNo"));
    interval_->setObjectName(QStringLiteral("SpinEdit1"));
    checked_->setObjectName(QStringLiteral("CheckBox1"));
    QPalette red = codeNumber_->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    codeNumber_->setPalette(red);
    // The 4 to 9 range matches the clamp in AutoStartClick, so the value the logic receives passes
    // through unchanged.
    interval_->setRange(4, 9);
    interval_->setValue(4);
    countCaption().setText(QStringLiteral("Current Code Group List:"));

    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(Named<QLabel>("labCodeNoCaption", "Current Code Number:", this));
    numberRow->addWidget(codeNumber_, 1);
    auto* stepRow = new QHBoxLayout;
    stepRow->addWidget(prior_);
    stepRow->addWidget(next_);
    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(Named<QLabel>("labIntervalCaption", "Automatic search interval(Sec.):", this));
    intervalRow->addWidget(interval_);
    auto* autoRow = new QHBoxLayout;
    autoRow->addWidget(autoStart_);
    autoRow->addWidget(stop_);
    controlArea().addLayout(numberRow);
    controlArea().addLayout(stepRow);
    controlArea().addLayout(intervalRow);
    controlArea().addLayout(autoRow);
    controlArea().addWidget(checked_);

    connect(prior_, &QPushButton::clicked, &rush_, &TransmittingSearchLogic::PriorClick);
    connect(next_, &QPushButton::clicked, &rush_, &TransmittingSearchLogic::NextClick);
    // Auto Start goes through a lambda because the interval has to be read from the spin box at
    // the moment of the click.
    connect(autoStart_, &QPushButton::clicked, this, [this] { rush_.AutoStartClick(interval_->value()); });
    connect(stop_, &QPushButton::clicked, &rush_, &TransmittingSearchLogic::StopClick);
    connect(checked_, &QCheckBox::clicked, &rush_, &TransmittingSearchLogic::CheckBoxClicked);
    connect(this, &SearchBase::rowClicked, &rush_, &TransmittingSearchLogic::ListClick);
    connect(&picture(), &KeyAreaPicture::keyPressed, &rush_, &TransmittingSearchLogic::KeyPressed);
    // Sets the enabling for the initial state before any candidate is shown.
    updateActions();
    LocalizeForm(this);
}

// Stops stepping while rush_ and the widgets still exist; members are destroyed only after this
// body has run.
TransmittingSearch::~TransmittingSearch() {
    rush_.WindowHidden();
}

void TransmittingSearch::refreshResults() {
    rush_.RefreshResults();
}

void TransmittingSearch::hideEvent(QHideEvent* event) {
    // Hidden by the program (the browser closed, another tab), not minimised.
    if (!event->spontaneous())
        rush_.WindowHidden();
    SearchBase::hideEvent(event);
}

void TransmittingSearch::showCodeNumber(const QString& text) {
    codeNumber_->setText(text);
}

void TransmittingSearch::showChecked(bool checked) {
    checked_->setChecked(checked);
}

// A negative row clears the selection instead of asking the model for an invalid index; otherwise
// the current index moves to column 0 of that row.
void TransmittingSearch::showSelectedRow(int row) {
    if (row < 0)
        resultList().clearSelection();
    else
        resultList().setCurrentIndex(resultList().model()->index(row, 0));
}

void TransmittingSearch::redrawPicture() {
    picture().Redraw();
}

void TransmittingSearch::flashActiveKey() {
    picture().StartFlash();
}

// Next and Auto Start share one flag. The interval, the picture and the list all follow `picking`,
// so they are locked while automatic stepping runs.
void TransmittingSearch::updateActions() {
    const TransmittingSearchLogic::Enabling enabling = rush_.enabling();
    checked_->setEnabled(enabling.checkBox);
    next_->setEnabled(enabling.next);
    autoStart_->setEnabled(enabling.next);
    prior_->setEnabled(enabling.prior);
    stop_->setEnabled(enabling.stop);
    interval_->setEnabled(enabling.picking);
    picture().setEnabled(enabling.picking);
    resultList().setEnabled(enabling.picking);
}

// The panel's factory always uses the system tick clock; the constructor's clock parameter lets
// another clock be passed in.
SearchBase* CreateTransmittingSearch(const TransmittingSearch::Ports& ports, QWidget* parent) {
    return new TransmittingSearch(ports, online::SystemTicks, parent);
}

} // namespace app
