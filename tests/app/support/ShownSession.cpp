/*
 * Starts a whole program session on a ProgramFolder of its own, shows its first window and waits
 * until that window is exposed. Before the start it can write a config.ini that names the last
 * model. When any step fails, the constructor returns early and ok() stays false.
 */
#include "app/support/ShownSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

namespace apptest {

namespace {

bool NameLastModel(const ProgramFolder& folder, bool usbMode, int model) {
    QFile config(folder.userFile(QStringLiteral("config.ini")));
    const QByteArray key = usbMode ? "ModelUSB" : "Model";
    // Example: usbMode with model 5 writes "[Config]\r\nModelUSB=5\r\n". The result is false if
    // the folder cannot be made, the file does not open, or nothing is written.
    return QDir().mkpath(folder.userFolder()) && config.open(QIODevice::WriteOnly) &&
           config.write("[Config]\r\n" + key + '=' + QByteArray::number(model) + "\r\n") > 0;
}

} // namespace

ShownSession::ShownSession(bool usbMode, int model) {
    // Model 0 writes no config.ini, so the program picks its default model.
    if (!folder_.ok() || (model != 0 && !NameLastModel(folder_, usbMode, model)))
        return;
    app::CommandLine line;
    line.usbMode = usbMode;
    session_ = app::ProgramSession::Start(folder_.path(), line);
    if (session_ == nullptr)
        return;
    session_->ShowFirst();
    exposed_ = QTest::qWaitForWindowExposed(&window());
    QCoreApplication::processEvents(); // what waits for the first frame
}

} // namespace apptest
