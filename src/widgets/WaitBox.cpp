#include "widgets/WaitBox.h"

#include "widgets/ClassicColors.h"

#include "data/LanguageTexts.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

namespace {

QPointer<WaitBox>& programWaitBox() {
    static QPointer<WaitBox> box;
    return box;
}

} // namespace

WaitBox::WaitBox(QWidget* mainWindow)
    : QDialog(mainWindow,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      label_(new QLabel(this)) {
    setObjectName(QStringLiteral("frmmsg"));
    setWindowTitle(QStringLiteral("Infomation"));
    setModal(false);
    setFixedSize(233, 38);
    QPalette background = palette();
    background.setColor(QPalette::Window, classic::Menu());
    setPalette(background);
    setAutoFillBackground(true);

    label_->setObjectName(QStringLiteral("Label1"));
    label_->setTextFormat(Qt::PlainText);
    label_->setGeometry(8, 6, 217, 27);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = label_->font();
    font.setFamilies(
        {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(12);
    label_->setFont(font);
    QPalette text = label_->palette();
    text.setColor(QPalette::WindowText, Qt::black);
    label_->setPalette(text);
    label_->setText(QStringLiteral("Please wait..."));
}

QString WaitBox::text() const {
    return label_->text();
}

void WaitBox::centreOverMainWindow() {
    const QWidget* owner = parentWidget();
    if (owner == nullptr)
        return;
    const QRect area = owner->frameGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void WaitBox::showMessage(const QString& text) {
    // The box lives as long as the program: each time it appears its caption
    // is that of the language chosen by then.
    if (!isVisible())
        LocalizeForm(this);
    label_->setText(text);
    if (!isVisible()) {
        centreOverMainWindow();
        show();
    }
    repaint();
    // Lets the text reach the screen before the caller goes on with its work; the
    // user's input waits until the work is done, so it cannot start another action
    // in the middle of this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WaitBox::hideMessage() {
    if (isVisible())
        hide();
}

WaitBox* ProgramWaitBox() {
    return programWaitBox();
}

void SetProgramWaitBox(WaitBox* box) {
    programWaitBox() = box;
}

void ShowWaitMsg(const QString& text) {
    if (WaitBox* box = programWaitBox())
        box->showMessage(text);
}

void HideWaitMsg() {
    if (WaitBox* box = programWaitBox())
        box->hideMessage();
}
