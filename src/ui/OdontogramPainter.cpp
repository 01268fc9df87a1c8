// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/OdontogramPainter.h"

#include "common/PrintSurface.h"
#include "ui/Fonts.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace odontogram {

namespace {

// Dark fill under each tooth and the pen of the legend's swatches; the grooves' pen; the heavy
// outline of marked teeth and of the legend's mark swatch.
const QColor kOutline(0x30, 0x30, 0x30);
const QColor kGroove(0x80, 0x80, 0x80);
const QColor kMark(0x00, 0x40, 0xff);
// Line widths and text heights in layout units (millimetres).
constexpr double kOutlineWidth = 0.3;
constexpr double kGrooveWidth = 0.2;
constexpr double kMarkWidth = 0.9;
constexpr double kNumberText = 3.0;
constexpr double kLegendText = 3.0;
// Below this size, in points on the device, numbers are left out: they could not be read.
constexpr double kSmallestText = 5.0;

// The grooves that tell the kinds apart, in the tooth's own axes.
QPainterPath localGrooves(Kind kind, double w, double d) {
    // Coordinates are fractions of the tooth's width `w` and depth `d`, symmetric about x = 0 of
    // its own axes: a molar 10 wide and 8 deep gets a cross with arms from -3 to 3 along the arch
    // and from -2.4 to 2.4 across it.
    QPainterPath path;
    switch (kind) {
    case Kind::Incisor:
        path.moveTo(-0.3 * w, 0.2 * d);
        path.lineTo(0.3 * w, 0.2 * d);
        break;
    case Kind::Canine:
        path.addEllipse(QPointF(0, 0.15 * d), 0.09 * w, 0.09 * w);
        break;
    case Kind::Premolar:
        path.moveTo(-0.28 * w, 0);
        path.lineTo(0.28 * w, 0);
        break;
    case Kind::Molar:
        path.moveTo(-0.3 * w, 0);
        path.lineTo(0.3 * w, 0);
        path.moveTo(0, -0.3 * d);
        path.lineTo(0, 0.3 * d);
        break;
    }
    return path;
}

// Curves are flattened once, into pieces no further than a fortieth of a millimetre from the
// curve (invisible on paper too): flattening them at every paint took most of its time.
constexpr double kFlattening = 20;

QList<QPolygonF> flattened(const QPainterPath& path) {
    // Mapping the path through a twentyfold scale makes the flattening work on a path twenty times
    // larger, so its pieces are twenty times finer in layout units; the inverse brings each
    // polygon back to millimetres.
    const QTransform up = QTransform::fromScale(kFlattening, kFlattening);
    QList<QPolygonF> pieces = path.toSubpathPolygons(up);
    for (QPolygonF& piece : pieces)
        piece = up.inverted().map(piece);
    return pieces;
}

// Each tooth's outline and grooves, by index in places().
struct Shapes {
    QList<QPolygonF> outlines;
    QList<QList<QPolygonF>> grooves;
};

const Shapes& shapes() {
    // Built on the first call and kept for the program's life, so places() and outline() must
    // already give every tooth by then.
    static const Shapes all = [] {
        Shapes s;
        for (int i = 0; i < kTeeth; ++i) {
            const Place& p = places()[i];
            // Only the outline's first subpath is kept; value(0) yields an empty polygon if the
            // outline has none.
            s.outlines << flattened(outline(i)).value(0);
            // The grooves are built in the tooth's own axes at its size, then mapped into layout
            // units like the outline.
            s.grooves << flattened(
                p.toLayout.map(localGrooves(p.kind, p.size.width(), p.size.height())));
        }
        return s;
    }();
    return all;
}

void paintLegend(QPainter& painter, TextWriter& writer, const Picture& picture) {
    const QRectF room = middle();
    const struct {
        teeth::Status status;
        const char* caption;
    } entries[] = {{teeth::Status::Done, "Fatto"},
                   {teeth::Status::InProgress, "In corso"},
                   {teeth::Status::ToDo, "Da fare"}};
    // Three status lines, plus one when there is a mark caption.
    const int lines = 3 + (picture.markCaption.isEmpty() ? 0 : 1);
    const double step = kLegendText * 1.5;
    // Centres the block of lines vertically: four lines of 4.5 start 9 above the middle's centre.
    double y = room.center().y() - step * lines / 2;
    const double left = room.center().x() - 10;
    auto swatch = [&](const QColor& fill, const QPen& pen, const QString& caption) {
        // A swatch 4.2 by 3 layout units, set half a unit down in its line; the caption follows
        // 1.5 to its right.
        const QRectF box(left, y + 0.5, kLegendText * 1.4, kLegendText);
        painter.setPen(pen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, 0.6, 0.6);
        writer.write(QRectF(box.right() + 1.5, y, 24, kLegendText + 1), caption, kLegendText,
                     Qt::AlignLeft | Qt::AlignVCenter);
        // `y` is captured by reference, so each call writes one line below the one before.
        y += step;
    };
    for (const auto& e : entries)
        swatch(teeth::colourOf(e.status), QPen(kOutline, kOutlineWidth),
               QString::fromUtf8(e.caption));
    if (!picture.markCaption.isEmpty())
        swatch(Qt::white, QPen(kMark, kMarkWidth), picture.markCaption);
    // The patient faces the reader: the patient's right is on the reader's left.
    writer.write(sideBox(true), QStringLiteral("Destra"), kLegendText,
                 Qt::AlignLeft | Qt::AlignVCenter, true);
    writer.write(sideBox(false), QStringLiteral("Sinistra"), kLegendText,
                 Qt::AlignRight | Qt::AlignVCenter, true);
}

} // namespace

TextWriter::TextWriter(QPainter& painter, const QTransform& layoutToDevice)
    : m_painter(painter)
    , m_toDevice(layoutToDevice)
    , m_scale(std::sqrt(std::abs(layoutToDevice.determinant()))) {
    const QPaintDevice* device = painter.device();
    // Device units per point; without a device 96 dpi is taken, 96 / 72 ≈ 1.33.
    m_unitsPerPoint = (device ? device->logicalDpiY() : 96) / 72.0;
}

bool TextWriter::readable(double height) const {
    // Text 3 units high at 2 device units per unit is 6 units, 4.5 points at 96 dpi: under 5, so
    // not readable.
    return height * m_scale / m_unitsPerPoint >= kSmallestText;
}

void TextWriter::write(const QRectF& box, const QString& text, double height, int flags, bool bold,
                       const QColor& colour) {
    // Rounded to whole pixels, never below 1.
    const int pixels = std::max(1, int(std::lround(height * m_scale)));
    // The font is rebuilt only when its pixel size or weight changes from the last write.
    if (pixels != m_font.pixelSize() || bold != m_font.bold()) {
        m_font = layoutFont(QStringLiteral("Arial"), 10, bold);
        m_font.setPixelSize(pixels);
    }
    // The painter's transform is dropped while writing, so the font's pixel size is device pixels
    // and the box goes to the device through m_toDevice; the layout transform is put back
    // afterwards.
    const QTransform layout = m_painter.transform();
    m_painter.setTransform(QTransform());
    m_painter.setFont(m_font);
    m_painter.setPen(colour);
    m_painter.drawText(m_toDevice.mapRect(box), flags, text);
    m_painter.setTransform(layout);
}

Picture fromSlots(const std::function<QString(const QString& fdi)>& plainTextOf) {
    Picture picture;
    for (int i = 0; i < kTeeth; ++i)
        picture.status[i] = teeth::statusOf(plainTextOf(places()[i].fdi));
    return picture;
}

void paint(QPainter& painter, const QRectF& area, const Picture& picture) {
    const QTransform toArea = odontogram::toArea(area);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Built from the same layout-to-device product the painter gets on the next line, before the
    // painter's transform includes toArea.
    TextWriter writer(painter, toArea * painter.transform());
    painter.setTransform(toArea, true);
    // Device units per layout unit, which the minimum line widths below are divided by.
    const double scale = std::sqrt(std::abs(painter.transform().determinant()));
    // A line at least `fewest` device units wide, however small the drawing.
    auto width = [scale](double layoutWidth, double fewest = 1) {
        // At 2 device units per unit, an outline of 0.3 becomes max(0.3, 1 / 2) = 0.5, one device
        // unit wide.
        return std::max(layoutWidth, fewest / scale);
    };
    const bool numbers = writer.readable(kNumberText);

    // Each tooth's edge is its outline filled dark with the tooth filled over it, a little
    // smaller: two fills cost a fraction of a stroke.
    const double edge = width(kOutlineWidth);
    const QPen groovePen(kGroove, width(kGrooveWidth));
    for (int i = 0; i < kTeeth; ++i) {
        const Place& p = places()[i];
        // Scales the outline in the tooth's own axes and maps it back: a tooth 7 wide with an edge
        // of 0.3 gets the factor 1 - 0.6 / 7 ≈ 0.914 along the arch, so the dark fill under it
        // shows as the edge.
        const QTransform inset =
            p.toLayout.inverted() *
            QTransform::fromScale(1 - 2 * edge / p.size.width(), 1 - 2 * edge / p.size.height()) *
            p.toLayout;
        painter.setPen(Qt::NoPen);
        painter.setBrush(kOutline);
        painter.drawPolygon(shapes().outlines[i]);
        painter.setBrush(teeth::colourOf(picture.status[i]));
        painter.drawPolygon(inset.map(shapes().outlines[i]));
        painter.setPen(groovePen);
        for (const QPolygonF& groove : shapes().grooves[i])
            painter.drawPolyline(groove);
    }
    // Heavy enough to be seen on the smallest drawing.
    painter.setPen(QPen(kMark, width(kMarkWidth, 2.5)));
    painter.setBrush(Qt::NoBrush);
    // Drawn after every tooth is filled, so no neighbour's fill covers a mark.
    for (int i = 0; i < kTeeth; ++i) {
        if (!picture.marked[i])
            continue;
        painter.drawPolygon(shapes().outlines[i]);
    }
    // -1 means no focused tooth; any index outside the teeth is ignored the same way.
    if (picture.focused >= 0 && picture.focused < kTeeth) {
        const QPointF centre = places()[picture.focused].centre;
        // Translate, scale, translate back: the outline grows by 1.3 about the tooth's centre, so
        // the dotted frame surrounds it.
        QTransform grow;
        grow.translate(centre.x(), centre.y());
        grow.scale(1.3, 1.3);
        grow.translate(-centre.x(), -centre.y());
        painter.setPen(QPen(Qt::black, width(kOutlineWidth), Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(grow.map(shapes().outlines[picture.focused]));
    }
    // Numbers are left out entirely when their text would be under kSmallestText on this device.
    if (numbers)
        for (int i = 0; i < kTeeth; ++i)
            writer.write(numberBox(i), places()[i].fdi, kNumberText, Qt::AlignCenter);
    if (picture.legend)
        paintLegend(painter, writer, picture);
    if (!picture.middleText.isEmpty()) {
        const QRectF room = middle();
        // Sixty per cent of the middle's height, but no more than 14 layout units.
        writer.write(room, picture.middleText, std::min(room.height() * 0.6, 14.0), Qt::AlignCenter,
                     true);
    }
    // Undoes the transform, hints, pen and brush set here, including the pen TextWriter leaves
    // behind.
    painter.restore();
}

void print(PrintSurface& surface, const Picture& picture, int widthTwips) {
    printFigure(
        surface, bounds(), widthTwips,
        [&picture](QPainter& painter, const QRectF& area) { paint(painter, area, picture); },
        QStringLiteral("odontogramma"));
}

void printFigure(PrintSurface& surface, const QRectF& extent, int widthTwips,
                 const std::function<void(QPainter&, const QRectF&)>& paint, const QString& what) {
    // The width is narrowed to the page, and the height follows the extent's proportions: an
    // extent of 200 by 150 printed 8000 twips wide is 6000 twips high.
    const int width = std::min(widthTwips, surface.pageWidthTwips());
    const int height = int(width * extent.height() / extent.width());
    surface.drawFigure(width, height, paint, what);
}

} // namespace odontogram
