// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/OdontogramLayout.h"

#include <QLineF>
#include <algorithm>
#include <array>
#include <cmath>

namespace odontogram {

namespace {

// Tooth sizes in millimetres by position from the midline: width along the arch, depth across.
struct Size {
    double width;
    double depth;
};
constexpr std::array<Size, 8> kPermanent = {{{8.0, 6.8},
                                             {6.8, 6.4},
                                             {7.6, 7.8},
                                             {7.0, 8.6},
                                             {7.0, 8.6},
                                             {10.2, 10.4},
                                             {9.4, 10.0},
                                             {8.8, 9.6}}};
constexpr std::array<Size, 5> kDeciduous = {
    {{6.2, 5.2}, {5.4, 5.0}, {6.4, 6.0}, {7.2, 7.4}, {8.8, 8.6}}};
constexpr double kGap = 1.0;

// Each arch is a parabola y = vertex + sign * bend * x², the front teeth at its vertex.
struct Arch {
    double vertex;
    double bend;
    double sign; // +1 the upper arch (opening downwards), -1 the lower
};
constexpr double kPermanentBend = 0.011;
constexpr double kDeciduousBend = 0.017;
// How far inside its permanent arch a deciduous arch lies, and how far the lower arch lies below
// the upper one.
constexpr double kDeciduousInset = 11.5;
constexpr double kLowerArch = 86.0;
// The height of the free middle of the mouth, where the legend goes.
constexpr double kMiddleHeight = 24.0;
constexpr double kMargin = 1.0;
// A tooth's number: its box, and the room between the tooth's edge and the box.
constexpr double kNumberWidth = 4.4;
constexpr double kNumberHeight = 3.2;
constexpr double kNumberGap = 0.5;

// The length of the arch from the midline to x (x >= 0).
double arcLength(double x, double bend) {
    const double u = 2 * bend * x;
    return (u * std::sqrt(1 + u * u) + std::asinh(u)) / (4 * bend);
}

// The x reached after a length s along the arch from the midline.
double xAtLength(double s, double bend) {
    double low = 0;
    double high = s;
    for (int i = 0; i < 60; ++i) {
        const double mid = (low + high) / 2;
        (arcLength(mid, bend) < s ? low : high) = mid;
    }
    return (low + high) / 2;
}

Kind kindOf(int position, bool deciduous) {
    if (position <= 2)
        return Kind::Incisor;
    if (position == 3)
        return Kind::Canine;
    if (deciduous)
        return Kind::Molar;
    return position <= 5 ? Kind::Premolar : Kind::Molar;
}

// Quadrants 1, 4, 5 and 8 are the patient's right: the viewer's left.
bool onViewersLeft(int quadrant) {
    return quadrant == 1 || quadrant == 4 || quadrant == 5 || quadrant == 8;
}

int rowOf(int quadrant) {
    switch (quadrant) {
    case 1:
    case 2:
        return 0;
    case 5:
    case 6:
        return 1;
    case 7:
    case 8:
        return 2;
    default:
        return 3;
    }
}

Arch archOf(int row) {
    switch (row) {
    case 0:
        return {0, kPermanentBend, 1};
    case 1:
        return {kDeciduousInset, kDeciduousBend, 1};
    case 2:
        return {kLowerArch - kDeciduousInset, kDeciduousBend, -1};
    default:
        return {kLowerArch, kPermanentBend, -1};
    }
}

QList<Place> build() {
    QList<Place> list;
    for (int quadrant = 1; quadrant <= 8; ++quadrant) {
        const bool deciduous = quadrant >= 5;
        const int count = deciduous ? 5 : 8;
        const int row = rowOf(quadrant);
        const Arch arch = archOf(row);
        const double side = onViewersLeft(quadrant) ? -1 : 1;
        double walked = kGap / 2;
        for (int position = 1; position <= count; ++position) {
            const Size size = deciduous ? kDeciduous[position - 1] : kPermanent[position - 1];
            const double x = xAtLength(walked + size.width / 2, arch.bend) * side;
            walked += size.width + kGap;
            Place p;
            p.fdi = QString::number(quadrant * 10 + position);
            p.quadrant = quadrant;
            p.position = position;
            p.kind = kindOf(position, deciduous);
            p.row = row;
            p.centre = QPointF(x, arch.vertex + arch.sign * arch.bend * x * x);
            p.size = QSizeF(size.width, size.depth);
            // The tooth's x axis runs along the arch, its y axis outwards (away from the mouth's
            // middle): upwards at the front of the upper arch, downwards on the lower.
            const double slope = 2 * arch.sign * arch.bend * x;
            const double length = std::hypot(1.0, slope);
            const QPointF along(1 / length, slope / length);
            const QPointF outwards = QPointF(along.y(), -along.x()) * arch.sign;
            p.toLayout = QTransform(along.x(), along.y(), outwards.x(), outwards.y(), p.centre.x(),
                                    p.centre.y());
            list << p;
        }
    }
    return list;
}

QPainterPath localOutline(Kind kind, double w, double d) {
    QPainterPath path;
    switch (kind) {
    case Kind::Incisor:
        // A broad biting edge on the outer side, narrowing towards the inner side.
        path.moveTo(-w / 2, 0.15 * d);
        path.cubicTo(-0.45 * w, 0.65 * d, 0.45 * w, 0.65 * d, w / 2, 0.15 * d);
        path.cubicTo(0.55 * w, -0.2 * d, 0.22 * w, -0.5 * d, 0, -0.5 * d);
        path.cubicTo(-0.22 * w, -0.5 * d, -0.55 * w, -0.2 * d, -w / 2, 0.15 * d);
        break;
    case Kind::Canine:
        // Pointed on the outer side.
        path.moveTo(-w / 2, 0.05 * d);
        path.quadTo(-0.3 * w, 0.42 * d, 0, 0.5 * d);
        path.quadTo(0.3 * w, 0.42 * d, w / 2, 0.05 * d);
        path.cubicTo(0.5 * w, -0.35 * d, 0.2 * w, -0.5 * d, 0, -0.5 * d);
        path.cubicTo(-0.2 * w, -0.5 * d, -0.5 * w, -0.35 * d, -w / 2, 0.05 * d);
        break;
    case Kind::Premolar:
        path.addEllipse(QPointF(0, 0), w / 2, d / 2);
        break;
    case Kind::Molar: {
        const double r = 0.3 * std::min(w, d);
        path.addRoundedRect(QRectF(-w / 2, -d / 2, w, d), r, r);
        break;
    }
    }
    path.closeSubpath();
    return path;
}

} // namespace

const QList<Place>& places() {
    static const QList<Place> list = build();
    return list;
}

int indexOf(const QString& fdi) {
    const QList<Place>& list = places();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].fdi == fdi)
            return i;
    return -1;
}

const QList<QList<int>>& rows() {
    static const QList<QList<int>> list = [] {
        QList<QList<int>> r(4);
        for (int i = 0; i < kTeeth; ++i)
            r[places()[i].row] << i;
        for (QList<int>& row : r)
            std::sort(row.begin(), row.end(),
                      [](int a, int b) { return places()[a].centre.x() < places()[b].centre.x(); });
        return r;
    }();
    return list;
}

int neighbour(int index, Direction direction) {
    if (index < 0 || index >= kTeeth)
        return index;
    const Place& from = places()[index];
    const QList<int>& row = rows()[from.row];
    const int at = int(row.indexOf(index));
    switch (direction) {
    case Direction::Left:
        return row[std::max(0, at - 1)];
    case Direction::Right:
        return row[std::min(int(row.size()) - 1, at + 1)];
    case Direction::Up:
    case Direction::Down: {
        const int next = from.row + (direction == Direction::Up ? -1 : 1);
        if (next < 0 || next >= int(rows().size()))
            return index;
        const QList<int>& other = rows()[next];
        return *std::min_element(other.begin(), other.end(), [&](int a, int b) {
            return std::abs(places()[a].centre.x() - from.centre.x()) <
                   std::abs(places()[b].centre.x() - from.centre.x());
        });
    }
    }
    return index;
}

const QPainterPath& outline(int index) {
    static const QList<QPainterPath> list = [] {
        QList<QPainterPath> paths;
        for (const Place& p : places())
            paths << p.toLayout.map(localOutline(p.kind, p.size.width(), p.size.height()));
        return paths;
    }();
    return list[index];
}

QRectF numberBox(int index) {
    const Place& p = places()[index];
    const double side = p.quadrant <= 4 ? 1 : -1;
    // Far enough along the tooth's outward axis that the upright box clears the tooth.
    const QPointF axis = p.toLayout.map(QPointF(0, side)) - p.centre;
    const double reach =
        kNumberWidth / 2 * std::abs(axis.x()) + kNumberHeight / 2 * std::abs(axis.y());
    const QPointF centre = p.centre + axis * (p.size.height() / 2 + kNumberGap + reach);
    return QRectF(centre - QPointF(kNumberWidth / 2, kNumberHeight / 2),
                  QSizeF(kNumberWidth, kNumberHeight));
}

QRectF bounds() {
    static const QRectF area = [] {
        QRectF r;
        for (int i = 0; i < kTeeth; ++i)
            r = r.united(outline(i).boundingRect()).united(numberBox(i));
        return r.adjusted(-kMargin, -kMargin, kMargin, kMargin);
    }();
    return area;
}

QRectF middle() {
    // As wide as the teeth and their numbers leave it, at the middle height between the arches.
    static const QRectF room = [] {
        auto isFree = [](const QRectF& r) {
            for (int i = 0; i < kTeeth; ++i)
                if (outline(i).intersects(r) || numberBox(i).intersects(r))
                    return false;
            return true;
        };
        QRectF r(0, kLowerArch / 2 - kMiddleHeight / 2, 0, kMiddleHeight);
        while (isFree(r.adjusted(-0.5, 0, 0.5, 0)))
            r.adjust(-0.5, 0, 0.5, 0);
        return r;
    }();
    return room;
}

QRectF sideBox(bool viewersLeft) {
    // At the height halfway between the arches, against the drawing's edge.
    const QRectF all = bounds();
    const double height = 4;
    const double width = 18;
    return QRectF(viewersLeft ? all.left() : all.right() - width, kLowerArch / 2 - height / 2,
                  width, height);
}

QTransform toArea(const QRectF& area) {
    return fit(bounds(), area);
}

QTransform fit(const QRectF& from, const QRectF& area) {
    const double scale = std::min(area.width() / from.width(), area.height() / from.height());
    QTransform t;
    t.translate(area.center().x(), area.center().y());
    t.scale(scale, scale);
    t.translate(-from.center().x(), -from.center().y());
    return t;
}

int toothAt(const QRectF& area, const QPointF& point) {
    bool invertible = false;
    const QPointF at = toArea(area).inverted(&invertible).map(point);
    if (!invertible)
        return -1;
    for (int i = 0; i < kTeeth; ++i)
        if (outline(i).contains(at))
            return i;
    return -1;
}

} // namespace odontogram
