/*
 * Builds the learning search widget: a fixed-size learning picture, a word-wrapped guide and the
 * "Cancel the key filter" box above the search base's list. The picture is in key-selection mode
 * with key 0 active. The widget implements LearningSearchView so LearningSearchLogic can read and
 * mark keys, set the guide and the box, and refresh results. Picture and box signals go to the
 * logic, and show and hide events tell it when to take the device and when to give it back.
 */
#include "app/search/LearningSearch.h"

#include "app/search/LearnedKeys.h"
#include "data/AppGlobals.h"
#include "data/LanguageTexts.h"
#include "widgets/PictureFile.h"

#include <QCheckBox>
#include <QHideEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr QSize kLearningPictureSize{140, 105};

} // namespace

// The base gets only the text, wait-box and records ports; the device port goes to the logic
// alone. logic_ is built last, and its constructor already takes the device's change handler.
LearningSearch::LearningSearch(AppContext context, Ports ports, QWidget* parent)
    : SearchBase({ports.texts, ports.waitBox, ports.records}, parent), image_(new QLabel(this)),
      guide_(new QLabel(this)), cancelKey_(new QCheckBox(QStringLiteral("Cancel the key filter"), this)),
      logic_(context, {ports.texts, ports.device}, *this) {
    setObjectName(QStringLiteral("frmLearSearch"));
    setWindowTitle(QStringLiteral("Learning Seach"));
    image_->setObjectName(QStringLiteral("Image1"));
    guide_->setObjectName(QStringLiteral("labPressGuide"));
    cancelKey_->setObjectName(QStringLiteral("CheckBox1"));
    countCaption().setText(QStringLiteral("Current Code Group List:"));

    image_->setFixedSize(kLearningPictureSize);
    image_->setAlignment(Qt::AlignCenter);
    loadLearningPicture(context.codeSet->IsUsb);
    guide_->setWordWrap(true);
    guide_->setTextFormat(Qt::PlainText);
    // Room for four text lines is kept so a longer, wrapped guide fits without the layout growing
    // when the text changes.
    guide_->setMinimumHeight(guide_->fontMetrics().height() * 4);
    guide_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The box stays disabled until the logic first sets it through showKeyFilter.
    cancelKey_->setEnabled(false);
    controlArea().addWidget(image_, 0, Qt::AlignHCenter);
    controlArea().addWidget(guide_);
    controlArea().addWidget(cancelKey_);

    picture().SetEditMode(KeyAreaPicture::EditMode::SelectKeys);
    // With key 0 active from the start, a signal learned before any press lands on that key;
    // UsbLearned drops signals only when no key is active.
    picture().SetActiveKey(0);
    // These connections use logic_ as their context, so they end when the logic is destroyed.
    connect(&picture(), &KeyAreaPicture::keyPressed, &logic_, [this] { logic_.KeyPressed(); });
    connect(&picture(), &KeyAreaPicture::doubleClicked, &logic_, [this] { logic_.PictureDoubleClicked(); });
    connect(cancelKey_, &QCheckBox::clicked, &logic_, [this] { logic_.CancelKeyExecute(); });
    LocalizeForm(this);
}

void LearningSearch::loadLearningPicture(bool usbModel) {
    const PictureFile file = LoadPictureFile(
        AppFilePath(usbModel ? u"data\\usblearning.jpg" : u"data\\irlearning.jpg"), kLearningPictureLimit);
    // Any status other than Read leaves the label without a picture and shows no error.
    if (file.Status != PictureFileStatus::Read)
        return;
    const QImage image = DecodePictureBytes(file.Data, file.Kind);
    if (!image.isNull())
        image_->setPixmap(QPixmap::fromImage(
            image.scaled(kLearningPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

int LearningSearch::activeKey() const {
    return picture().Keys().Active();
}

bool LearningSearch::keyHasCode(int key) const {
    return picture().Keys().GetKeyCode(key).HasCode();
}

bool LearningSearch::keyMarked(int key) const {
    return picture().Keys().KeyChecked(key);
}

void LearningSearch::markKey(int key, const LearnedKeyCode& code) {
    MarkLearnedKey(picture().Keys(), key, code);
    picture().Redraw();
}

void LearningSearch::unmarkKey(int key) {
    UnmarkLearnedKey(picture().Keys(), key);
    picture().Redraw();
}

void LearningSearch::showGuideText(const QString& text) {
    guide_->setText(text);
}

void LearningSearch::showGuideConnected(bool connected) {
    QPalette palette = guide_->palette();
    // Navy is RGB 0, 0, 128; only the text colour changes, not the text.
    palette.setColor(QPalette::WindowText, connected ? QColor(0, 0, 128) : QColor(Qt::red));
    guide_->setPalette(palette);
}

void LearningSearch::showKeyFilter(bool checked, bool enabled) {
    // setChecked does not emit clicked, so setting the box here never reaches CancelKeyExecute.
    cancelKey_->setChecked(checked);
    cancelKey_->setEnabled(enabled);
}

void LearningSearch::refreshResults() {
    // This gives the view's refreshResults the search base's list refresh.
    SearchBase::refreshResults();
}

void LearningSearch::showEvent(QShowEvent* event) {
    SearchBase::showEvent(event);
    // The base handles the show first; FormShow then takes the device again if it was given back,
    // sets learning from the connection and refreshes the list.
    logic_.FormShow();
}

void LearningSearch::hideEvent(QHideEvent* event) {
    // Hidden by the program (the browser closed, another tab), not minimised:
    // the device goes back to the window that had it.
    if (!event->spontaneous())
        logic_.WindowHidden();
    // The base's hide handling runs whether or not the device was given back.
    SearchBase::hideEvent(event);
}

SearchBase* MakeLearningSearch(AppContext context, LearningSearch::Ports ports, QWidget* parent) {
    return new LearningSearch(context, ports, parent);
}

} // namespace app
