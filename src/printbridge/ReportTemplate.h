#pragma once

#include "printbridge/MemoPicture.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// A report template: pages of memo views (framed text boxes that may carry a
// picture instead of their text) and line shapes. Positions and sizes are in
// page units of 1/96 inch, from the page's top-left corner.

inline constexpr double kUnitsPerInch = 96.0;

// Flags of a memo view: a picture is centred in the view (else it sits in the
// top-left corner). New views have it set.
inline constexpr std::uint32_t kMemoCentrePicture = 0x02;

// Frame sides of a memo view.
inline constexpr std::uint8_t kFrameLeft = 0x01;
inline constexpr std::uint8_t kFrameTop = 0x02;
inline constexpr std::uint8_t kFrameRight = 0x04;
inline constexpr std::uint8_t kFrameBottom = 0x08;
inline constexpr std::uint8_t kFrameAll = kFrameLeft | kFrameTop | kFrameRight | kFrameBottom;

enum class HorizontalAlign { Left, Centre, Right };
enum class VerticalAlign { Top, Centre, Bottom };

struct TextFont {
    QString Family = QStringLiteral("Arial");
    double PointSize = 10;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    QColor Color = QColor(0, 0, 0);

    bool operator==(const TextFont&) const = default;
};

struct MemoFrame {
    std::uint8_t Sides = 0; // kFrame... bits
    double Width = 1;       // page units
    QColor Color = QColor(0, 0, 0);

    bool operator==(const MemoFrame&) const = default;
};

struct MemoView {
    QString Name;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    QStringList Lines; // the text, one entry a line; "[name]" stands for a value of the host
    TextFont Font;
    HorizontalAlign HAlign = HorizontalAlign::Left;
    VerticalAlign VAlign = VerticalAlign::Top;
    MemoFrame Frame;
    std::optional<QColor> Fill; // none: the view is transparent
    std::uint32_t Flags = kMemoCentrePicture;
    MemoPicture Picture;
    // Printed only when this text, with its "[name]" variables filled in, is
    // not empty; an empty condition always prints.
    QString PrintIf;

    bool operator==(const MemoView&) const = default;
};

struct LineShape {
    int X1 = 0;
    int Y1 = 0;
    int X2 = 0;
    int Y2 = 0;
    double Width = 1; // page units
    QColor Color = QColor(0, 0, 0);

    bool operator==(const LineShape&) const = default;
};

// A4 portrait at 96 units an inch.
inline constexpr int kDefaultPageWidth = 794;
inline constexpr int kDefaultPageHeight = 1123;

// Lines are drawn over the memo views.
struct ReportPage {
    int Width = kDefaultPageWidth;
    int Height = kDefaultPageHeight;
    std::vector<MemoView> Memos;
    std::vector<LineShape> Lines;
    QString PrintIf; // as a memo view's: a page whose condition comes out empty is left out

    bool operator==(const ReportPage&) const = default;
};

struct ReportTemplate {
    std::vector<ReportPage> Pages;

    bool operator==(const ReportTemplate&) const = default;
};
