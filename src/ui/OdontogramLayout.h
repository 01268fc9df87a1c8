// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QTransform>

// Where each of the 52 teeth lies in the drawing of the mouth, in the patient's view (the
// patient's right on the viewer's left): the upper arch above, opening downwards, the lower arch
// below, opening upwards, each deciduous arch inside its permanent one. Positions are in layout
// units, millimetres of a stylised mouth with y growing downwards; a drawing maps them onto the
// space it has (`toArea`). Nothing here paints.
namespace odontogram {

constexpr int kTeeth = 52;

enum class Kind { Incisor, Canine, Premolar, Molar };
enum class Direction { Left, Right, Up, Down };

struct Place {
    QString fdi;
    int quadrant = 0; // 1-4 permanent, 5-8 deciduous
    int position = 0; // 1 at the midline, outwards to 8 (5 for a deciduous tooth)
    Kind kind = Kind::Incisor;
    int row = 0;    // 0 upper permanent, 1 upper deciduous, 2 lower deciduous, 3 lower permanent
    QPointF centre; // layout units
    QSizeF size;    // width along the arch, depth across it
    QTransform toLayout; // from the tooth's own axes (x along the arch, y outwards) to the layout
};

// The teeth quadrant by quadrant (1 to 8), each quadrant from the midline outwards.
const QList<Place>& places();
// The index in places() of an FDI number, or -1.
int indexOf(const QString& fdi);
// Each row's teeth from the viewer's left to right (rows as in Place::row).
const QList<QList<int>>& rows();
// The tooth beside one, or the same tooth at the end of its row; up and down go to the nearest
// tooth of the row above or below.
int neighbour(int index, Direction direction);

// Where the number of places()[index] is written, in layout units: outside a permanent arch,
// inside a deciduous one.
QRectF numberBox(int index);
// The drawing's extent in layout units: every tooth, every number and a margin.
QRectF bounds();
// The free middle of the mouth, between the deciduous arches, in layout units.
QRectF middle();
// Where the patient's right (the viewer's left) or left is named, in layout units.
QRectF sideBox(bool viewersLeft);
// From layout units to `area`: as large as fits, the aspect kept, centred.
QTransform toArea(const QRectF& area);
// The same for any drawing whose extent in its own units is `extent`.
QTransform fit(const QRectF& extent, const QRectF& area);
// The outline of the tooth places()[index] by its kind, in layout units.
const QPainterPath& outline(int index);
// The tooth drawn at a point of `area`, or -1.
int toothAt(const QRectF& area, const QPointF& point);

} // namespace odontogram
