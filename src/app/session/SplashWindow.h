#pragma once

#include <QWidget>

class QLabel;

// The borderless window shown while the program starts: 646 x 303 at the centre
// of the screen, or the size of the picture "help\images\Start.JPG" of the
// program folder when that file holds one.
namespace app {

class SplashWindow : public QWidget {
public:
    static constexpr int kWidth = 646;
    static constexpr int kHeight = 303;

    explicit SplashWindow(const QString& programFolder);

    // Shows the window and paints it at once.
    void showNow();

private:
    QLabel* picture_;
};

} // namespace app
