// The desktop's file dialog as the program serves a file dialog request: it
// opens in the request's folder, and the folder of the file chosen is where
// the next dialog for that kind of file opens.
#include "app/shared/FileDialogs.h"

#include "support/ScopedAppPath.h"

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class FileDialogTest : public QObject {
    Q_OBJECT
private slots:
    void opensInTheRequestsFolderAndRemembersTheChosenOne();
};

void FileDialogTest::opensInTheRequestsFolderAndRemembersTheChosenOne() {
    QTemporaryDir user;
    const testsupport::ScopedAppPath app(user.path());
    const QString exports = user.filePath(QStringLiteral("exports"));
    QVERIFY(QDir().mkpath(exports));
    app::FileDialogRequest request =
        app::MakeFileDialogRequest(app::FileDialogRequest::Kind::Save, app::FileFolder::Exchange);
    request.filters = {QStringLiteral("QUZ File(*.QUZ)")};
    request.folder = exports;
    QString openedIn;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        openedIn = dialog->directory().absolutePath();
        dialog->selectFile(QStringLiteral("guest.QUZ"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QVERIFY(app::RunFileDialog(request, nullptr));
    QCOMPARE(openedIn, exports);
    QCOMPARE(request.fileName, exports + QStringLiteral("/guest.QUZ"));
    QCOMPARE(app::MakeFileDialogRequest(app::FileDialogRequest::Kind::Open, app::FileFolder::Exchange).folder,
             exports);
}

QTEST_MAIN(FileDialogTest)
#include "FileDialogTest.moc"
