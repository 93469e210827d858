// The message boxes of the running program: each kind of box shows its
// buttons and answers with the one pressed, or cautiously when it is closed;
// markup in a text is shown as it stands.
#include "app/shared/MessageBoxService.h"

#include "support/TypedText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

class MessageBoxServiceTest : public QObject {
    Q_OBJECT
private slots:
    void answersWithThePressedButton();
    void inputBoxGivesTheTypedText();
    void inputBoxTakesWhatItsFieldHolds();
    void markupIsShownAsItStands();

private:
    // Runs `act` on the box once it is open.
    template <class Act> static void whenOpen(Act act) {
        // The zero-delay timer fires inside the box's own modal loop, so activeModalWidget is the
        // box just opened; a failing QVERIFY returns only from this lambda.
        QTimer::singleShot(0, [act] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            act(box);
        });
    }
};

void MessageBoxServiceTest::answersWithThePressedButton() {
    // Each case gives the buttons asked for, the button to press or Escape, the standard buttons
    // expected and the answer. Escape answers Ok for Ok, No for YesNo and Cancel for YesNoCancel.
    const struct {
        MessageButtons buttons;
        QMessageBox::StandardButton press; // NoButton: the box is closed by Escape
        QMessageBox::StandardButtons shown;
        MessageAnswer answer;
    } cases[] = {
        {MessageButtons::Ok, QMessageBox::Ok, QMessageBox::Ok, MessageAnswer::Ok},
        {MessageButtons::Ok, QMessageBox::NoButton, QMessageBox::Ok, MessageAnswer::Ok},
        {MessageButtons::YesNo, QMessageBox::Yes, QMessageBox::Yes | QMessageBox::No, MessageAnswer::Yes},
        {MessageButtons::YesNo, QMessageBox::NoButton, QMessageBox::Yes | QMessageBox::No, MessageAnswer::No},
        {MessageButtons::YesNoCancel, QMessageBox::No,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, MessageAnswer::No},
        {MessageButtons::YesNoCancel, QMessageBox::NoButton,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, MessageAnswer::Cancel},
    };
    app::MessageBoxService service;
    for (const auto& c : cases) {
        // Captured by reference and filled inside the box's loop, before show returns.
        QMessageBox::StandardButtons seen;
        QString caption, text;
        whenOpen([&](QWidget* widget) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            QVERIFY(box);
            seen = box->standardButtons();
            caption = box->windowTitle();
            text = box->text();
            if (c.press == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(c.press)->click();
        });
        // The text is the first argument and the caption the second, as the comparisons below
        // check.
        QCOMPARE(service.show(QStringLiteral("Replace?"), QStringLiteral("Attention"), c.buttons,
                              MessageIcon::Question),
                 c.answer);
        QCOMPARE(seen, c.shown);
        QCOMPARE(caption, QStringLiteral("Attention"));
        QCOMPARE(text, QStringLiteral("Replace?"));
    }
}

void MessageBoxServiceTest::inputBoxGivesTheTypedText() {
    app::MessageBoxService service;
    // Runs both ways: value changes only on accept, and the return value equals accept.
    for (bool accept : {true, false}) {
        whenOpen([accept](QWidget* widget) {
            auto* dialog = qobject_cast<QInputDialog*>(widget);
            QVERIFY(dialog);
            QCOMPARE(dialog->textValue(), QStringLiteral("old"));
            dialog->setTextValue(QStringLiteral("new name"));
            accept ? dialog->accept() : dialog->reject();
        });
        QString value = QStringLiteral("old");
        // With kAnyTextLength the whole typed text is kept, as the next test shows.
        QCOMPARE(service.inputText(QStringLiteral("Name"), QStringLiteral("Your name:"), value,
                                   platform::kAnyTextLength),
                 accept);
        QCOMPARE(value, accept ? QStringLiteral("new name") : QStringLiteral("old"));
    }
}

// Typed into a box for an 8-byte field, a Chinese text keeps its first four
// characters; a text kept whole takes them all.
void MessageBoxServiceTest::inputBoxTakesWhatItsFieldHolds() {
    app::MessageBoxService service;
    const QString typed = QStringLiteral("电视机顶盒X");
    for (const std::size_t field : {std::size_t(8), platform::kAnyTextLength}) {
        whenOpen([&typed](QWidget* widget) {
            auto* edit = widget->findChild<QLineEdit*>();
            QVERIFY(edit);
            // Selecting everything first makes the typed text replace "old" instead of adding to
            // it.
            edit->selectAll();
            testsupport::TypeText(edit, typed);
            qobject_cast<QDialog*>(widget)->accept();
        });
        QString value = QStringLiteral("old");
        QVERIFY(service.inputText(QStringLiteral("Name"), QStringLiteral("Your name:"), value, field));
        QCOMPARE(value, field == 8 ? QStringLiteral("电视机顶") : typed);
    }
}

void MessageBoxServiceTest::markupIsShownAsItStands() {
    // A reply with bold and link markup; both kinds of box must show it as plain text.
    const QString reply = QStringLiteral("<b>ok:</b> <a href=\"https://example.invalid/\">claim</a>");
    app::MessageBoxService service;
    QStringList shown;
    // Every label of the box with the text, and whether it takes markup.
    auto seeLabels = [&shown, &reply](QWidget* box) {
        for (const QLabel* label : box->findChildren<QLabel*>())
            if (label->text().contains(reply))
                shown.push_back(label->textFormat() == Qt::PlainText ? QStringLiteral("plain")
                                                                     : QStringLiteral("markup"));
    };
    // The message box is closed by Escape after its labels are read.
    whenOpen([&](QWidget* box) {
        seeLabels(box);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    service.show(reply, QStringLiteral("Info"), MessageButtons::Ok, MessageIcon::Information);
    // The input dialog is rejected after its labels are read; its result is not checked.
    whenOpen([&](QWidget* box) {
        seeLabels(box);
        qobject_cast<QDialog*>(box)->reject();
    });
    QString value;
    service.inputText(QStringLiteral("Name"), reply, value, platform::kAnyTextLength);
    // Two entries, one label in each box, and both in plain format.
    QCOMPARE(shown, QStringList({QStringLiteral("plain"), QStringLiteral("plain")}));
}

// Builds a main that creates the QApplication the boxes need and runs each slot.
QTEST_MAIN(MessageBoxServiceTest)
#include "MessageBoxServiceTest.moc"
