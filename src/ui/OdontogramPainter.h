// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/OdontogramLayout.h"
#include "ui/ToothStatus.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QTransform>
#include <array>
#include <functional>

class PrintSurface;
class QPainter;

// Painting the mouth on any painter: a window, the print preview, a printer or a PDF file. The
// drawing is lines, fills and text, so it stays sharp at every scale and on paper.
namespace odontogram {

struct Picture {
    // By index in places().
    std::array<teeth::Status, kTeeth> status{};
    // Teeth drawn with a heavy blue outline (the chosen tooth, the teeth of an estimate).
    std::array<bool, kTeeth> marked{};
    int focused = -1;    // the keyboard's tooth, framed
    QString middleText;  // written large in the middle of the mouth
    bool legend = false; // what the colours mean, and the patient's right and left
    QString markCaption; // what the blue outline means, in the legend
};

// Text over a drawing in layout units, written with the painter's transform undone, in a font
// sized for the device, so it is hinted on screen and exact on paper. Shared by every drawing of
// the teeth.
class TextWriter {
public:
    TextWriter(QPainter& painter, const QTransform& layoutToDevice);
    // Whether text of this height (layout units) is large enough on the device to be read.
    bool readable(double height) const;
    // Leaves the painter's pen set to the text's colour.
    void write(const QRectF& box, const QString& text, double height, int flags, bool bold = false,
               const QColor& colour = QColor(0x20, 0x20, 0x20));

private:
    QPainter& m_painter;
    QTransform m_toDevice;
    double m_scale;
    double m_unitsPerPoint;
    QFont m_font;
};

// A chart's picture: each tooth's status from its slot's text as the chart's box shows it.
Picture fromSlots(const std::function<QString(const QString& fdi)>& plainTextOf);

// Paints the picture over `area` (in the painter's coordinates), as large as fits.
void paint(QPainter& painter, const QRectF& area, const Picture& picture);

// The picture on paper, `widthTwips` wide (narrowed to the page), centred across the page at the
// current line.
void print(PrintSurface& surface, const Picture& picture, int widthTwips);

// Any drawing of the teeth on paper: its extent in layout units, `widthTwips` wide (narrowed to
// the page), its proportions kept, centred across the page at the current line.
void printFigure(PrintSurface& surface, const QRectF& extent, int widthTwips,
                 const std::function<void(QPainter&, const QRectF&)>& paint, const QString& what);

} // namespace odontogram
