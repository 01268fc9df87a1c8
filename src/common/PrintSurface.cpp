// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/PrintSurface.h"

#include "common/FontSubstitutes.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

// The surface starts in the substitute for Arial at 10 points. The painter does not exist until
// the first drawing call, which runs begin().
PrintSurface::PrintSurface(QPagedPaintDevice& device)
    : m_device(device)
    , m_font(fontsubstitutes::printFont(QStringLiteral("Arial"), 10)) {}

PrintSurface::~PrintSurface() {
    // Closes the painter if drawing started and was not already ended. A surface that never drew
    // does nothing here.
    endDocument();
}

double PrintSurface::unitsPerTwip() const {
    return m_device.logicalDpiY() / 1440.0;
}

int PrintSurface::pageHeightTwips() const {
    // For example, 6600 device rows at 600 dpi make 15840 twips.
    return int(m_device.height() / unitsPerTwip());
}

int PrintSurface::pageWidthTwips() const {
    return int(m_device.width() / unitsPerTwip());
}

int PrintSurface::lineHeightTwips() const {
    // The font's line height is measured on the device and rounded to the nearest twip.
    return int(QFontMetricsF(m_font, &m_device).height() / unitsPerTwip() + 0.5);
}

int PrintSurface::textWidthTwips(const QString& text) const {
    return int(QFontMetricsF(m_font, &m_device).horizontalAdvance(text) / unitsPerTwip() + 0.5);
}

int PrintSurface::columnWidthTwips() const {
    // The tab column width is the font's average character width, never less than 1 twip.
    return std::max(1, int(QFontMetricsF(m_font, &m_device).averageCharWidth() / unitsPerTwip()));
}

void PrintSurface::setFont(const QString& name, double points, bool italic, const QColor& color,
                           bool bold) {
    // The font is kept even before begin(), which applies it to the painter once it exists. The
    // transcript line reads like "font arial 10 bold #000000".
    m_font = fontsubstitutes::printFont(name, points, bold, italic);
    m_color = color;
    if (m_painter) {
        m_painter->setFont(m_font);
        m_painter->setPen(m_color);
    }
    m_transcript << QStringLiteral("font %1 %2%3%4 %5")
                        .arg(name.toLower())
                        .arg(points)
                        .arg(italic ? QStringLiteral(" italic") : QString())
                        .arg(bold ? QStringLiteral(" bold") : QString())
                        .arg(color.name());
}

void PrintSurface::begin() {
    // Runs only once: after endDocument() m_started stays true, so the painter is not begun again.
    if (m_started)
        return;
    m_painter = std::make_unique<QPainter>();
    // A device the painter cannot open ends printing with PrintFailed.
    if (!m_painter->begin(&m_device))
        throw PrintFailed();
    m_painter->setFont(m_font);
    m_painter->setPen(m_color);
    m_started = true;
    m_page = 1;
}

void PrintSurface::newPage() {
    // Only y is reset. Callers that need the cursor at the left margin set m_x themselves, as
    // breakPage does.
    m_device.newPage();
    ++m_page;
    m_y = 0;
    m_transcript << QStringLiteral("page %1").arg(m_page);
}

void PrintSurface::breakPage() {
    begin();
    newPage();
    m_x = 0;
}

// This draws at fixed paper coordinates and leaves the flow cursor (m_x, m_y) untouched.
void PrintSurface::printInBox(const QRectF& millimetres, const QStringList& lines) {
    begin();
    constexpr double kTwipsPerMm = 1440 / 25.4;
    constexpr double kInsetMm = 3;
    const double k = unitsPerTwip();
    // The painter's origin is the printable area's corner: the paper's is that far above-left.
    const QPointF printable =
        m_device.pageLayout().paintRectPixels(m_device.logicalDpiX()).topLeft();
    // The box is shrunk by 3 mm on every side, then converted from millimetres to twips to device
    // units, and shifted by the printable area's offset.
    const QRectF box = millimetres.adjusted(kInsetMm, kInsetMm, -kInsetMm, -kInsetMm);
    const QRectF onDevice(box.x() * kTwipsPerMm * k - printable.x(),
                          box.y() * kTwipsPerMm * k - printable.y(), box.width() * kTwipsPerMm * k,
                          box.height() * kTwipsPerMm * k);
    const QFontMetricsF metrics(m_font, &m_device);
    m_painter->save();
    m_painter->setClipRect(onDevice);
    double y = 0;
    for (const QString& line : lines) {
        // Only whole lines are drawn. The first line whose bottom would pass the box's height
        // stops the loop, and the clip keeps long lines inside the box.
        if (y + metrics.height() > onDevice.height())
            break;
        m_painter->drawText(QPointF(onDevice.x(), onDevice.y() + y + metrics.ascent()), line);
        // The transcript gives positions in twips from the paper's corner, not from the printable
        // area.
        m_transcript << QStringLiteral("text p%1 x%2 y%3 %4")
                            .arg(m_page)
                            .arg(qRound(box.x() * kTwipsPerMm))
                            .arg(qRound(box.y() * kTwipsPerMm + y / k))
                            .arg(line);
        y += metrics.height();
    }
    m_painter->restore();
}

void PrintSurface::ensureRoom(int heightTwips) {
    begin();
    // At the top of a page (m_y == 0) no new page is started, even for content taller than the
    // page, so a new page is never followed by another empty one.
    if (m_y > 0 && m_y + heightTwips > pageHeightTwips())
        newPage();
}

void PrintSurface::drawText(const QString& text) {
    // An empty string neither draws nor breaks the page.
    if (text.isEmpty())
        return;
    ensureRoom(lineHeightTwips());
    const double k = unitsPerTwip();
    const QFontMetricsF metrics(m_font, &m_device);
    // The baseline is set one ascent below the cursor, so m_y marks the top of the text line.
    m_painter->drawText(QPointF(m_x * k, m_y * k + metrics.ascent()), text);
    m_transcript << QStringLiteral("text p%1 x%2 y%3 %4").arg(m_page).arg(m_x).arg(m_y).arg(text);
    // x advances by the text width; nothing here wraps at the right edge.
    m_x += int(metrics.horizontalAdvance(text) / k + 0.5);
}

void PrintSurface::printLine(const QList<Item>& items, bool continued) {
    begin();
    const int lineHeight = lineHeightTwips();
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const Item& item : items) {
        if (item.tabColumn > 0) {
            // Tab columns count from 1: column 11 with a 120-twip column width goes to x 1200. If
            // the cursor is already past it, the move goes down one line.
            const int target = (item.tabColumn - 1) * columnWidthTwips();
            if (m_x > target)
                m_y += lineHeight;
            m_x = target;
            continue;
        }
        // An embedded line break of any kind starts a new line at x 0.
        const QStringList parts = item.text.split(lineBreak);
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0) {
                m_x = 0;
                m_y += lineHeight;
            }
            drawText(parts[i]);
        }
    }
    // A continued line keeps the cursor after its last text, so the next printLine goes on from
    // there.
    if (!continued) {
        m_x = 0;
        m_y += lineHeight;
    }
}

void PrintSurface::printWrapped(const QString& text) {
    begin();
    // Lines after the first are indented to the same x as the first line.
    const int left = m_x;
    const int lineHeight = lineHeightTwips();
    const double k = unitsPerTwip();
    const QFontMetricsF metrics(m_font, &m_device);
    // The room is measured in device units from the starting x to the page's right edge, at least
    // 1 twip.
    const double room = std::max(1, pageWidthTwips() - left) * k;
    auto fits = [&](const QString& s) { return metrics.horizontalAdvance(s) <= room; };
    auto putLine = [&](const QString& line) {
        m_x = left;
        drawText(line);
        m_x = 0;
        m_y += lineHeight;
    };
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString& paragraph : text.split(lineBreak)) {
        QString line;
        // Words keep the blanks before them, so a broken line loses only the blank it broke at.
        static const QRegularExpression word(QStringLiteral("\\s*\\S+"));
        auto it = word.globalMatch(paragraph);
        // A paragraph with no words still takes one line. drawText skips the empty text, but
        // putLine moves y down.
        if (!it.hasNext()) {
            putLine(QString());
            continue;
        }
        while (it.hasNext()) {
            QString piece = it.next().captured();
            if (fits(line + piece)) {
                line += piece;
                continue;
            }
            if (!line.isEmpty()) {
                putLine(line);
                // The piece that goes to the next line loses its leading blanks.
                piece = piece.trimmed();
            }
            // A word wider than a whole line is cut where the line ends.
            while (!fits(piece)) {
                // The cut shrinks one character at a time from one short of the whole piece until
                // the prefix fits. The remainder is tried again.
                int n = int(piece.size()) - 1;
                while (n > 1 && !fits(piece.left(n)))
                    --n;
                putLine(piece.left(n));
                piece = piece.mid(n);
            }
            line = piece;
        }
        putLine(line);
    }
    m_x = 0;
}

void PrintSurface::printWindow(const QImage& image, const QString& what) {
    begin();
    // The picture starts a new page unless the cursor is already at the top-left of a page.
    if (m_y > 0 || m_x > 0)
        newPage();
    drawPicture(image, 0, 0, what);
}

void PrintSurface::drawPicture(const QImage& image, int xTwips, int yTwips, const QString& what) {
    begin();
    const double k = unitsPerTwip();
    // A zero or negative device pixel ratio is treated as 1.
    const double dpr = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    // Screen pixels are 15 twips; a picture wider or taller than the page is scaled to fit.
    double w = image.width() / dpr * 15.0;
    double h = image.height() / dpr * 15.0;
    const double maxW = m_device.width() / k - xTwips;
    const double maxH = m_device.height() / k - yTwips;
    // The picture is only ever shrunk, never enlarged. An 800×600 image is 12000×9000 twips; on a
    // page 11520 twips wide, fit is 0.96.
    const double fit = std::min({1.0, maxW > 0 ? maxW / w : 1.0, maxH > 0 ? maxH / h : 1.0});
    w *= fit;
    h *= fit;
    m_painter->drawImage(QRectF(xTwips * k, yTwips * k, w * k, h * k), image);
    m_transcript << QStringLiteral("image p%1 x%2 y%3 w%4 h%5 %6")
                        .arg(m_page)
                        .arg(xTwips)
                        .arg(yTwips)
                        .arg(int(w))
                        .arg(int(h))
                        .arg(what);
    // y moves below the picture; x is left as it was.
    m_y = std::max(m_y, yTwips + int(h));
}

void PrintSurface::drawScaled(const QSize& size, int xTwips, int yTwips, double scale,
                              const std::function<void(QPainter&)>& paint, const QString& what) {
    begin();
    const double k = unitsPerTwip();
    const double w = size.width() * 15.0 * scale;
    const double h = size.height() * 15.0 * scale;
    m_painter->save();
    m_painter->translate(xTwips * k, yTwips * k);
    // Inside the callback one unit is one screen pixel at the given scale. The picture is not
    // fitted to the page.
    m_painter->scale(15.0 * scale * k, 15.0 * scale * k);
    paint(*m_painter);
    m_painter->restore();
    // The surface's font and pen are set again so that later text does not depend on what the
    // callback left on the painter.
    m_painter->setFont(m_font);
    m_painter->setPen(m_color);
    m_transcript << QStringLiteral("image p%1 x%2 y%3 w%4 h%5 %6")
                        .arg(m_page)
                        .arg(xTwips)
                        .arg(yTwips)
                        .arg(int(w))
                        .arg(int(h))
                        .arg(what);
    m_y = std::max(m_y, yTwips + int(h));
}

void PrintSurface::drawFigure(int widthTwips, int heightTwips,
                              const std::function<void(QPainter&, const QRectF&)>& paint,
                              const QString& what) {
    begin();
    // A figure with no area draws nothing, though begin() has already run.
    if (widthTwips <= 0 || heightTwips <= 0)
        return;
    // The figure is scaled to fit the page, keeping its proportions: 20000×5000 on a page 11520
    // twips wide gives fit 0.576, so 11520×2880.
    const double fit = std::min(
        {1.0, double(pageWidthTwips()) / widthTwips, double(pageHeightTwips()) / heightTwips});
    const int w = int(widthTwips * fit);
    const int h = int(heightTwips * fit);
    // A figure never shares a line with text: a partly filled line is ended first.
    if (m_x > 0) {
        m_x = 0;
        m_y += lineHeightTwips();
    }
    ensureRoom(h);
    // The figure is centred across the page width.
    const int x = (pageWidthTwips() - w) / 2;
    const double k = unitsPerTwip();
    m_painter->save();
    paint(*m_painter, QRectF(x * k, m_y * k, w * k, h * k));
    m_painter->restore();
    m_painter->setFont(m_font);
    m_painter->setPen(m_color);
    m_transcript << QStringLiteral("drawing p%1 x%2 y%3 w%4 h%5 %6")
                        .arg(m_page)
                        .arg(x)
                        .arg(m_y)
                        .arg(w)
                        .arg(h)
                        .arg(what);
    m_y += h;
}

void PrintSurface::printDocument(const QTextDocument& source) {
    begin();
    if (m_y > 0 || m_x > 0)
        newPage();
    const double k = unitsPerTwip();
    const QSizeF page(m_device.width(), m_device.height());
    // The layout works on a copy, so the page size and font set below do not change the caller's
    // document.
    std::unique_ptr<QTextDocument> document(source.clone());
    // A screen's font is sized in pixels at 96 to the inch: on paper the same size in points.
    if (QFont font = document->defaultFont(); font.pixelSize() > 0) {
        // A 16-pixel screen font becomes 12 points.
        font.setPointSizeF(font.pixelSize() * 72.0 / 96.0);
        document->setDefaultFont(font);
    }
    document->documentLayout()->setPaintDevice(&m_device);
    document->setPageSize(page); // lays the text out in pages, lines never cut by a page break
    const int pages = document->pageCount();

    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text().trimmed();
        if (text.isEmpty())
            continue;
        // Document coordinates, table cells included.
        const QRectF box = document->documentLayout()->blockBoundingRect(block);
        // Each non-empty block is written to the transcript with its page, found from its top
        // divided by the page height. Its y is given relative to that page.
        const int pageIndex = int(box.top() / page.height());
        m_transcript << QStringLiteral("text p%1 x%2 y%3 %4")
                            .arg(m_page + pageIndex)
                            .arg(int(box.left() / k))
                            .arg(int((box.top() - pageIndex * page.height()) / k))
                            .arg(text);
    }
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            newPage();
        m_painter->save();
        // Each page is drawn by shifting the document up by whole page heights and painting only
        // that page's rectangle.
        m_painter->translate(0, -i * page.height());
        document->drawContents(m_painter.get(), QRectF(QPointF(0, i * page.height()), page));
        m_painter->restore();
    }
    m_x = 0;
    // The cursor is left at the bottom of the last page, so the next flowing content (ensureRoom,
    // printWindow) starts on a new page.
    m_y = pageHeightTwips();
}

void PrintSurface::endDocument() {
    // Does nothing if drawing never began or the document is already ended, so the destructor can
    // call it after an explicit call.
    if (!m_started || m_ended)
        return;
    m_painter->end();
    m_ended = true;
    m_transcript << QStringLiteral("end");
}
