#pragma once

#include "printbridge/ReportTemplate.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>

// Painting of prepared pages. One routine serves every device (screen,
// preview, printer, PDF, image), so what is printed is what is shown. `scale`
// is the number of device pixels per page unit (1/96 inch); the page's
// top-left corner is drawn at the painter's origin.

// The device rectangle of a box given in page units.
QRect DeviceRect(int left, int top, int width, int height, double scale);

// Where a picture of `picture` pixels goes inside the device rectangle `view`:
// scaled to fit with its aspect ratio kept (the free length rounded to the
// nearest pixel, halves to even) and, with `centre`, moved into the middle;
// else in the top-left corner. An empty rectangle for a picture without pixels.
QRect PlacePicture(const QRect& view, QSize picture, bool centre);

// Where the memo's picture goes inside `view`: at its own size, a pixel to a
// page unit, when it fits (centred as PlacePicture does); a larger picture is
// scaled down by PlacePicture. Pictures are never enlarged.
QRect PictureTarget(const QRect& view, QSize picture, double scale, bool centre);

// Draws the memo's picture into its place inside `view`, its transparent
// pixels leaving what lies below it.
void DrawPicture(QPainter& painter, const MemoView& memo, const QRect& view, double scale);

// A memo view: its fill, then its picture or else its text, then its frame.
// Text that does not fit its box with words wrapped is drawn smaller, down to
// a quarter of its size, and wrapped anywhere when even that is too wide.
void DrawMemo(QPainter& painter, const MemoView& memo, double scale);

void DrawLineShape(QPainter& painter, const LineShape& line, double scale);

// The memo views of `page`, then its lines.
void RenderPage(QPainter& painter, const ReportPage& page, double scale);

// `page` drawn on white paper; a null image when the page would take more than
// 2^26 pixels (an A4 page at 600 dots an inch takes about 35 million).
QImage RenderPageImage(const ReportPage& page, double scale);
