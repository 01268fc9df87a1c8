// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "practice/PeriodontalExam.h"

#include <QColor>
#include <QRectF>
#include <optional>

class PrintSurface;
class QPainter;

// The periodontal chart drawn on any painter (a window, a printer, a PDF file): the permanent
// teeth of each arch in a row, each drawn with the works chart's outline of that tooth, the
// buccal side on the outer strip and the lingual or palatal side on the inner one; in each strip
// the gingival margin (blue) and the bottom of the pocket (red) as lines from the
// cemento-enamel junction (grey) towards the root, the depths and margins written beside them,
// bleeding, plaque and suppuration as coloured marks. Positions are in layout units (millimetres
// of the drawing), mapped onto the space the drawing has. Nothing here keeps state.
namespace periodontal {

struct Picture {
    perio::Exam exam;
    // The keyboard's site, framed.
    std::optional<perio::SiteRef> cursor;
    // Sites marked as worsened since another exam.
    QList<perio::SiteRef> worsened;
};

// Depths of 4-5 mm and of 6 mm or more, and the marks.
QColor depthColour(int depth);
inline const QColor kBleeding{0xd0, 0x10, 0x10};
inline const QColor kPlaque{0x20, 0x50, 0xe0};
inline const QColor kSuppuration{0xe0, 0xb0, 0x00};

// The drawing's extent in layout units.
QRectF bounds();
// From layout units to `area`: as large as fits, the aspect kept, centred.
QTransform toArea(const QRectF& area);
// Where a site's column lies (its strip and its values), in layout units.
QRectF siteBox(const perio::SiteRef& site);
// The site drawn at a point of `area`, if any.
std::optional<perio::SiteRef> siteAt(const QRectF& area, const QPointF& point);

// "Dente 16, mesio-vestibolare: profondità 5 mm, margine 1 mm, attacco 6 mm, sanguinamento" (or
// "non sondato"; "dente assente").
QString siteText(const perio::Exam& exam, const perio::SiteRef& site);

void paint(QPainter& painter, const QRectF& area, const Picture& picture);

// The drawing on paper, `widthTwips` wide (narrowed to the page), centred at the current line.
void print(PrintSurface& surface, const Picture& picture, int widthTwips);

} // namespace periodontal
