/*
 * Exercises RemotePictureView on a 40 by 20 white JPEG and a hot map file, both built once in
 * initTestCase from ByteWriter records. Tests load both into a fresh view, then click, hover or
 * set marks and read colours from Buffer(). Because JPEG noise shifts the pixel values, they pass
 * through Clean before being compared. The layer switch is driven by clicks on the shift area, and
 * stretch mode is checked through the view-to-picture mapping.
 */
#include "widgets/RemotePictureView.h"

#include "platform/FileBytes.h"
#include "platform/Jpeg.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The remote picture view on a small white picture with five areas:
//   0 key 1 (0,0)-(10,10)   1 other kind (10,0)-(20,10)   2 shift (20,0)-(30,10)
//   3 key 2 disabled (30,0)-(40,10)   4 key 1 again (0,10)-(10,20)
class RemotePictureViewTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString mapFile_;
    platform::Bytes jpeg_;

    // Writes one area record: a shape byte of 1, key id, kind, the normal and shift colours, an
    // enabled byte, a zero int, then left, top, right and bottom, with right and bottom 10 past
    // left and top.
    static void Area(platform::ByteWriter& w, std::int32_t keyId, std::int32_t kind, bool enabled, int left,
                     int top) {
        w.u8(1); // rectangle
        w.i32(keyId);
        w.i32(kind);
        w.u32(kSpotNormalColor);
        w.u32(kSpotShiftColor);
        w.u8(enabled ? 1 : 0);
        w.i32(0);
        for (int v : {left, top, left + 10, top + 10})
            w.i32(v);
    }

    static QRgb PixelAt(const RemotePictureView& view, int x, int y) { return view.Buffer().pixel(x, y); }

    // The colour of a pixel with JPEG noise rounded away.
    static QRgb Clean(QRgb c) {
        // Values above 200 become 255 and below 55 become 0; anything between is kept, so a mixed
        // or blended colour still fails an exact comparison.
        const auto level = [](int v) { return v > 200 ? 255 : v < 55 ? 0 : v; };
        return qRgb(level(qRed(c)), level(qGreen(c)), level(qBlue(c)));
    }

    // The widget is sized to the picture, so view and picture coordinates match; a failed QVERIFY
    // here returns from Load only.
    void Load(RemotePictureView& view) {
        view.resize(40, 20);
        QVERIFY(view.LoadPictureAndHotMap(jpeg_, mapFile_));
        view.show();
        view.Redraw();
    }

private slots:
    void initTestCase() {
        platform::ByteWriter w;
        // The header is the signature, a zero int, and the count of 5 records that follow.
        w.u32(kHotMapSignature);
        w.i32(0);
        w.i32(5);
        Area(w, 1, kSpotKindKey, true, 0, 0);
        Area(w, 9, kSpotKindOther, true, 10, 0);
        Area(w, 0, kSpotKindShift, true, 20, 0);
        Area(w, 2, kSpotKindKey, false, 30, 0);
        Area(w, 1, kSpotKindKey, true, 0, 10);
        mapFile_ = dir_.filePath(QStringLiteral("Model0001.hmt"));
        QVERIFY(platform::WriteFileBytes(mapFile_, w.bytes()));
        // 40 × 20 × 3 bytes of 0xFF is an all-white RGB picture; the encoder's result is
        // dereferenced, so encoding is assumed to succeed.
        const platform::RgbImage white{40, 20, platform::Bytes(40 * 20 * 3, 0xFF)};
        jpeg_ = *platform::EncodeJpeg(white, 95);
    }

    void unreadablePictureStillLoadsTheAreas() {
        RemotePictureView view;
        view.SetSelectedIndex(3);
        // The bytes start with the JPEG start marker FF D8 but hold no picture, so decoding fails.
        const platform::Bytes notJpeg = {0xFF, 0xD8, 0x00, 0x01, 0x02};
        QVERIFY(!view.LoadPictureAndHotMap(notJpeg, mapFile_));
        QVERIFY(!view.HasContent());
        // The picture fails, yet all five areas are read, and the shift area is found at index 2.
        QCOMPARE(view.HotSpots().Count(), 5);
        QCOMPARE(view.ShiftIndex(), 2);
        QCOMPARE(view.SelectedIndex(), 3); // loading keeps the selected index

        // A missing hot-map file leaves no areas.
        QVERIFY(view.LoadPictureAndHotMap(jpeg_, dir_.filePath(QStringLiteral("missing.hmt"))));
        QCOMPARE(view.HotSpots().Count(), 0);
        QCOMPARE(view.ShiftIndex(), -1);
        QCOMPARE(view.SelectedSpot(), nullptr);
    }

    void clicksSelectKeysAndSwitchTheLayer() {
        RemotePictureView view;
        Load(view);
        QSignalSpy clicked(&view, &RemotePictureView::Clicked);

        // (5, 15) lies in area 4, the second area of key 1.
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(5, 15));
        QCOMPARE(view.SelectedIndex(), 4);
        QCOMPARE(clicked.count(), 1);
        // Both areas of key 1 are highlighted: white AND lime.
        QCOMPARE(Clean(PixelAt(view, 5, 5)), qRgb(0, 255, 0));
        QCOMPARE(Clean(PixelAt(view, 5, 15)), qRgb(0, 255, 0));
        QCOMPARE(Clean(PixelAt(view, 15, 5)), qRgb(255, 255, 255));

        // The other kind and a disabled area leave the selection alone.
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(15, 5));
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(35, 5));
        QCOMPARE(view.SelectedIndex(), 4);
        // Clicked fires on every click, including the two that changed nothing.
        QCOMPARE(clicked.count(), 3);

        // The shift area switches the layer: it turns red, the selection fuchsia.
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(25, 5));
        QVERIFY(view.ShiftLayer());
        QCOMPARE(view.SelectedIndex(), 4);
        QCOMPARE(Clean(PixelAt(view, 25, 5)), qRgb(255, 0, 0));
        QCOMPARE(Clean(PixelAt(view, 5, 5)), qRgb(255, 0, 255));
        // (29, 9) is still inside the shift area (20 to 30 by 0 to 10), so it switches the layer
        // back.
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(29, 9));
        QVERIFY(!view.ShiftLayer());
        QCOMPARE(Clean(PixelAt(view, 25, 5)), qRgb(255, 255, 255));
    }

    void theHandShowsOverEnabledAreasOnly() {
        RemotePictureView view;
        Load(view);
        const struct {
            QPoint at;
            int hovered;
        } cases[] = {{{15, 5}, 1}, {{35, 5}, -1}, {{9, 9}, 0}, {{10, 19}, -1}, {{25, 5}, 2}};
        for (const auto& c : cases) {
            QTest::mouseMove(&view, c.at);
            const HotSpot* hovered = view.HoveredSpot();
            // The hovered area's index is found from its pointer's offset from the first area.
            QCOMPARE(hovered ? int(hovered - &view.HotSpots()[0]) : -1, c.hovered);
            QCOMPARE(view.cursor().shape(), c.hovered >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        }
    }

    void ticksFollowTheMarksOfTheLayer() {
        RemotePictureView view;
        Load(view);
        view.SetSelectedIndex(-1);
        // The boolean selects the layer a mark belongs to: key 2's mark shows on the normal layer,
        // and key 1's only after the shift click.
        view.SetKeyMark(2, false, 1); // on the disabled area
        view.SetKeyMark(1, true, 1);
        view.Redraw();
        // Tick of a 10 x 10 box: from (-3, 1) through (5, 9) to (13, -3).
        QCOMPARE(Clean(PixelAt(view, 33, 7)), qRgb(255, 0, 255));
        QCOMPARE(Clean(PixelAt(view, 3, 7)), qRgb(255, 255, 255));

        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(25, 5));
        QCOMPARE(Clean(PixelAt(view, 3, 7)), qRgb(0, 255, 0));
        QCOMPARE(Clean(PixelAt(view, 3, 17)), qRgb(0, 255, 0));
        QCOMPARE(Clean(PixelAt(view, 33, 7)), qRgb(255, 255, 255));

        view.ClearKeyMarks();
        view.Redraw();
        QCOMPARE(Clean(PixelAt(view, 3, 7)), qRgb(255, 255, 255));
    }

    void stretchMapsClicksOntoThePicture() {
        RemotePictureView view;
        Load(view);
        view.SetStretch(true);
        view.resize(80, 40);
        // The 80 by 40 widget doubles the 40 by 20 picture, so view (70, 10) maps to picture (35,
        // 5) and back.
        QCOMPARE(view.ViewToPicture(QPoint(70, 10)), QPoint(35, 5));
        QCOMPARE(view.PictureToView(QPoint(35, 5)), QPoint(70, 10));
        // View (10, 30) maps to picture (5, 15), inside area 4.
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(10, 30));
        QCOMPARE(view.SelectedIndex(), 4);
    }
};

QTEST_MAIN(RemotePictureViewTest)
#include "RemotePictureViewTest.moc"
