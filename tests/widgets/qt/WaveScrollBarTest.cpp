/*
 * Checks that views linked to one WaveScrollBar share zoom, position, cursors, prompts and colour
 * scheme, driving them with synthetic key, mouse, wheel and double-click events. Each test builds
 * its own Linked pair or a standalone view. Events go through sendEvent, so every check can read
 * the models right after an event. The last test writes colour items, so initTestCase points the
 * application path at a temporary directory first.
 */
#include "widgets/WaveScrollBar.h"

#include "platform/WindowMessages.h"
#include "support/FormatBuilder.h"
#include "support/ScopedAppPath.h"
#include "widgets/WaveformView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

// Views linked to one scroll bar scroll, zoom and measure together; the user
// works them with keys and mouse.
class WaveScrollBarTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Points the application path at dir_ from initTestCase to cleanupTestCase; it is reset there
    // while dir_ still exists.
    std::unique_ptr<testsupport::ScopedAppPath> app_;

    // Two linked views of 600 x 180 and the bar under them.
    struct Linked {
        WaveScrollBar bar;
        WaveformView first;
        WaveformView second;
        // Counts Beep prompts from both views together, so a test cannot tell which view beeped.
        int beeps = 0;

        // SetScrollBar links each view to bar. The Beep lambda captures this, so a Linked must
        // stay where it was built; it holds widgets and cannot be copied anyway.
        Linked() {
            bar.resize(568, 17);
            for (WaveformView* view : {&first, &second}) {
                view->resize(600, 180);
                view->SetScrollBar(&bar);
                WaveViewPrompts prompts;
                prompts.Beep = [this] { ++beeps; };
                view->SetPrompts(prompts);
            }
        }
    };

    // sendEvent delivers synchronously, so the view has handled the event when this returns.
    static void Send(QWidget& widget, QEvent& event) { QApplication::sendEvent(&widget, &event); }

    static void MoveMouse(WaveformView& view, QPoint at, Qt::MouseButtons buttons,
                          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // A move event has no triggering button; the held buttons go in buttons, which is what a
        // drag looks for.
        QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, buttons, modifiers);
        Send(view, move);
    }

    // Returns whether the view took the turn.
    static bool TurnWheel(WaveformView& view, int delta) {
        const QPoint at(100, 90);
        // A vertical delta only, at a fixed point inside the view; 120 is one notch, and its sign
        // picks the direction.
        QWheelEvent wheel(at, view.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        Send(view, wheel);
        return wheel.isAccepted();
    }

    static FormatTree FieldFormat() {
        return testsupport::FormatBuilder()
            .Name("Test")
            .Unit(500)
            .Symbols({"1,-1", "1,-3"})
            .Frame(1, "Frame")
            .Fixed(1, "9000,-4500", "Leader")
            .Field(2, 8, "Device")
            .Value(0x04)
            .Param()
            .Build();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        app_ = std::make_unique<testsupport::ScopedAppPath>(dir_.path());
    }
    void cleanupTestCase() { app_.reset(); }

    // Linked already registered both views through SetScrollBar, so adding first again and adding
    // null leaves two views: duplicates and null are ignored.
    void zoomIndexSetsTheRangeAndZoomsEveryView() {
        Linked linked;
        linked.bar.AddView(&linked.first);
        linked.bar.AddView(nullptr);
        QCOMPARE(linked.bar.Views().size(), std::size_t{2});
        QVERIFY(linked.bar.focusPolicy() == Qt::NoFocus);

        // Setting the zoom on the bar sets the bar's range and page step and pushes the index to
        // each linked view.
        linked.bar.SetZoomIndex(29);
        QCOMPARE(linked.bar.ZoomIndex(), 29);
        QCOMPARE(linked.bar.maximum(), 80000);
        QCOMPARE(linked.bar.pageStep(), 548);
        QCOMPARE(linked.first.Model().Viewport.Zoom, 29);
        QCOMPARE(linked.second.Model().Viewport.Zoom, 29);

        // A bar value becomes the position of every linked view.
        linked.bar.setValue(300);
        QCOMPARE(linked.first.Model().Viewport.Position, 300);
        QCOMPARE(linked.second.Model().Viewport.Position, 300);
        // A view that is gone is no longer moved.
        auto* third = new WaveformView;
        third->SetScrollBar(&linked.bar);
        // Deleting a linked view removes it from Views, so the setValue after it reaches only the
        // two live views.
        delete third;
        linked.bar.setValue(400);
        QCOMPARE(linked.bar.Views().size(), std::size_t{2});
    }

    void zoomKeysZoomEveryViewAroundTheMouseWithoutASecondScroll() {
        Linked linked;
        // Forty alternating levels make a signal long enough to scroll to position 1000 at this
        // zoom.
        for (int k = 0; k < 40; ++k)
            linked.first.Model().AddLevel(k % 2 == 0 ? 9000 : -4500);
        linked.bar.SetZoomIndex(29);
        linked.bar.setValue(1000);
        // The last mouse position is the anchor that the zoom keys keep fixed.
        MoveMouse(linked.first, QPoint(200, 90), Qt::NoButton);
        const std::int64_t timeUnderMouse = linked.first.XToTime(200);
        QSignalSpy scrolled(&linked.bar, &QScrollBar::valueChanged);

        // Key_Down raises the index by one. The time under x 200 stays within 2000, and the bar's
        // value is set without emitting valueChanged, so the views are not scrolled a second time.
        QTest::keyClick(&linked.first, Qt::Key_Down);
        QCOMPARE(linked.bar.ZoomIndex(), 30);
        const WaveViewport& first = linked.first.Model().Viewport;
        QCOMPARE(first.Zoom, 30);
        QCOMPARE(linked.second.Model().Viewport.Zoom, 30);
        QCOMPARE(linked.second.Model().Viewport.Position, first.Position);
        QCOMPARE(linked.bar.value(), first.Position);
        QVERIFY(std::abs(linked.first.XToTime(200) - timeUnderMouse) <= 2000);
        QCOMPARE(scrolled.count(), 0);

        // Key_Up lowers the index: two presses go from 30 to 28 in both views.
        QTest::keyClick(&linked.first, Qt::Key_Up);
        QTest::keyClick(&linked.first, Qt::Key_Up);
        QCOMPARE(linked.bar.ZoomIndex(), 28);
        QCOMPARE(linked.second.Model().Viewport.Zoom, 28);

        QTest::keyClick(&linked.first, Qt::Key_Right);
        QCOMPARE(linked.second.Model().Viewport.Position, linked.bar.value());
        const int before = linked.bar.value();
        // At index 28 PageDown steps the bar by 592.
        QTest::keyClick(&linked.first, Qt::Key_PageDown);
        QCOMPARE(linked.bar.value(), before + 592);
        QTest::keyClick(&linked.first, Qt::Key_Home);
        QCOMPARE(linked.second.Model().Viewport.Position, 0);
        // None of these keys reached an end of its range, so nothing beeped.
        QCOMPARE(linked.beeps, 0);
    }

    void wheelZoomsAndBeepsAtTheEnds() {
        Linked linked;
        // At index 35 a downward turn is refused: the event is not accepted, one beep, and no view
        // changes.
        linked.bar.SetZoomIndex(35);
        QVERIFY(!TurnWheel(linked.first, -120));
        QCOMPARE(linked.beeps, 1);
        QCOMPARE(linked.bar.ZoomIndex(), 35);
        QCOMPARE(linked.second.Model().Viewport.Zoom, 35);

        // An upward turn is accepted and lowers the index to 34 in both views.
        QVERIFY(TurnWheel(linked.first, 120));
        QCOMPARE(linked.bar.ZoomIndex(), 34);
        QCOMPARE(linked.second.Model().Viewport.Zoom, 34);

        // Without a scroll bar the wheel does nothing.
        WaveformView alone;
        alone.resize(300, 100);
        // A view without a scroll bar refuses the turn and keeps zoom 0.
        QVERIFY(!TurnWheel(alone, 120));
        QCOMPARE(alone.Model().Viewport.Zoom, 0);
    }

    void draggedCursorsReachEveryLinkedView() {
        Linked linked;
        linked.bar.SetZoomIndex(11); // 1000 tenths per 50 pixels: cursor A at x 54
        linked.first.SetShowLineAB(true);
        linked.second.SetShowLineAB(true);
        linked.first.Model().AddLevel(100);
        linked.first.Model().AddLevel(-200);

        QTest::mousePress(&linked.first, Qt::LeftButton, {}, QPoint(54, 90));
        // With Ctrl held, cursor A follows the mouse freely: 30 pixels at 20 tenths per pixel put
        // it at 1600 in both views, with the split cursor shown.
        MoveMouse(linked.first, QPoint(84, 90), Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(linked.first.Model().CursorA, std::int64_t{1600});
        QCOMPARE(linked.second.Model().CursorA, std::int64_t{1600});
        QVERIFY(linked.first.cursor().shape() == Qt::SplitHCursor);
        // Without Ctrl it snaps to the nearest level edge.
        MoveMouse(linked.first, QPoint(84, 90), Qt::LeftButton);
        QCOMPARE(linked.second.Model().CursorA, std::int64_t{1000});
        QCOMPARE(linked.second.Model().CursorB, std::int64_t{20000});
        // Release ends the gesture and restores the arrow cursor.
        QTest::mouseRelease(&linked.first, Qt::LeftButton, {}, QPoint(84, 90));
        QCOMPARE(linked.first.Gesture().Mode(), WaveDragMode::None);
        QVERIFY(linked.first.cursor().shape() == Qt::ArrowCursor);

        // Dragging the picture scrolls every view; the content follows the mouse.
        linked.bar.setValue(500);
        // A press away from the cursors drags the picture: moving 40 pixels left takes the
        // position from 500 to 540.
        QTest::mousePress(&linked.first, Qt::LeftButton, {}, QPoint(300, 90));
        MoveMouse(linked.first, QPoint(260, 90), Qt::LeftButton);
        QCOMPARE(linked.second.Model().Viewport.Position, 540);
        QTest::mouseRelease(&linked.first, Qt::LeftButton, {}, QPoint(260, 90));
    }

    void doubleClickEditsACodeField() {
        // The tree copy must outlive the view, which reads it through TreeViewData.
        FormatTreeCopy tree(FieldFormat());
        WaveformView view;
        view.Model().IsFromTreeView = true;
        view.Model().TreeViewData = &tree;
        view.Model().Viewport.Zoom = 25;
        view.resize(900, 180);
        view.Rebuild();
        // Node 2 is the Device field, the part the double-click edits.
        FormatPart& device = *FindPartNode(2, tree.Nodes())->PartRecord();

        QString answer = QStringLiteral("fF");
        QStringList asked;
        int errors = 0;
        WaveViewPrompts prompts;
        // Records caption, prompt and shown text, then returns whatever answer holds at that
        // moment.
        prompts.AskText = [&](const QString& caption, const QString& prompt,
                              const QString& text) -> std::optional<QString> {
            asked << caption << prompt << text;
            return answer;
        };
        prompts.ShowError = [&](const QString& message) {
            QCOMPARE(message, QStringLiteral("输入数据错误！"));
            ++errors;
        };
        view.SetPrompts(prompts);
        QSignalSpy changed(&view, &WaveformView::ParamsChanged);
        QSignalSpy clicked(&view, &WaveformView::DoubleClicked);
        // The leader lasts 13.5 ms; the device field follows it.
        const QPoint onDevice(view.Model().Viewport.TimeToX(135000 + 2000), 20);
        // Reads the first level-1 label that has bits, which is the device field's value as drawn,
        // or -1 when there is none.
        const auto sentValue = [&view] {
            for (const WaveLabel& label : view.Model().Labels())
                if (label.Level == 1 && label.Bits > 0)
                    return label.Value;
            return std::int64_t{-1};
        };

        // The prompt shows the current value as two hex digits. "fF" is read as hex in either
        // case, becomes 0xFF, emits ParamsChanged once and redraws the label.
        QTest::mouseDClick(&view, Qt::LeftButton, {}, onDevice);
        QCOMPARE(asked, (QStringList{QStringLiteral("请输入16进制数据"), QStringLiteral("Device"),
                                     QStringLiteral("04")}));
        QCOMPARE(device.Value(), std::int64_t{0xFF});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(sentValue(), std::int64_t{0xFF});

        // Text that is not hex raises the error prompt once, keeps 0xFF and emits no
        // ParamsChanged; DoubleClicked is still emitted.
        answer = QStringLiteral("XY");
        QTest::mouseDClick(&view, Qt::LeftButton, {}, onDevice);
        QCOMPARE(errors, 1);
        QCOMPARE(device.Value(), std::int64_t{0xFF});
        QCOMPARE(changed.count(), 1);

        // Below the label row only the double-click is reported.
        asked.clear();
        // At y 26 nothing is asked; clicked reaches 3 because each of the three double-clicks was
        // reported.
        QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(onDevice.x(), 26));
        QVERIFY(asked.isEmpty());
        QCOMPARE(clicked.count(), 3);
    }

    void deleteAndDropsRespectTheLock() {
        Linked linked;
        WaveformView& first = linked.first;
        WaveformView& second = linked.second;
        first.Model().AddLevel(100);
        first.Model().Unlocked = false;
        // On a locked view Delete beeps and keeps the level.
        QTest::keyClick(&first, Qt::Key_Delete);
        QCOMPARE(linked.beeps, 1);
        QCOMPARE(first.Model().Levels().size(), std::size_t{1});

        // Both views allow drag-move, and tag 1 makes the second accept drops.
        first.SetDragMoveData(true);
        second.SetDragMoveData(true);
        second.SetTag(1);
        QVERIFY(second.acceptDrops());
        // The drop copies the level into second; a locked source keeps its own.
        QVERIFY(second.DropFrom(first));
        QCOMPARE(second.Model().Levels().size(), std::size_t{1});
        QCOMPARE(first.Model().Levels().size(), std::size_t{1}); // locked: keeps its data

        first.Model().Unlocked = true;
        QTest::keyClick(&first, Qt::Key_Delete);
        QVERIFY(first.Model().Levels().empty());
        // An unlocked source gives its levels up: dropping second into first empties second.
        QVERIFY(first.DropFrom(second));
        QVERIFY(second.Model().Levels().empty());
        // The second view refuses with tag 0, and again with tag 1 but drag-move turned off.
        second.SetTag(0);
        QVERIFY(!second.DropFrom(first));
        second.SetTag(1);
        second.SetDragMoveData(false);
        QVERIFY(!second.DropFrom(first));
    }

    void reloadMessageTakesTheCurrentSchemeAgain() {
        Linked linked;
        ColorFileHeader header;
        std::vector<ColorScheme> schemes;
        // Appends a Dark scheme at index 1 and saves it as current; views built earlier keep
        // Default until told to reload.
        LoadColorItems(header, schemes);
        ColorScheme dark = DefaultColorScheme();
        dark.Name = "Dark";
        dark.Colors[0] = 0x000000;
        schemes.push_back(dark);
        header.Current = 1;
        QVERIFY(SaveColorItems(header, schemes));
        QCOMPARE(linked.second.Scheme().Name, std::string("Default"));

        // The reload message sent to the bar's target returns 0 and gives every linked view the
        // saved current scheme.
        QCOMPARE(platform::SendToTarget(linked.bar.targetRef(), platform::messages::scrollbar::kReloadColors),
                 platform::MessageResult{0});
        QCOMPARE(linked.first.Scheme(), dark);
        QCOMPARE(linked.second.Scheme(), dark);
        // Saves the first scheme as current again.
        header.Current = 0;
        QVERIFY(SaveColorItems(header, schemes));
    }
};

QTEST_MAIN(WaveScrollBarTest)
#include "WaveScrollBarTest.moc"
