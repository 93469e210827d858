/*
 * Builds the about dialog's widgets, fills them from the texts AboutBoxLogic::FormCreate returns,
 * and passes left-button releases on the web and mail labels back to the logic. The labels are
 * created and translated first, then given their texts and resized. Labels that sit to the right
 * of another are moved only after both have their final widths. When a picture file is named and
 * decodes, the dialog takes the picture's size and the picture label covers it.
 */
#include "app/dialogs/AboutBox.h"

#include "data/LanguageTexts.h"
#include "platform/FileBytes.h"
#include "widgets/RemotePictureView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

namespace app {
namespace {

// An about picture is a small file; a larger one is not loaded.
constexpr std::uint64_t kMaxPictureFile = 16u << 20;

// Creates a bold label on a translucent background at `at`, sized to its text; a caller that sets
// the text later must call adjustSize again.
QLabel* Label(QWidget* parent, const char* name, const QString& text, QPoint at) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText); // dates the update server sent among them
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->move(at);
    label->adjustSize();
    return label;
}

void PlaceRightOf(QLabel* label, const QLabel* anchor) {
    // geometry().right() is the anchor's last pixel column, so +1 is the first column past it and
    // +4 is the gap. For an anchor at x 24 that is 100 wide, right() is 123 and the label goes to
    // x 128 on the anchor's row.
    label->move(anchor->geometry().right() + 1 + 4, anchor->y());
}

} // namespace

AboutBox::AboutBox(AppContext context, AboutBoxLogic::Ports ports, QString programFile, QWidget* parent)
    : QDialog(parent), logic_(context, ports, std::move(programFile)) {
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(DesignedSize);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imglogin"));
    // The picture label starts out covering the designed size; it is resized with the dialog when
    // a picture loads.
    picture->setGeometry(rect());

    auto* title = Label(this, "Label1", QStringLiteral("Telvora "), {24, 110});
    auto* updateTitle = Label(this, "Label2", QStringLiteral("Data update to:"), {24, 136});
    // The update and version labels get their places only after their texts are known, through
    // PlaceRightOf at the end.
    auto* update = Label(this, "labUpdate", {}, {});
    auto* versions = Label(this, "labVersions", {}, {});
    netAddress_ = Label(this, "labNetAddress", {}, {24, 162});
    email_ = Label(this, "labemail", {}, {24, 188});
    // The mail label is kept hidden, yet it still gets its text, the hand cursor and the click
    // filter below.
    email_->hide();
    for (QLabel* link : {netAddress_, email_}) {
        link->setCursor(Qt::PointingHandCursor);
        // Clicks on these two labels reach this dialog's eventFilter, which hands them to the
        // logic.
        link->installEventFilter(this);
    }

    // Translation runs before the logic's texts are set, so the texts set afterwards are the ones
    // shown.
    LocalizeForm(this);
    const AboutTexts texts = logic_.FormCreate();
    update->setText(texts.update);
    versions->setText(texts.versions);
    netAddress_->setText(texts.netAddress);
    email_->setText(texts.email);
    // Every label is resized after translation and after the new texts, so PlaceRightOf below
    // works from final widths.
    for (QLabel* label : {title, updateTitle, update, versions, netAddress_, email_})
        label->adjustSize();
    if (!texts.picturePath.isEmpty()) {
        // Reading is capped at kMaxPictureFile. A missing result or an image that does not decode
        // leaves the designed size and no picture.
        const auto bytes = platform::ReadFileBytes(texts.picturePath, kMaxPictureFile);
        const QImage image = bytes ? DecodeJpegPicture(*bytes) : QImage();
        if (!image.isNull()) {
            setFixedSize(image.size());
            picture->setGeometry(rect());
            picture->setPixmap(QPixmap::fromImage(image));
        }
    }
    PlaceRightOf(update, updateTitle);
    PlaceRightOf(versions, title);
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
    // Only a left-button release counts as a click; other events, and events on other labels, go
    // on to the base filter.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == netAddress_) {
            logic_.NetAddressClick();
            // Returning true consumes the release, so nothing else handles it.
            return true;
        }
        if (watched == email_) {
            logic_.EmailClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool ShowAboutBox(AboutRequest&, QWidget* parent, AboutBoxLogic::Ports ports) {
    // The request carries nothing, and the version shown is the running executable's. The result
    // is always true, whatever the dialog ends with.
    AboutBox box({}, ports, QCoreApplication::applicationFilePath(), parent);
    box.exec();
    return true;
}

} // namespace app
