#include "printbridge/PageRenderer.h"
#include "PictureFixtures.h"
#include "printbridge/TemplateFile.h"

#include <gtest/gtest.h>

namespace {

TEST(PlacePicture, FitsWithAspectKeptHalvesToEvenAndCentresOnFlag) {
    struct Case {
        QRect view;
        QSize picture;
        bool centre;
        QRect target;
    };
    const Case cases[] = {
        {{0, 0, 200, 100}, {100, 100}, true, {50, 0, 100, 100}},
        {{0, 0, 200, 100}, {100, 100}, false, {0, 0, 100, 100}},
        {{0, 0, 100, 200}, {100, 100}, true, {0, 50, 100, 100}},
        {{0, 0, 100, 200}, {100, 100}, false, {0, 0, 100, 100}},
        {{0, 0, 10, 1}, {5, 2}, false, {0, 0, 2, 1}}, // 2.5 -> 2
        {{0, 0, 14, 1}, {7, 2}, false, {0, 0, 4, 1}}, // 3.5 -> 4
        {{0, 0, 1, 10}, {2, 5}, false, {0, 0, 1, 2}},
        {{0, 0, 1, 14}, {2, 7}, false, {0, 0, 1, 4}},
        {{30, 40, 11, 6}, {2, 2}, true, {32, 40, 6, 6}}, // (11 - 6) / 2 truncates to 2
        {{0, 0, 50, 50}, {500, 250}, true, {0, 12, 50, 25}},
        {{5, 5, 20, 20}, {0, 10}, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlacePicture(c.view, c.picture, c.centre), c.target)
            << c.view.width() << "x" << c.view.height() << " with " << c.picture.width() << "x"
            << c.picture.height();
}

// Pictures that fit are drawn at their own size, a pixel to a page unit.
TEST(PictureTarget, KeepsItsOwnSizeWhenItFitsAndShrinksOtherwise) {
    struct Case {
        QRect view;
        QSize picture;
        double scale;
        bool centre;
        QRect target;
    };
    const Case cases[] = {
        {{0, 0, 200, 100}, {44, 16}, 1, true, {78, 42, 44, 16}},
        {{0, 0, 200, 100}, {44, 16}, 1, false, {0, 0, 44, 16}},
        {{0, 0, 600, 300}, {44, 16}, 3, true, {234, 126, 132, 48}}, // the same on a device of 3 pixels a unit
        {{10, 20, 44, 16}, {44, 16}, 1, true, {10, 20, 44, 16}},
        {{0, 0, 200, 100}, {100, 100}, 1, true, {50, 0, 100, 100}}, // as high as the view
        {{0, 0, 100, 50}, {400, 100}, 1, true, {0, 12, 100, 25}},   // larger: scaled down to fit
        {{0, 0, 100, 50}, {40, 10}, 3, true, {0, 12, 100, 25}},     // larger at that scale
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureTarget(c.view, c.picture, c.scale, c.centre), c.target)
            << c.picture.width() << "x" << c.picture.height() << " at " << c.scale;
}

bool IsNear(QRgb pixel, QColor expected) {
    return std::abs(qRed(pixel) - expected.red()) < 40 && std::abs(qGreen(pixel) - expected.green()) < 40 &&
           std::abs(qBlue(pixel) - expected.blue()) < 40;
}

int DarkPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qGray(image.pixel(x, y)) < 128;
    return count;
}

MemoView TextMemo() {
    MemoView memo;
    memo.Left = 10;
    memo.Top = 20;
    memo.Width = 200;
    memo.Height = 100;
    memo.Lines = {QStringLiteral("WWWWWWWWWW"), QStringLiteral("WWWWWWWWWW"), QStringLiteral("WWWWWWWWWW")};
    memo.Font.PointSize = 20;
    memo.Font.Bold = true;
    return memo;
}

ReportPage PageWith(const MemoView& memo) {
    ReportPage page;
    page.Width = 300;
    page.Height = 200;
    page.Memos = {memo};
    return page;
}

TEST(RenderPage, DrawsTextWhenTheMemoHasNoPicture) {
    const QImage image = RenderPageImage(PageWith(TextMemo()), 1);
    ASSERT_EQ(image.size(), QSize(300, 200));
    EXPECT_GT(DarkPixels(image, {10, 20, 200, 100}), 500);
    EXPECT_EQ(DarkPixels(image, {0, 0, 300, 20}), 0);

    ReportPage huge;
    huge.Width = huge.Height = 100'000;
    EXPECT_TRUE(RenderPageImage(huge, 1).isNull());
}

// The text sits in the third of the view that its alignment names.
TEST(RenderPage, PlacesTextByItsAlignment) {
    struct Case {
        HorizontalAlign h;
        VerticalAlign v;
        int column; // 0..2 across the view
        int row;    // 0..2 down the view
    };
    const Case cases[] = {
        {HorizontalAlign::Left, VerticalAlign::Top, 0, 0},
        {HorizontalAlign::Centre, VerticalAlign::Centre, 1, 1},
        {HorizontalAlign::Right, VerticalAlign::Bottom, 2, 2},
        {HorizontalAlign::Right, VerticalAlign::Top, 2, 0},
        {HorizontalAlign::Left, VerticalAlign::Bottom, 0, 2},
    };
    for (const Case& c : cases) {
        MemoView memo = TextMemo();
        memo.Height = 150;
        memo.Lines = {QStringLiteral("W")};
        memo.HAlign = c.h;
        memo.VAlign = c.v;
        const QImage image = RenderPageImage(PageWith(memo), 1);
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_EQ((ink.center().x() - memo.Left) * 3 / memo.Width, c.column) << c.column << "," << c.row;
        EXPECT_EQ((ink.center().y() - memo.Top) * 3 / memo.Height, c.row) << c.column << "," << c.row;
    }
}

// Text keeps its size in page units whatever resolution the device reports, as
// printers and PDF writers report their own.
TEST(RenderPage, TextSizeDoesNotDependOnTheDevicesResolution) {
    const ReportPage page = PageWith(TextMemo());
    auto darkOn = [&](int dpi) {
        QImage image(300, 200, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        image.fill(Qt::white);
        QPainter painter(&image);
        RenderPage(painter, page, 1);
        painter.end();
        return DarkPixels(image, image.rect());
    };
    const int screen = darkOn(96);
    EXPECT_GT(screen, 500);
    for (int dpi : {72, 300, 1200})
        EXPECT_NEAR(darkOn(dpi), screen, screen / 10) << dpi;
}

// A JPEG saved with the template comes back byte for byte and is drawn, scaled
// down and centred, instead of the text.
TEST(RenderPage, SavedJpegIsDrawnInsteadOfTheText) {
    MemoView memo = TextMemo();
    const platform::Bytes jpeg = printtest::SolidJpeg(400, 400, QColor(220, 20, 20));
    memo.Picture = MakeMemoPicture(PictureKind::Jpeg, jpeg).value();
    const auto read = ReadTemplate(WriteTemplate(ReportTemplate{{PageWith(memo)}}));
    ASSERT_TRUE(read);
    const MemoView& loaded = read->Pages[0].Memos[0];
    EXPECT_EQ(loaded.Picture.Kind, PictureKind::Jpeg);
    EXPECT_EQ(loaded.Picture.Data, jpeg);

    for (double scale : {1.0, 2.0}) {
        const QImage image = RenderPageImage(read->Pages[0], scale);
        auto at = [&](int x, int y) { return image.pixel(int(x * scale), int(y * scale)); };
        // The 200 x 100 view takes a 100 x 100 picture, moved right by 50.
        EXPECT_TRUE(IsNear(at(110, 70), QColor(220, 20, 20))) << scale;
        EXPECT_TRUE(IsNear(at(62, 25), QColor(220, 20, 20))) << scale;
        EXPECT_TRUE(IsNear(at(158, 115), QColor(220, 20, 20))) << scale;
        EXPECT_EQ(DarkPixels(image, QRect(10 * scale, 20 * scale, 50 * scale, 100 * scale)), 0) << scale;
        EXPECT_EQ(DarkPixels(image, QRect(162 * scale, 20 * scale, 48 * scale, 100 * scale)), 0) << scale;
    }

    MemoView corner = loaded;
    corner.Flags = 0;
    const QImage image = RenderPageImage(PageWith(corner), 1);
    EXPECT_TRUE(IsNear(image.pixel(15, 25), QColor(220, 20, 20)));
    EXPECT_TRUE(IsNear(image.pixel(160, 70), Qt::white));
}

// A key picture with a transparent background keeps its size on any device
// and shows the fill through its transparent pixels, with no fringe of their
// colour around the drawn part, whatever the scale.
TEST(RenderPage, TransparentPicturesKeepTheirSizeAndLeaveNoFringe) {
    QImage cap(20, 10, QImage::Format_ARGB32);
    cap.fill(QColor(255, 0, 255, 0)); // the transparent colour, alpha 0
    for (int y = 3; y < 7; ++y)
        for (int x = 5; x < 15; ++x)
            cap.setPixel(x, y, qRgb(0, 0, 0));
    MemoView memo;
    memo.Width = 100;
    memo.Height = 50;
    memo.Fill = QColor(255, 255, 255);
    memo.Picture.Kind = PictureKind::Bitmap;
    memo.Picture.Data = {1};
    memo.Picture.Image = cap;
    for (const double scale : {1.0, 3.125}) {
        const QImage image = RenderPageImage(PageWith(memo), scale);
        int black = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                black += qGray(pixel) < 60;
                // Between black and white only greys: no pink from the transparent colour.
                ASSERT_LT(std::abs(qRed(pixel) - qGreen(pixel)), 40) << x << "," << y << " at " << scale;
            }
        // 10 x 4 units of black, at the device's scale.
        EXPECT_NEAR(black, 40 * scale * scale, 40 * scale * scale / 4) << scale;
        EXPECT_LT(qGray(image.pixel(int(50 * scale), int(25 * scale))), 60) << scale; // centred
    }
}

// Text that does not fit its box is made smaller, and wrapped, instead of
// being cut off at the view's edge: no ink in the gap along the edges.
TEST(RenderPage, TextTooLargeForItsBoxIsFittedInsideIt) {
    struct Case {
        const char* text;
        int width;
        int height;
    };
    const Case cases[] = {
        {"OPEN/CLOSE", 40, 14},
        {"Living room lights on/off", 50, 22},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 53, 20},
        {"Brand: PANASONICXYZ1234   Model: TX-55FZ800BAXYZW", 231, 20},
    };
    for (const Case& c : cases) {
        MemoView memo;
        memo.Left = 20;
        memo.Top = 20;
        memo.Width = c.width;
        memo.Height = c.height;
        memo.Lines = {QString::fromLatin1(c.text)};
        memo.Font.PointSize = 9;
        memo.HAlign = HorizontalAlign::Centre;
        memo.VAlign = VerticalAlign::Centre;
        const double scale = 4;
        const QImage image = RenderPageImage(PageWith(memo), scale);
        const QRect view = DeviceRect(memo.Left, memo.Top, memo.Width, memo.Height, scale);
        const int gap = 2 * int(scale) - 1;
        const QRect inner = view.adjusted(gap, gap, -gap, -gap);
        EXPECT_GT(DarkPixels(image, inner), 20) << c.text;
        EXPECT_EQ(DarkPixels(image, view) - DarkPixels(image, inner), 0) << c.text;
        // Every word is drawn: the ink spans the text box's width or its lines.
        QRect ink;
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ink |= QRect(x, y, 1, 1);
        EXPECT_GT(ink.width() * ink.height(), inner.width() * inner.height() / 5) << c.text;
    }
}

TEST(RenderPage, PaintsFillPictureAndFrameInThatOrder) {
    MemoView memo;
    memo.Left = 10;
    memo.Top = 10;
    memo.Width = 100;
    memo.Height = 50;
    memo.Fill = QColor(0, 0, 200);
    memo.Frame = {kFrameLeft | kFrameBottom, 4, QColor(0, 160, 0)};
    memo.Picture = MakeMemoPicture(PictureKind::Bitmap, printtest::SolidBmp(100, 100, Qt::red)).value();
    ReportPage page = PageWith(memo);
    page.Lines = {{0, 150, 300, 150, 6, QColor(200, 200, 0)}};
    const QImage image = RenderPageImage(page, 1);

    EXPECT_TRUE(IsNear(image.pixel(60, 35), Qt::red));           // picture, centred
    EXPECT_TRUE(IsNear(image.pixel(20, 35), QColor(0, 0, 200))); // fill beside it
    EXPECT_TRUE(IsNear(image.pixel(10, 35), QColor(0, 160, 0))); // left side of the frame
    EXPECT_TRUE(IsNear(image.pixel(60, 60), QColor(0, 160, 0))); // bottom side, over the picture's edge
    EXPECT_TRUE(IsNear(image.pixel(60, 10), Qt::red));           // no top side
    EXPECT_TRUE(IsNear(image.pixel(200, 150), QColor(200, 200, 0)));
    EXPECT_TRUE(IsNear(image.pixel(200, 140), Qt::white));
}

} // namespace
