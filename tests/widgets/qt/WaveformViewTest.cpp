/*
 * Builds an NEC frame from a format tree, renders it into the view's image buffer and checks
 * colours at the pixels of known times, cursor lines and the empty area. A second test shows that
 * a zero-size view builds no levels and no buffer.
 */
#include "widgets/WaveformView.h"

#include "platform/TextCodec.h"
#include "support/FormatBuilder.h"
#include "support/ScopedAppPath.h"

#include <QTemporaryDir>
#include <QTest>

// The waveform view painting an NEC frame in the default colours.
class WaveformViewTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // The frame yields 68 levels: 2 for the leader, 4 fields × 8 bits × 2 = 64, and 2 for End.
    static FormatTree NecFrame() {
        return testsupport::FormatBuilder()
            .Pid("PID0295")
            .Name("NEC")
            .Carrier(38000)
            .Unit(564)
            .Symbols({"1,-1", "1,-3"})
            .LsbFirst()
            .Frame(1, "Frame")
            .Period(108000)
            .Fixed(1, "9024,-4512", "Leader")
            .Field(2, 8, "Device")
            .Value(0x04)
            .Field(3, 8, "Sub")
            .Value(0xFB)
            .Field(4, 8, platform::ToCp936(QStringLiteral("键码")))
            .Value(0x08)
            .Field(5, 8, "Inverse")
            .InverseOfPart(4)
            .Fixed(6, "564,-x", "End")
            .Build();
    }

private slots:
    void paintsTheWaveAndTheCursorsAtTheirPixels() {
        testsupport::ScopedAppPath app(dir_.path());
        // The tree copy must outlive the view, which reads it through TreeViewData.
        FormatTreeCopy tree(NecFrame());
        WaveformView view;
        view.Model().IsFromTreeView = true;
        view.Model().TreeViewData = &tree;
        view.Model().ShowLineAB = true;
        view.Model().Viewport.Zoom = 31;
        view.resize(900, 180);
        // Rebuild turns the tree into levels and paints a buffer the size of the widget.
        view.Rebuild();

        const WaveModel& model = view.Model();
        QCOMPARE(model.Levels().size(), std::size_t{68});
        QCOMPARE(model.Carrier, 38000);
        const QImage& image = view.Buffer();
        QCOMPARE(image.size(), QSize(900, 180));

        const QRgb wave = SchemeColor(view.Scheme(), ColorRole::Wave).rgb();
        const QRgb cursor = SchemeColor(view.Scheme(), ColorRole::CursorLines).rgb();
        const QRgb background = SchemeColor(view.Scheme(), ColorRole::Background).rgb();
        // Scheme colours are stored blue-green-red: $00FFFF is yellow, $FF00FF magenta.
        QCOMPARE(wave, qRgb(0xFF, 0xFF, 0x00));
        QCOMPARE(cursor, qRgb(0xFF, 0x00, 0xFF));
        // The leader's mark on the high row, its space on the low row.
        const int markEnd = model.Viewport.TimeToX(90240);
        const int spaceEnd = model.Viewport.TimeToX(90240 + 45120);
        // Mark pixels are on the high row (y 37) and space pixels on the low row (y 150). The
        // column at markEnd carries the falling edge, so its y 80 is wave-coloured too.
        QCOMPARE(image.pixel((4 + markEnd) / 2 + 7, 37), wave);
        QCOMPARE(image.pixel((markEnd + spaceEnd) / 2, 180 - 30), wave);
        QCOMPARE(image.pixel(markEnd, 80), wave); // the falling edge
        // Cursor B's line, and the line joining the cursors.
        const int xB = model.Viewport.TimeToX(model.CursorB);
        QCOMPARE(image.pixel(xB, 100), cursor);
        QCOMPARE(image.pixel(model.Viewport.TimeToX(model.CursorA) + 2, 180 - 40), cursor);
        // Right of the signal's end.
        QVERIFY(model.Viewport.TimeToX(model.TotalTime()) < 840);
        QCOMPARE(image.pixel(850, 100), background);

        if (qEnvironmentVariableIsSet("QUZ_WAVE_SCREENSHOT"))
            image.save(qEnvironmentVariable("QUZ_WAVE_SCREENSHOT"));

        // Zoom indexes beyond the table are ignored.
        view.SetZoom(36);
        QCOMPARE(view.Model().Viewport.Zoom, 31);
        view.SetZoom(MaxWaveZoom);
        QCOMPARE(view.Model().Viewport.Zoom, MaxWaveZoom);
    }

    void zeroSizeViewDrawsNothing() {
        testsupport::ScopedAppPath app(dir_.path());
        FormatTreeCopy tree(NecFrame());
        WaveformView view;
        view.Model().IsFromTreeView = true;
        view.Model().TreeViewData = &tree;
        // At 0 × 0 Rebuild makes no levels and no buffer, and the frame's Duration stays 0.
        view.resize(0, 0);
        view.Rebuild();
        QVERIFY(view.Model().Levels().empty());
        QVERIFY(view.Buffer().isNull());
        QCOMPARE(tree.Nodes()[1]->FrameRecord()->Duration(), 0);
    }
};

QTEST_MAIN(WaveformViewTest)
#include "WaveformViewTest.moc"
