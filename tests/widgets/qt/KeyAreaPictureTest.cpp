/*
 * Exercises KeyAreaPicture as a real widget: Fill builds the four-key row, QTest presses and
 * releases go through its mouse handling, and the drawn result is read back from Buffer() pixel by
 * pixel. The flash animation runs on a QTimer child of the widget, whose timeout the test fires by
 * hand through Tick, so each step can be checked alone. Other tests cover edit-mode dragging with
 * snapping, a key image, scaling to a larger widget and a background that sets the size, and the
 * last one saves a screenshot.
 */
#include "widgets/KeyAreaPicture.h"
#include "widgets/ClassicColors.h"

#include "support/WidgetPictures.h"

#include <QBuffer>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// The search picture 330 pixels wide with four keys in a row at the default
// spots (45, 125, 205, 285; row 37): "Power" and "Mute" hold codes, "Vol+" and
// the fourth key, without a caption, do not. Captions are drawn without
// smoothing so that their pixels have the exact caption colour.
class KeyAreaPictureTest : public QObject {
    Q_OBJECT

    static constexpr QPoint kPower{45, 37};
    static constexpr QPoint kMute{125, 37};
    static constexpr QPoint kVolume{205, 37};

    // Only the first value slot is set and ValueCount is 1; every other KeyCode field keeps its
    // default.
    static KeyCode Code(std::int32_t format, std::int32_t value) {
        KeyCode code;
        code.FormatIndex = format;
        code.ValueCount = 1;
        code.Values[0] = value;
        return code;
    }

    static void Fill(KeyAreaPicture& picture) {
        // The height of 10 is only a start: FitHeightToKeys below grows the widget to 75, as the
        // first test checks.
        picture.SetPictureSize({330, 10});
        QFont font = picture.font();
        font.setStyleStrategy(QFont::NoAntialias);
        picture.setFont(font);
        const QStringList captions{"Power", "Mute", "Vol+", ""};
        // Ids are 100 to 103, but signals and Keys() use the index 0 to 3, which is also the grid
        // slot passed to KeyGridPos.
        for (int i = 0; i < captions.size(); ++i)
            picture.AddKey(100 + i, picture.KeyGridPos(i), captions[i]);
        // Only indexes 0 and 1 get a code (format 3, values 12 and 13), so "Vol+" and the
        // captionless key stay without one.
        picture.Keys().SetKeyCode(0, Code(3, 12));
        picture.Keys().SetKeyCode(1, Code(3, 13));
        // The height is fitted before Redraw so the buffer is drawn at its final size.
        picture.FitHeightToKeys();
        picture.Redraw();
    }

    // Encodes an image as PNG in memory and copies the bytes out, so the Load functions get the
    // same input as a file's contents.
    static platform::Bytes Png(const QImage& image) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return platform::Bytes(data.begin(), data.end());
    }

    static QImage Plain(QSize size, QColor color) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        return image;
    }

    // The area is clipped to the image first, so a rectangle reaching past an edge counts only the
    // pixels that exist; right and bottom are inclusive.
    static int CountColor(const QImage& image, const QRect& area, QColor color) {
        int count = 0;
        const QRect r = area.intersected(image.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                count += image.pixelColor(x, y) == color ? 1 : 0;
        return count;
    }

    // The inside of a key box without the key's frame.
    static QRect Inside(QPoint center) { return KeyBox(center, {}).adjusted(2, 2, -2, -2); }

    static void Press(QWidget& w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(&w, button, {}, at);
    }
    static void Release(QWidget& w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseRelease(&w, button, {}, at);
    }
    // QTest::mouseMove carries no held button, so the event is built by hand with the left button
    // in the buttons field and the given modifiers; in MoveKeys mode this is what drags a key, and
    // Ctrl turns off snapping.
    static void DragTo(QWidget& w, QPoint at, Qt::KeyboardModifiers modifiers = {}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), w.mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(&w, &move);
    }

    // findChild returns the first QTimer child, so this relies on the flash timer being the
    // widget's only one.
    static QTimer* FlashTimer(KeyAreaPicture& picture) { return picture.findChild<QTimer*>(); }
    static void Tick(KeyAreaPicture& picture) {
        // Emitting timeout directly runs one flash step at once, without waiting for the interval;
        // if the invocation fails, QVERIFY fails the test and returns from this helper only.
        QVERIFY(QMetaObject::invokeMethod(FlashTimer(picture), "timeout", Qt::DirectConnection));
    }

private slots:
    void pressPicksKeyAndFlashesOnlyKeysWithCodes() {
        KeyAreaPicture picture;
        Fill(picture);
        QCOMPARE(picture.size(), QSize(330, 75));
        QSignalSpy pressed(&picture, &KeyAreaPicture::keyPressed);
        QSignalSpy clicked(&picture, &KeyAreaPicture::clicked);

        // The drawn border ends at +33, +28 (see the drawing test), yet a press at +34, +29 still
        // hits key 2, so the hit test reaches one pixel past the last drawn one.
        Press(picture, kVolume + QPoint(34, 29)); // the far corner of the box
        QCOMPARE(pressed.count(), 1);
        // The signal carries the key's index (2), not its id (102).
        QCOMPARE(pressed.at(0).at(0).toInt(), 2);
        QCOMPARE(picture.Keys().Active(), 2);
        QVERIFY(picture.IsPressed());
        // "Vol+" has no code, so pressing it selects it but starts no flash.
        QVERIFY(!picture.IsFlashing());
        Release(picture, kVolume);
        QVERIFY(!picture.IsPressed());
        QCOMPARE(clicked.count(), 1);

        // x = 85 lies in the gap between the Power box (ends near 79) and the Mute box (starts
        // near 91). A press there hits nothing and leaves the previous selection in place.
        Press(picture, {85, 37}); // between two keys
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(picture.Keys().Active(), 2);
        Release(picture, {85, 37});

        // A right press also picks a key, and Power has a code, so it flashes.
        Press(picture, kPower, Qt::RightButton);
        QCOMPARE(picture.Keys().Active(), 0);
        QVERIFY(picture.IsFlashing());
        Release(picture, kPower, Qt::RightButton);
        QCOMPARE(clicked.count(), 2); // only left releases click

        // Switching to MoveKeys ends a running flash.
        picture.SetEditMode(KeyAreaPicture::EditMode::MoveKeys);
        QVERIFY(!picture.IsFlashing());
        picture.SetEditMode(KeyAreaPicture::EditMode::SelectKeys);
        // With SetShowRushing(false), even a key with a code is selected without flashing.
        picture.SetShowRushing(false);
        Press(picture, kMute);
        QCOMPARE(picture.Keys().Active(), 1);
        QVERIFY(!picture.IsFlashing());
    }

    void drawsBoxesCaptionsFrameAndTicks() {
        KeyAreaPicture picture;
        Fill(picture);
        // The reference is taken once and read after later calls, so these checks rely on
        // SetActiveKey and SetKeyChecked redrawing into this same image.
        const QImage& back = picture.Buffer();
        const QColor blue(0, 0, 255), white(255, 255, 255);
        // Plain boxes: blue inside a white border, captions white with a code, grey without.
        QCOMPARE(back.pixelColor(kPower + QPoint(-30, -25)), blue);
        // Together with the next two checks this fixes the border from -34, -29 to +33, +28 around
        // the centre: a box 68 by 58 pixels.
        QCOMPARE(back.pixelColor(kPower + QPoint(-34, -29)), white);
        QCOMPARE(back.pixelColor(kPower + QPoint(33, 28)), white);
        QCOMPARE(back.pixelColor(kPower + QPoint(34, 29)), classic::ButtonFace());
        QVERIFY(CountColor(back, Inside(kPower), white) > 0);
        QCOMPARE(CountColor(back, Inside(kPower), classic::Gray()), 0);
        QVERIFY(CountColor(back, Inside(kVolume), classic::Gray()) > 0);
        QCOMPARE(CountColor(back, Inside(kVolume), white), 0);
        QVERIFY(CountColor(back, Inside(picture.KeyGridPos(3)), classic::Gray()) > 0); // its number

        QCOMPARE(CountColor(back, back.rect(), classic::Red()), 0);
        // Making Mute active draws a red frame, but only outside its inside area, as the next
        // check shows.
        picture.SetActiveKey(1);
        QVERIFY(CountColor(back, KeyBox(kMute, {}), classic::Red()) > 0);
        QCOMPARE(CountColor(back, Inside(kMute), classic::Red()), 0);

        QCOMPARE(CountColor(back, back.rect(), classic::Green()), 0);
        // Checking key 2 draws a green tick that passes through -5, +5 and +10, 0 from its centre;
        // unchecking removes every green pixel.
        picture.SetKeyChecked(2, true);
        QCOMPARE(back.pixelColor(kVolume + QPoint(-5, 5)), classic::Green());
        QCOMPARE(back.pixelColor(kVolume + QPoint(10, 0)), classic::Green());
        picture.SetKeyChecked(2, false);
        QCOMPARE(CountColor(back, back.rect(), classic::Green()), 0);
    }

    void heldKeyImageMovesOnlyForKeysWithCodes() {
        KeyAreaPicture picture;
        // The key image is loaded before Fill, so every key box takes the image's 40 by 30 size
        // instead of the plain box size.
        picture.LoadKeyImage(Png(Plain({40, 30}, classic::Yellow())), PictureKind::Png);
        QCOMPARE(picture.KeyImage().size(), QSize(40, 30));
        Fill(picture);
        const QImage& back = picture.Buffer();
        // The top-left corner of a 40 by 30 image centred on a key is 20 left and 15 up from the
        // centre.
        const auto corner = [](QPoint c) { return c - QPoint(20, 15); };
        QCOMPARE(back.pixelColor(corner(kVolume)), classic::Yellow());

        Press(picture, kVolume); // no code: stays (inside the active key's frame)
        QCOMPARE(back.pixelColor(corner(kVolume) + QPoint(1, 1)), classic::Yellow());
        Release(picture, kVolume);

        Press(picture, kPower); // a code: moves 2 pixels right and down while held
        QCOMPARE(back.pixelColor(corner(kPower) + QPoint(1, 1)), classic::ButtonFace());
        // The image's last pixel, at +39, +29 from its corner, is now at +41, +31: the whole image
        // has shifted 2 pixels right and down.
        QCOMPARE(back.pixelColor(corner(kPower) + QPoint(41, 31)), classic::Yellow());
        Release(picture, kPower);
        QCOMPARE(back.pixelColor(corner(kPower) + QPoint(1, 1)), classic::Yellow());

        // A box the size of the image: just outside its corner is no key.
        QSignalSpy pressed(&picture, &KeyAreaPicture::keyPressed);
        // With a half-width of 20, Mute's box ends at x = 145, so x = 146 hits no key.
        Press(picture, kMute + QPoint(21, 0));
        QCOMPARE(pressed.count(), 0);
    }

    void flashShowsSixGrowingStepsThenAPlainPicture() {
        KeyAreaPicture picture;
        Fill(picture);
        // An hour-long interval keeps the real timer from firing during the test.
        picture.SetFlashInterval(3600 * 1000); // ticks come from the test
        const QImage& back = picture.Buffer();
        Press(picture, kPower);
        Release(picture, kPower);
        QVERIFY(picture.IsFlashing());
        // The top of the widest arc of each step, 4 pixels outside the step's radius.
        for (int outer : {6, 8, 12, 16, 20, 24}) {
            Tick(picture);
            const QRect top(kPower.x() - 2, kPower.y() - outer - 1, 5, 3);
            QVERIFY2(CountColor(back, top, classic::Red()) > 0, qPrintable(QString::number(outer)));
            QVERIFY(picture.IsFlashing());
        }
        // A seventh tick ends the flash and redraws the key without any red.
        Tick(picture);
        QVERIFY(!picture.IsFlashing());
        QCOMPARE(CountColor(back, Inside(kPower), classic::Red()), 0);

        // A key without a code stops at the first tick; so does a flash whose
        // key is gone.
        picture.SetActiveKey(2);
        // Key 2 has no code: StartFlash still sets the flashing state, but the first tick ends it.
        picture.StartFlash();
        QVERIFY(picture.IsFlashing());
        Tick(picture);
        QVERIFY(!picture.IsFlashing());
        picture.SetActiveKey(0);
        picture.StartFlash();
        // Clearing the active key through Keys() bypasses the widget; the next tick finds no key
        // and stops.
        picture.Keys().SetActive(-1);
        Tick(picture);
        QVERIFY(!picture.IsFlashing());
        picture.SetActiveKey(0);
        picture.StartFlash();
        // ClearKeys ends the flash at once, with no tick needed.
        picture.ClearKeys();
        QVERIFY(!picture.IsFlashing());
    }

    void flashEndsOnItsOwn() {
        KeyAreaPicture picture;
        Fill(picture);
        // A 1 ms interval lets the real timer run all the steps. QTRY_VERIFY_WITH_TIMEOUT
        // processes events until the flash ends or 2 seconds pass.
        picture.SetFlashInterval(1);
        // Mute has a code, so the flash starts on the press itself, before any release.
        Press(picture, kMute);
        QVERIFY(picture.IsFlashing());
        QTRY_VERIFY_WITH_TIMEOUT(!picture.IsFlashing(), 2000);
    }

    void draggedSpotsSnapUnlessCtrlIsHeld() {
        KeyAreaPicture picture;
        Fill(picture);
        picture.SetEditMode(KeyAreaPicture::EditMode::MoveKeys);
        QSignalSpy moved(&picture, &KeyAreaPicture::keyMoved);
        QSignalSpy pressed(&picture, &KeyAreaPicture::keyPressed);

        Press(picture, kMute + QPoint(10, 10));
        QCOMPARE(picture.Keys().Active(), 1);
        // The pointer ends at (212, 82), and the key keeps the 10, 10 grab offset, so its centre
        // would be (202, 72). That snaps to the grid point (205, 75), and keyMoved reports the
        // index and the new centre.
        DragTo(picture, kMute + QPoint(10 + 77, 10 + 35)); // (202, 72): 3 from the grid
        QCOMPARE(picture.Keys().Key(1).Center, QPoint(205, 75));
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.at(0).at(0).toInt(), 1);
        QCOMPARE(moved.at(0).at(1).toPoint(), QPoint(205, 75));
        DragTo(picture, kMute + QPoint(10 + 77, 10 + 35), Qt::ControlModifier);
        QCOMPARE(picture.Keys().Key(1).Center, QPoint(202, 72));
        // The unsnapped centre would be (-110, 490); it is kept inside the picture and comes out
        // at (0, 75).
        DragTo(picture, {-100, 500});
        QCOMPARE(picture.Keys().Key(1).Center, QPoint(0, 75)); // kept inside
        Release(picture, {-100, 500});
        // Presses in MoveKeys mode never emit keyPressed.
        QCOMPARE(pressed.count(), 0);

        // A press beside every key leaves none active, and dragging moves nothing.
        Press(picture, {85, 10});
        QCOMPARE(picture.Keys().Active(), -1);
        DragTo(picture, {120, 30});
        // The count is still 3, one for each earlier drag; dragging with no active key emits
        // nothing.
        QCOMPARE(moved.count(), 3);
        Release(picture, {120, 30});
        // Only a left press picks a key to move.
        Press(picture, kPower, Qt::RightButton);
        QCOMPARE(picture.Keys().Active(), -1);
    }

    // A widget larger than the picture shows it scaled as far as both sides
    // allow, centred across, and a press picks the key shown under it.
    void pictureScalesToTheWidgetAndPressesFollowIt() {
        KeyAreaPicture picture;
        Fill(picture);
        QSignalSpy pressed(&picture, &KeyAreaPicture::keyPressed);
        // Each case gives a widget size, the rectangle the picture should fill, and where the
        // middle of "Vol+" then appears.
        const struct {
            QSize widget;
            QRect shown;
            QPoint volume; // where the widget shows the middle of "Vol+"
        } cases[] = {
            {{660, 300}, {0, 0, 660, 150}, kVolume * 2},
            {{990, 75}, {330, 0, 330, 75}, kVolume + QPoint(330, 0)},
        };
        for (const auto& c : cases) {
            // 660 by 300 allows scale 2 across (660/330) and 4 down (300/75), so 2 wins: 660 by
            // 150 at the top. 990 by 75 is held to scale 1 by the height and centred across at x =
            // (990 - 330) / 2 = 330.
            picture.resize(c.widget);
            QCOMPARE(picture.PictureRect(), c.shown);
            // Scaling changes only where the picture is shown; its own size stays 330 by 75.
            QCOMPARE(picture.PictureSize(), QSize(330, 75));
            pressed.clear();
            Press(picture, c.volume);
            Release(picture, c.volume);
            QCOMPARE(pressed.count(), 1);
            QCOMPARE(pressed.at(0).at(0).toInt(), 2);
            // Clearing the selection makes the next case's press select key 2 again.
            picture.SetActiveKey(-1);
        }
    }

    void backgroundSetsTheSize() {
        KeyAreaPicture picture;
        Fill(picture);
        picture.LoadBackground(Png(Plain({200, 120}, classic::Aqua())), PictureKind::Png);
        // The 200 by 120 background replaces the 330 by 75 size, for both the widget and the
        // buffer.
        QCOMPARE(picture.size(), QSize(200, 120));
        QCOMPARE(picture.Buffer().size(), QSize(200, 120));
        QCOMPARE(picture.Buffer().pixelColor(100, 100), QColor(Qt::black)); // cleared, not yet drawn
        picture.Redraw();
        QCOMPARE(picture.Buffer().pixelColor(199, 119), classic::Aqua());

        // Bytes that hold no picture of their kind leave no picture and the size.
        const platform::Bytes png = Png(Plain({50, 50}, classic::Aqua()));
        for (PictureKind kind : {PictureKind::Jpeg, PictureKind::Bmp}) {
            // PNG bytes loaded as JPEG or BMP fail to decode: the background becomes null, but the
            // size from the previous load stays.
            picture.LoadBackground(png, kind);
            QVERIFY(picture.Background().isNull());
            QCOMPARE(picture.size(), QSize(200, 120));
        }
        picture.Redraw();
        // With no background, Redraw fills with the button face colour.
        QCOMPARE(picture.Buffer().pixelColor(199, 119), classic::ButtonFace());
    }

    // The picture the developer notes show: a remote with twelve keys, one
    // confirmed, the active one flashing.
    void keepPicture() {
        QVERIFY2(testsupport::UseScreenshotFont(), "no Chinese font: run scripts/setup.sh");
        QImage remote(330, 200, QImage::Format_RGB32);
        remote.fill(QColor(0x2B, 0x2F, 0x36));
        QImage button(64, 30, QImage::Format_ARGB32);
        button.fill(Qt::transparent);
        {
            QPainter p(&button);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QColor(0x90, 0x98, 0xA8));
            p.setBrush(QColor(0x4A, 0x52, 0x60));
            p.drawRoundedRect(QRectF(0.5, 0.5, 63, 29), 8, 8);
        }
        KeyAreaPicture picture;
        picture.LoadBackground(Png(remote), PictureKind::Png);
        picture.LoadKeyImage(Png(button), PictureKind::Png);
        QFont font = picture.font();
        font.setPixelSize(11);
        picture.setFont(font);
        const QStringList captions{"电源", "静音", "Vol+", "Vol-", "CH+", "CH-",
                                   "菜单", "OK",   "1",    "2",    "3",   ""};
        for (int i = 0; i < captions.size(); ++i) {
            picture.AddKey(i, picture.KeyGridPos(i), captions[i]);
            // Indexes 2, 5, 8 and 11 (i % 3 == 2) get no code: "Vol+", "CH-", "OK" and the
            // captionless key.
            if (i % 3 != 2)
                picture.Keys().SetKeyCode(i, Code(5, i));
        }
        picture.FitHeightToKeys();
        picture.SetActiveKey(1);
        // Key 1 is marked checked through Keys(), and RefreshCheckMarks then draws its tick.
        picture.Keys().AddActiveToChecked();
        picture.Keys().RefreshCheckMarks();
        // Key 4, "CH+", has a code; four manual ticks stop its flash at the fourth step for the
        // screenshot.
        picture.SetActiveKey(4);
        picture.SetFlashInterval(3600 * 1000);
        picture.StartFlash();
        for (int i = 0; i < 4; ++i)
            Tick(picture);
        QVERIFY(testsupport::KeepPicture(picture, "key-area-picture.png"));
    }
};

QTEST_MAIN(KeyAreaPictureTest)
#include "KeyAreaPictureTest.moc"
