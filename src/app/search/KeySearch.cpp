/*
 * Builds the key search widget: the Assign Code button, three value labels beside captions, and
 * the mark box, all added to the search base's control area, with the picture in key-selection
 * mode. Button, box and picture signals go to KeySearchLogic. The logic calls back through the
 * KeySearchView methods implemented here to set the box, labels and picture keys. After each
 * action that can change the active key or the laid codes, updateActions reads the enabled states
 * from the logic again.
 */
#include "app/search/KeySearch.h"

#include "data/LanguageTexts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

// keyLogic_ is declared after the widgets, so it is built last and keeps a reference to this
// object as its view.
KeySearch::KeySearch(SearchBaseLogic::Ports ports, AppContext context, BrowserSelectionSource selection,
                     QWidget* parent)
    : SearchBase(ports, parent), assign_(new QPushButton(QStringLiteral("Assign Code"), this)),
      code_(new QLabel(this)), brand_(new QLabel(this)), model_(new QLabel(this)),
      mark_(new QCheckBox(QStringLiteral("Find same key code"), this)),
      keyLogic_(context, std::move(selection), *this) {
    setObjectName(QStringLiteral("frmKeySearch"));
    assign_->setObjectName(QStringLiteral("BitBtn1"));
    code_->setObjectName(QStringLiteral("labCode"));
    brand_->setObjectName(QStringLiteral("labBrand"));
    model_->setObjectName(QStringLiteral("labModel"));
    for (QLabel* value : {code_, brand_, model_})
        value->setTextFormat(Qt::PlainText); // names from the code library
    mark_->setObjectName(QStringLiteral("CheckBox1"));
    picture().setToolTip(QStringLiteral("Double click to  checked or unchecked"));
    picture().SetEditMode(KeyAreaPicture::EditMode::SelectKeys);

    auto* labels = new QGridLayout;
    const QString captions[] = {QStringLiteral("Code"), QStringLiteral("Brand"), QStringLiteral("Model")};
    QLabel* values[] = {code_, brand_, model_};
    // Each row pairs a caption ("Code", "Brand", "Model") with its value label; the captions are
    // named Label1 to Label3.
    for (int row = 0; row < 3; ++row) {
        auto* caption = new QLabel(captions[row], this);
        caption->setObjectName(QStringLiteral("Label%1").arg(row + 1));
        labels->addWidget(caption, row, 0);
        labels->addWidget(values[row], row, 1);
    }
    // Only the value column stretches, so long brand or model names get the spare width.
    labels->setColumnStretch(1, 1);
    controlArea().addWidget(assign_);
    controlArea().addLayout(labels);
    controlArea().addWidget(mark_);

    // Assigning lays new key codes, which can change whether the active key has a code, so the
    // enabled states are read again.
    connect(assign_, &QPushButton::clicked, this, [this] {
        keyLogic_.actAssignCodeExecute();
        updateActions();
    });
    // A box click changes only a mark, not any key code, so the enabled states are left as they
    // are.
    connect(mark_, &QCheckBox::clicked, this, [this](bool checked) { keyLogic_.CheckBox1Click(checked); });
    // A press changes the active key, and the box is enabled only when that key has a code.
    connect(&picture(), &KeyAreaPicture::keyPressed, this, [this](int index) {
        keyLogic_.KeyMouseEvt(index);
        updateActions();
    });
    connect(&picture(), &KeyAreaPicture::doubleClicked, this, [this] { keyLogic_.DblClick(); });
    updateActions();
    // Called last, so every child widget created above already exists when the form is localized.
    LocalizeForm(this);
}

void KeySearch::updateActions() {
    mark_->setEnabled(keyLogic_.markBoxEnabled());
    assign_->setEnabled(keyLogic_.assignEnabled());
}

void KeySearch::markKey(int key, bool marked) {
    picture().SetKeyChecked(key, marked);
}

void KeySearch::layLibraryCode(std::int32_t code) {
    loadLibraryCodeKeys(code);
    // Redrawn so the newly loaded key codes appear on the picture.
    picture().Redraw();
}

std::optional<MyDatabaseEntry> KeySearch::layMyDatabaseEntry(int entry) {
    std::optional<MyDatabaseEntry> laid = loadMyDatabaseCodeKeys(entry);
    // Redrawn even when nothing was laid, because loading then leaves every key without a code.
    picture().Redraw();
    return laid;
}

void KeySearch::setMarkBox(bool checked) {
    mark_->setChecked(checked);
}

void KeySearch::showAssigned(const QString& code, const QString& brand, const QString& model) {
    code_->setText(code);
    brand_->setText(brand);
    model_->setText(model);
}

} // namespace app
