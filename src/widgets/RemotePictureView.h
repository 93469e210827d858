#pragma once

#include "platform/BinaryIO.h"
#include "widgets/HotSpots.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <span>
#include <vector>

// What the picture shows on top of the remote: highlighted areas and ticks.
struct SpotHighlight {
    int Index = 0;
    std::uint32_t Color = 0; // 0x00BBGGRR; the picture's pixels are ANDed with it

    bool operator==(const SpotHighlight&) const = default;
};

struct SpotTick {
    int Index = 0;
    std::uint32_t Color = 0;

    bool operator==(const SpotTick&) const = default;
};

struct PictureOverlay {
    std::vector<SpotHighlight> Highlights; // in drawing order
    std::vector<SpotTick> Ticks;
};

inline constexpr std::uint32_t kShiftSpotHighlight = 0x000000FF; // red
inline constexpr std::uint32_t kNormalLayerTick = 0x00FF00FF;    // fuchsia
inline constexpr std::uint32_t kShiftLayerTick = 0x0000FF00;     // lime

// The overlay of a picture: the selected area and the first other area with its
// key id are highlighted in their colour of the current layer, the shift area
// in red while the shift layer is on, and every area except the shift area
// whose mark on the current layer is set gets a tick.
PictureOverlay PlanPictureOverlay(const HotSpotList& spots, int selectedIndex, bool shiftLayer,
                                  int shiftIndex);

// Draws the overlay onto `back`, which holds the picture at its top-left
// corner: a highlight ANDs the pixels of the area with its colour; a tick is a
// two-pixel check mark in the middle of the area's box.
void PaintPictureOverlay(QImage& back, const HotSpotList& spots, const PictureOverlay& overlay);

// A 0x00BBGGRR colour as Qt's colour.
QColor ColorOfBgr(std::uint32_t bgr);

// The picture of JPEG bytes as a 32-bit image; a null image when the bytes are
// not a JPEG picture.
QImage DecodeJpegPicture(std::span<const std::uint8_t> jpeg);

// The picture of a remote model with the areas of its keys: a hand cursor over
// an area, a click selects its key (or switches the layer on the shift key's
// area), the selected key is highlighted and keys holding a code carry ticks.
// The view draws into an off-screen image of its own size and shows it.
class RemotePictureView : public QWidget {
    Q_OBJECT

public:
    explicit RemotePictureView(QWidget* parent = nullptr);

    // Reads the JPEG picture from `jpeg` and the areas from the hot-map file
    // `mapFile` (none when it is missing or invalid); the layer goes back to
    // normal, and the marks are cleared when the file exists. True when the
    // picture could be read; without a picture the view shows nothing, but the
    // areas are loaded all the same. The selected index keeps its value. No redraw.
    bool LoadPictureAndHotMap(std::span<const std::uint8_t> jpeg, const QString& mapFile);

    // Repaints the off-screen image and shows it.
    void Redraw();

    const HotSpotList& HotSpots() const { return spots_; }
    void SetHotSpots(const HotSpotList& spots);
    // The selected area, or nullptr when the selected index is outside the list.
    const HotSpot* SelectedSpot() const;
    int SelectedIndex() const { return selected_; }
    // Selects an area and redraws when the index changes.
    void SetSelectedIndex(int index);
    bool ShiftLayer() const { return shiftLayer_; }
    int ShiftIndex() const { return shiftIndex_; }
    const HotSpot* HoveredSpot() const;
    bool HasContent() const { return hasContent_; }
    const QString& HotMapFile() const { return mapFile_; }
    const QImage& Picture() const { return picture_; }
    // The off-screen image the view shows.
    const QImage& Buffer() const { return back_; }

    // Marks of keys; no redraw.
    void SetKeyMark(std::int32_t keyId, bool shiftLayer, std::uint8_t value);
    void ClearKeyMarks();

    // With Stretch the picture fills the view and clicks are mapped to it.
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);

    // The picture pixel under a point of the view, and back.
    QPoint ViewToPicture(QPoint point) const;
    QPoint PictureToView(QPoint point) const;

signals:
    // The left button went up over the view (after the selection changed).
    void Clicked();
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRect DrawingRect() const;
    void UpdateHovered(QPoint viewPoint);
    void SetHovered(int index);

    QImage picture_;
    QImage back_;
    bool hasContent_ = false;
    bool stretch_ = false;
    HotSpotList spots_;
    int selected_ = 0;
    bool shiftLayer_ = false;
    int shiftIndex_ = -1;
    int hovered_ = -1;
    int pressed_ = -1; // the area the held button went down on
    bool buttonHeld_ = false;
    QPoint lastHitPoint_{-1, -1};
    QString mapFile_;
};
