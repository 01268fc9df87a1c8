// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PeriodontalDrawing.h"

#include "common/PrintSurface.h"
#include "ui/OdontogramLayout.h"
#include "ui/OdontogramPainter.h"

#include <QPainter>
#include <cmath>

namespace periodontal {

using perio::SiteRef;

namespace {

// Layout units (millimetres of the drawing).
constexpr double kLeft = 24;     // the rows' captions
// Sixteen columns of this width, one for each tooth of an arch, follow the caption margin, so the
// drawing is 24 + 160 = 184 units wide before the 2 units of right margin that bounds() adds.
constexpr double kCell = 10;     // a tooth's column
constexpr double kValues = 11;   // a side's depths, margins and marks
constexpr double kStrip = 18;    // a side's lines
constexpr double kToothRow = 16; // the teeth
constexpr double kGap = 8;       // between the arches
// One arch's band, outwards from its side: values, strip, teeth, strip, values, which is 2·11 +
// 2·18 + 16 = 74 units high.
constexpr double kBand = 2 * kValues + 2 * kStrip + kToothRow;
constexpr double kJunction = 5; // the cemento-enamel junction's distance from the tooth row
// Text heights passed to the text writer; depths of 10 mm or more and the extra tooth labels use
// fractions of kText.
constexpr double kText = 3.0;
constexpr double kCaption = 3.2;

const QColor kInk(0x20, 0x20, 0x20);
const QColor kJunctionLine(0x90, 0x90, 0x90);
const QColor kMargin(0x10, 0x40, 0xc0);
const QColor kPocket(0xc0, 0x10, 0x10);
const QColor kPocketFill(0xf4, 0xb8, 0xb8);
const QColor kMissing(0xd8, 0xd8, 0xd8);
const QColor kImplant(0xdc, 0xe6, 0xf0);
const QColor kWorsened(0x90, 0x20, 0xb0);

bool upper(int tooth) {
    return perio::isUpper(tooth);
}

// The tooth's column from the viewer's left: 18..11 21..28 above, 48..41 31..38 below.
int column(int tooth) {
    // The FDI name's two digits give the column: quadrants 1 and 4 run right to left towards the
    // midline (16 gives 8 − 6 = 2), and quadrants 2 and 3 run left to right from it (36 gives 7 +
    // 6 = 13).
    const QString& fdi = perio::teeth()[tooth];
    const int quadrant = fdi.at(0).digitValue();
    const int position = fdi.at(1).digitValue();
    return quadrant == 1 || quadrant == 4 ? 8 - position : 7 + position;
}

// The upper arch starts at the top, and the lower one after the upper band and the gap, at 74 + 8
// = 82.
double bandTop(int tooth) {
    return upper(tooth) ? 0 : kBand + kGap;
}

// Relies on every buccal site being numbered up to DistoBuccal and every lingual site above it.
bool buccalSite(int site) {
    return site <= perio::DistoBuccal;
}

// The strip of a side lies above the teeth (upper buccal, lower lingual) or below them.
bool stripAbove(int tooth, int site) {
    // Upper buccal and lower lingual strips lie above their teeth, while upper palatal and lower
    // buccal strips lie below them, so the two inner strips face each other across the gap.
    return upper(tooth) == buccalSite(site);
}

// Centre sites sit mid-column. Mesial sites sit 2 units from the edge nearer the midline, and
// distal sites 2 units from the other edge: for 11 (column 7, left 94) mesial is at 102 and distal
// at 96, and for 21 (left 104) mesial is at 106.
double siteX(int tooth, int site) {
    const double left = kLeft + column(tooth) * kCell;
    // Mesial sites lie towards the midline: on the right of the viewer's left half.
    const bool leftHalf = column(tooth) < 8;
    const bool mesial = site == perio::MesioBuccal || site == perio::MesioLingual;
    const bool distal = site == perio::DistoBuccal || site == perio::DistoLingual;
    if (!mesial && !distal)
        return left + kCell / 2;
    return left + ((mesial == leftHalf) ? kCell - 2 : 2);
}

// Only the rows' vertical extents are set, with x and width left at zero; across() supplies the
// horizontal span. deeper is the sign that turns millimetres of depth into y, pointing away from
// the tooth row.
struct SideRows {
    QRectF depths, margins, marks, strip;
    double junction = 0;
    int deeper = 0; // -1 up, +1 down
};

// Mirrors a side's rows about its strip. Above the teeth the depths are outermost at 0.3, then
// margins at 4.0 and marks at 8.0, next to the strip. Below the teeth the order reverses, so the
// depths end at 70.1 + 3.6 = 73.7, inside the 74-unit band.
SideRows rowsOf(int tooth, int site) {
    const double top = bandTop(tooth);
    SideRows rows;
    const auto values = [](double y) { return QRectF(0, y, 0, kValues); };
    if (stripAbove(tooth, site)) {
        const QRectF v = values(top);
        rows.depths = QRectF(0, v.top() + 0.3, 0, 3.6);
        rows.margins = QRectF(0, v.top() + 4.0, 0, 3.6);
        rows.marks = QRectF(0, v.top() + 8.0, 0, 2.6);
        rows.strip = QRectF(0, top + kValues, 0, kStrip);
        // The junction lies 5 units from the tooth row's edge of the strip, and depths grow away
        // from it, so at most 13 mm fit before the clamp in paintSide.
        rows.junction = rows.strip.bottom() - kJunction;
        rows.deeper = -1;
    } else {
        const double stripTop = top + kValues + kStrip + kToothRow;
        rows.strip = QRectF(0, stripTop, 0, kStrip);
        const double v = stripTop + kStrip;
        rows.marks = QRectF(0, v + 0.4, 0, 2.6);
        rows.margins = QRectF(0, v + 3.4, 0, 3.6);
        rows.depths = QRectF(0, v + 7.1, 0, 3.6);
        rows.junction = rows.strip.top() + kJunction;
        rows.deeper = 1;
    }
    return rows;
}

// Gives a row a width of 2·halfWidth centred on x; the result is used as a text box and as the
// worsened circle's bounds.
QRectF across(const QRectF& row, double x, double halfWidth) {
    return QRectF(x - halfWidth, row.top(), 2 * halfWidth, row.height());
}

// Each permanent tooth's outline from the works chart's drawing, in its own axes, fitted into
// a box 8 units wide and high around the origin, crown side outwards as the arch is drawn.
const QList<QPolygonF>& outlines() {
    // Built once, on the first call, in perio::teeth() order, so index t is the tooth index that
    // paintTooth uses. Each outline is mapped back out of the works chart's layout into its own
    // axes. After the centre moves to the origin, it is scaled so its longer side is 8 (a 12 × 20
    // box becomes 4.8 × 8), and upper teeth are flipped so their crowns face the gap.
    static const QList<QPolygonF> all = [] {
        QList<QPolygonF> shapes;
        for (int t = 0; t < perio::kPermanentTeeth; ++t) {
            const int i = odontogram::indexOf(perio::teeth()[t]);
            const odontogram::Place& place = odontogram::places()[i];
            const QPolygonF own =
                place.toLayout.inverted().map(odontogram::outline(i)).toFillPolygon();
            const QRectF box = own.boundingRect();
            const double scale = 8.0 / std::max(box.width(), box.height());
            QTransform fit;
            fit.scale(scale, upper(t) ? -scale : scale);
            fit.translate(-box.center().x(), -box.center().y());
            shapes << fit.map(own);
        }
        return shapes;
    }();
    return all;
}

QString millimetres(int value) {
    return QStringLiteral("%1 mm").arg(value);
}

// Rows depend only on arch and side, so teeth 11 and 41 stand in for their arches. Each of the
// four strips gets its side's name and depth and margin captions, right-aligned in the margin left
// of the first column; the marks row has no caption.
void paintCaptions(odontogram::TextWriter& writer) {
    for (const bool isUpper : {true, false}) {
        const int tooth = perio::indexOf(isUpper ? QStringLiteral("11") : QStringLiteral("41"));
        for (const int site : {perio::Buccal, perio::Lingual}) {
            const SideRows rows = rowsOf(tooth, site);
            const QString side = buccalSite(site) ? QStringLiteral("Vestibolare")
                                 : isUpper        ? QStringLiteral("Palatale")
                                                  : QStringLiteral("Linguale");
            writer.write(QRectF(0, rows.strip.top(), kLeft - 1, rows.strip.height()), side,
                         kCaption, Qt::AlignRight | Qt::AlignVCenter, true);
            writer.write(QRectF(0, rows.depths.top(), kLeft - 1, rows.depths.height()),
                         QStringLiteral("Profondità"), kText * 0.85,
                         Qt::AlignRight | Qt::AlignVCenter);
            writer.write(QRectF(0, rows.margins.top(), kLeft - 1, rows.margins.height()),
                         QStringLiteral("Margine"), kText * 0.85,
                         Qt::AlignRight | Qt::AlignVCenter);
        }
    }
}

// The fill shows the state: grey for a missing tooth, which wins over an implant, pale blue for an
// implant, white otherwise. The tooth number goes on the row's edge nearest the gap, and the extra
// labels go on the opposite edge.
void paintTooth(QPainter& painter, odontogram::TextWriter& writer, const perio::Exam& exam,
                int tooth) {
    const perio::ToothValues& values = exam.teeth[tooth];
    const double left = kLeft + column(tooth) * kCell;
    // The tooth row's top, below the outer values and strip: 29 units into the band.
    const double top = bandTop(tooth) + kValues + kStrip;
    const QPointF centre(left + kCell / 2, top + kToothRow / 2);
    painter.setPen(QPen(kInk, 0.3));
    painter.setBrush(values.missing ? kMissing : values.implant ? kImplant : QColor(Qt::white));
    painter.drawPolygon(QTransform::fromTranslate(centre.x(), centre.y()).map(outlines()[tooth]));
    if (values.missing) {
        painter.setPen(QPen(kInk, 0.4));
        painter.drawLine(centre + QPointF(-3.5, -3.5), centre + QPointF(3.5, 3.5));
        painter.drawLine(centre + QPointF(-3.5, 3.5), centre + QPointF(3.5, -3.5));
    }
    const QRectF numberBox(left, upper(tooth) ? top + kToothRow - 4 : top, kCell, 4);
    writer.write(numberBox, perio::teeth()[tooth], kText, Qt::AlignCenter, true);
    QStringList extra;
    if (values.implant)
        extra << QStringLiteral("I");
    if (values.mobility)
        extra << QStringLiteral("M%1").arg(*values.mobility);
    QString furcations;
    // Furcation grades are concatenated without separators, so grades 2 and 1 with mobility 1 read
    // "M1 F21".
    for (const std::optional<int>& f : values.furcation)
        if (f)
            furcations += QString::number(*f);
    if (!furcations.isEmpty())
        extra << u'F' + furcations;
    if (!extra.isEmpty()) {
        const QRectF extraBox(left, upper(tooth) ? top : top + kToothRow - 3.4, kCell, 3.4);
        writer.write(extraBox, extra.join(u' '), kText * 0.7, Qt::AlignCenter);
    }
}

// One side of a tooth: the junction, the margin and pocket lines, and the values.
void paintSide(QPainter& painter, odontogram::TextWriter& writer, const perio::Exam& exam,
               int tooth, bool buccal) {
    // The dashed junction is drawn for missing teeth as well; everything after the early return is
    // skipped for them.
    const perio::ToothValues& values = exam.teeth[tooth];
    const std::array<int, 3> sites =
        buccal ? std::array<int, 3>{perio::MesioBuccal, perio::Buccal, perio::DistoBuccal}
               : std::array<int, 3>{perio::MesioLingual, perio::Lingual, perio::DistoLingual};
    const SideRows rows = rowsOf(tooth, sites[1]);
    const double left = kLeft + column(tooth) * kCell;
    painter.setPen(QPen(kJunctionLine, 0.25, Qt::DashLine));
    painter.drawLine(QPointF(left + 0.5, rows.junction),
                     QPointF(left + kCell - 0.5, rows.junction));
    if (values.missing)
        return;
    // y for a distance from the junction, kept inside the strip. On an upper buccal strip (11 to
    // 29, junction 24), margin 2 and depth 4 give 22 and 18, and a depth of 15 would clamp to 11.
    const auto depthY = [&](double mm) {
        return std::clamp(rows.junction + rows.deeper * mm, rows.strip.top(), rows.strip.bottom());
    };
    QPolygonF margin, pocket;
    // Left to right, whichever site lies there.
    std::array<int, 3> ordered = sites;
    std::sort(ordered.begin(), ordered.end(),
              [&](int a, int b) { return siteX(tooth, a) < siteX(tooth, b); });
    for (const int site : ordered) {
        const perio::SiteValues& s = values.sites[site];
        const double x = siteX(tooth, site);
        // An absent margin counts as 0 for the lines but is not written.
        const double marginMm = s.margin.value_or(0);
        // Only probed sites add points, and they add one to each polyline, so margin and pocket
        // always have equal sizes. A site with only a margin gets its value written but no point.
        if (s.depth) {
            margin << QPointF(x, depthY(marginMm));
            pocket << QPointF(x, depthY(marginMm + *s.depth));
            painter.setPen(Qt::NoPen);
            painter.setBrush(kPocketFill);
            const double y1 = depthY(marginMm), y2 = depthY(marginMm + *s.depth);
            painter.drawRect(QRectF(x - 0.8, std::min(y1, y2), 1.6, std::abs(y2 - y1)));
            // Two digits in a narrower hand, so they keep clear of the next site's.
            writer.write(across(rows.depths, x, 1.6), QString::number(*s.depth),
                         *s.depth >= 10 ? kText * 0.75 : kText, Qt::AlignCenter, *s.depth >= 4,
                         depthColour(*s.depth));
        }
        // Two characters, a negative sign included, get the narrower hand.
        if (s.margin)
            writer.write(across(rows.margins, x, 1.6), QString::number(*s.margin),
                         (*s.margin >= 10 || *s.margin < 0) ? kText * 0.75 : kText, Qt::AlignCenter,
                         false, kMargin);
        // Bleeding, plaque and suppuration always take the left, middle and right place of the
        // marks row, so a lone dot is still read by its place as well as its colour.
        const double dot = 0.65;
        const double markY = rows.marks.center().y();
        painter.setPen(Qt::NoPen);
        if (s.bleeding) {
            painter.setBrush(kBleeding);
            painter.drawEllipse(QPointF(x - 1.0, markY), dot, dot);
        }
        if (s.plaque) {
            painter.setBrush(kPlaque);
            painter.drawEllipse(QPointF(x, markY), dot, dot);
        }
        if (s.suppuration) {
            painter.setBrush(kSuppuration);
            painter.drawEllipse(QPointF(x + 1.0, markY), dot, dot);
        }
    }
    painter.setBrush(Qt::NoBrush);
    // Two or more probed sites give polylines. A single probed site has nothing to join, so it
    // gets short level ticks 1.6 units wide instead.
    if (margin.size() > 1) {
        painter.setPen(QPen(kMargin, 0.45));
        painter.drawPolyline(margin);
        painter.setPen(QPen(kPocket, 0.45));
        painter.drawPolyline(pocket);
    } else if (margin.size() == 1) {
        painter.setPen(QPen(kMargin, 0.45));
        painter.drawLine(margin[0] - QPointF(0.8, 0), margin[0] + QPointF(0.8, 0));
        painter.setPen(QPen(kPocket, 0.45));
        painter.drawLine(pocket[0] - QPointF(0.8, 0), pocket[0] + QPointF(0.8, 0));
    }
}

} // namespace

// Depths of 6 or more in red, 4 and 5 in orange, anything less in the ordinary ink.
QColor depthColour(int depth) {
    if (depth >= 6)
        return QColor(0xd0, 0x00, 0x00);
    if (depth >= 4)
        return QColor(0xd0, 0x70, 0x00);
    return kInk;
}

QRectF bounds() {
    // 24 + 16·10 + 2 = 186 wide and 2·74 + 8 = 156 high.
    return QRectF(0, 0, kLeft + 16 * kCell + 2, 2 * kBand + kGap);
}

QTransform toArea(const QRectF& area) {
    return odontogram::fit(bounds(), area);
}

// A column 3 units wide around the site, spanning its depths row and its strip, with the margins
// and marks lying between them. For an upper buccal site it runs from 0.3 to 29. Neighbouring
// sites are at least 3 units apart, so boxes at most touch.
QRectF siteBox(const SiteRef& site) {
    const SideRows rows = rowsOf(site.tooth, site.site);
    const double x = siteX(site.tooth, site.site);
    const double top = std::min(rows.depths.top(), rows.strip.top());
    const double bottom = std::max(rows.depths.bottom(), rows.strip.bottom());
    return QRectF(x - 1.5, top, 3, bottom - top);
}

std::optional<SiteRef> siteAt(const QRectF& area, const QPointF& point) {
    // The same mapping that paint() uses, inverted, takes the point back into layout units.
    const QPointF p = toArea(area).inverted().map(point);
    // Sites are tried in probing order, so where two boxes share an edge the earlier site in the
    // path wins; a point in a gap gives nullopt.
    for (const SiteRef& site : perio::probingPath())
        if (siteBox(site).contains(p))
            return site;
    return std::nullopt;
}

QString siteText(const perio::Exam& exam, const SiteRef& site) {
    const perio::ToothValues& tooth = exam.teeth[site.tooth];
    const QString name =
        QStringLiteral("Dente %1, %2")
            .arg(perio::teeth()[site.tooth], perio::siteName(site.tooth, site.site));
    // A missing tooth is described by its absence alone, whatever values its sites hold.
    if (tooth.missing)
        return name + QStringLiteral(": dente assente");
    const perio::SiteValues& s = tooth.sites[site.site];
    QStringList parts;
    if (s.depth)
        parts << QStringLiteral("profondità ") + millimetres(*s.depth);
    else
        parts << QStringLiteral("non sondato");
    if (s.margin)
        parts << QStringLiteral("margine ") + millimetres(*s.margin);
    // The attachment is included only when s.attachment() yields a value.
    if (const std::optional<int> attachment = s.attachment())
        parts << QStringLiteral("attacco ") + millimetres(*attachment);
    if (s.bleeding)
        parts << QStringLiteral("sanguinamento");
    if (s.plaque)
        parts << QStringLiteral("placca");
    if (s.suppuration)
        parts << QStringLiteral("suppurazione");
    return name + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

void paint(QPainter& painter, const QRectF& area, const Picture& picture) {
    const QTransform layout = toArea(area);
    // save() and restore() bracket the changes, so the caller's painter comes back with its own
    // transform, pen and brush.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The writer is built before setTransform, so it receives the full mapping from layout units
    // to the painter's device: the layout composed with whatever transform the painter already
    // had.
    odontogram::TextWriter writer(painter, layout * painter.transform());
    painter.setTransform(layout, true);
    paintCaptions(writer);
    // Each tooth is painted before its two sides, so the sides' lines and fills lie over the
    // outline.
    for (int tooth = 0; tooth < perio::kPermanentTeeth; ++tooth) {
        paintTooth(painter, writer, picture.exam, tooth);
        paintSide(painter, writer, picture.exam, tooth, true);
        paintSide(painter, writer, picture.exam, tooth, false);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kWorsened, 0.4));
    // Worsened sites are circled around their depth values after all the teeth, so no tooth's
    // painting covers the circles, and the cursor's frame comes last.
    for (const SiteRef& site : picture.worsened) {
        const SideRows rows = rowsOf(site.tooth, site.site);
        painter.drawEllipse(across(rows.depths, siteX(site.tooth, site.site), 1.7));
    }
    if (picture.cursor) {
        painter.setPen(QPen(Qt::black, 0.35, Qt::DotLine));
        painter.drawRect(siteBox(*picture.cursor));
    }
    painter.restore();
}

void print(PrintSurface& surface, const Picture& picture, int widthTwips) {
    // printFigure receives the drawing's extent and a callback that paints the picture into
    // whatever area it is given.
    odontogram::printFigure(
        surface, bounds(), widthTwips,
        [&picture](QPainter& painter, const QRectF& area) { paint(painter, area, picture); },
        QStringLiteral("cartella parodontale"));
}

} // namespace periodontal
