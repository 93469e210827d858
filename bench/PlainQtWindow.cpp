// The yardstick of the start-up benchmark: a plain Qt Widgets program that shows
// one main window (menu bar, a label, the program's window size) and nothing
// else, built with the program's flags. With QUZ_REPORT_SHOWN set it reports
// its first frame as the program does.
#include "app/session/WindowShownReport.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Plain"));
    window.menuBar()->addMenu(QStringLiteral("&File"));
    window.setCentralWidget(new QLabel(QStringLiteral("A plain Qt window")));
    window.resize(1001, 718);
    app::ReportWhenFirstShown(window);
    window.show();
    return QApplication::exec();
}
