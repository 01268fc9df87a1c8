// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/ConsentDocument.h"

#include "common/PrintSurface.h"

#include <QBuffer>
#include <QPageSize>
#include <QPdfWriter>

namespace consentdocument {

namespace {

// Two signature places side by side, each a box with its caption under a line.
constexpr int kPlacesWidth = 9600;
// The size handed to drawFigure for the pair of places, in whatever units PrintSurface gives it.
constexpr int kPlacesHeight = 1900;

// The lower 22% of the box holds the caption; the drawing is scaled to fit 92% of the area above
// it, keeping its proportions, centred horizontally and resting on the line. A box 1000 high gives
// a caption band of 220 and an area of 780.
void drawPlace(QPainter& painter, const QRectF& box, const QString& caption,
               const QImage& drawing) {
    const double captionHeight = box.height() * 0.22;
    const QRectF area(box.left(), box.top(), box.width(), box.height() - captionHeight);
    // A null image leaves the place as just the line and its caption, ready for a pen.
    if (!drawing.isNull()) {
        const QSizeF size = QSizeF(drawing.size()).scaled(area.size() * 0.92, Qt::KeepAspectRatio);
        const QRectF target(area.center().x() - size.width() / 2, area.bottom() - size.height(),
                            size.width(), size.height());
        painter.drawImage(target, drawing);
    }
    painter.drawLine(QPointF(area.left(), area.bottom()), QPointF(area.right(), area.bottom()));
    painter.drawText(QRectF(box.left(), area.bottom(), box.width(), captionHeight),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, caption);
}

} // namespace

// Text up to the first newline is the title, trimmed and printed larger; text with no newline is
// all title with an empty body.
void draw(PrintSurface& surface, const Page& page) {
    const qsizetype titleEnd = page.text.indexOf(u'\n');
    const QString title = page.text.left(titleEnd < 0 ? page.text.size() : titleEnd).trimmed();
    const QString body = titleEnd < 0 ? QString() : page.text.mid(titleEnd + 1);
    surface.setFont(QStringLiteral("Arial"), 13, false, Qt::black, true);
    surface.printWrapped(title);
    surface.setFont(QStringLiteral("Arial"), 10.5);
    surface.printWrapped(body);
    surface.blankLine();
    surface.blankLine();
    surface.drawFigure(
        kPlacesWidth, kPlacesHeight,
        [&](QPainter& painter, const QRectF& r) {
            // The gap takes 12% of the width and each place 44%; the patient's place is on the
            // left, the doctor's on the right, always empty.
            const double gap = r.width() * 0.12;
            const double w = (r.width() - gap) / 2;
            drawPlace(painter, QRectF(r.left(), r.top(), w, r.height()), page.signerCaption,
                      page.signature);
            drawPlace(painter, QRectF(r.left() + w + gap, r.top(), w, r.height()),
                      QStringLiteral("Firma del medico"), QImage());
        },
        QStringLiteral("firme: %1, Firma del medico").arg(page.signerCaption));
    // The footer is printed only when there is one, in a smaller font after a blank line.
    if (!page.footer.isEmpty()) {
        surface.blankLine();
        surface.setFont(QStringLiteral("Arial"), 8, true);
        surface.printWrapped(page.footer);
    }
}

// The PDF is written to an in-memory buffer; the inner block destroys the surface and then the
// writer before the buffer is closed, so all of the output has reached `bytes` when they are
// returned.
QByteArray pdf(const Page& page) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter);
        writer.setResolution(300);
        // The footer also becomes the PDF's document title.
        writer.setTitle(page.footer);
        PrintSurface surface(writer);
        draw(surface, page);
        surface.endDocument();
    }
    buffer.close();
    return bytes;
}

} // namespace consentdocument
