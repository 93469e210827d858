#pragma once

#include <QImage>
#include <QString>

// The two pictures of the program's own face: the splash shown while the
// program starts ("help\images\Start.JPG", 646 x 303) and the picture of the
// about box ("help\images\about.jpg", 644 x 220), each with the product title
// and version. The about box writes its texts over the lower part of its
// picture from the left, so that part stays light and plain. Needs a
// QGuiApplication for the fonts.
namespace tools {

QImage DrawSplashPicture(const QString& title, const QString& version);
QImage DrawAboutPicture(const QString& title, const QString& version);

} // namespace tools
