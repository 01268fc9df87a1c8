// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

class QPagedPaintDevice;
class QTextDocument;

// Every printed document goes through a print surface: fonts, lines of items, tab columns,
// window images and pictures, with output that passes the bottom of a page going on at the top of
// a new one. Positions are in twips (1440 to the inch) from the top-left of the printable area.
//
// The surface also keeps a transcript of what it printed, one line per operation:
//   font <name> <points>[ italic][ bold] <#rrggbb>
//   text p<page> x<twips> y<twips> <text>
//   image p<page> x<twips> y<twips> w<twips> h<twips> <what>
//   drawing p<page> x<twips> y<twips> w<twips> h<twips> <what>   (a figure of lines and text)
//   page <number>      (a new page begins)
//   end
// The printer or the PDF file could not be opened: nothing was printed.
class PrintFailed : public std::runtime_error {
public:
    PrintFailed()
        : std::runtime_error("the print device could not be opened") {}
};

class PrintSurface {
public:
    struct Item {
        QString text;
        int tabColumn = 0; // > 0: move to this column instead of printing text
    };
    static Item tab(int column) { return Item{QString(), column}; }

    // Drawing on a device that cannot be opened throws PrintFailed.
    explicit PrintSurface(QPagedPaintDevice& device);
    ~PrintSurface();
    PrintSurface(const PrintSurface&) = delete;
    PrintSurface& operator=(const PrintSurface&) = delete;

    // A font by the name a layout gives it, printed in the family standing in for it
    // (fontsubstitutes), as the screens show it.
    void setFont(const QString& name, double points, bool italic = false,
                 const QColor& color = Qt::black, bool bold = false);
    // Prints the items at the current position, then goes to the start of the next line; with
    // `continued` the position stays after the last item, on the same line.
    void printLine(const QList<Item>& items, bool continued = false);
    void printLine(const QString& text, bool continued = false) {
        printLine({Item{text}}, continued);
    }
    void blankLine() { printLine(QList<Item>{}); }
    // Text the user typed: from the current position, a line too long for the page goes on at
    // the next line and the same left position, broken between words (a word longer than a
    // whole line is broken where it must). Line breaks in the text start new lines. The position
    // then goes to the start of the next line.
    void printWrapped(const QString& text);
    // The image of a window at screen size (15 twips a pixel), at the top-left of the page.
    void printWindow(const QImage& image, const QString& what);
    // The image of a control with its top-left corner at the given position.
    void drawPicture(const QImage& image, int xTwips, int yTwips, const QString& what);
    // Goes on at the top of a new page (a document that pages itself, such as a long grid).
    void breakPage();
    // A picture drawn by `paint` in screen pixels (15 twips each) over `size`, its top-left corner
    // at the given position and scaled by `scale`; drawn as lines and text, so it stays sharp
    // on paper. In the transcript it reads as an image.
    void drawScaled(const QSize& size, int xTwips, int yTwips, double scale,
                    const std::function<void(QPainter&)>& paint, const QString& what);
    // A figure `widthTwips` by `heightTwips` (made smaller to fit the page, its proportions kept),
    // centred across the page on a line of its own: on a new page when this one has no room for
    // it; the position then goes below it. `paint` draws it into the given rectangle of the
    // painter's coordinates as lines, fills and text, never as a picture, so it prints sharp.
    void drawFigure(int widthTwips, int heightTwips,
                    const std::function<void(QPainter&, const QRectF&)>& paint,
                    const QString& what);
    // Lines of text in a box placed on the paper itself, in millimetres from the sheet's top-left
    // corner rather than from the printable area (a label of a label sheet), a small inset kept
    // inside it: a line too wide is cut at the box's edge, lines below it are left out. The
    // transcript gives the positions in twips from the paper's corner.
    void printInBox(const QRectF& millimetres, const QStringList& lines);
    // Formatted text laid out across the page width, running onto new pages; it starts on a new
    // page when something is already printed. Each paragraph goes into the transcript as text.
    void printDocument(const QTextDocument& document);
    // Closes the document; with nothing printed it has no effect.
    void endDocument();

    const QStringList& transcript() const { return m_transcript; }
    bool printedAnything() const { return m_started; }
    int pageCount() const { return m_page; }
    int pageHeightTwips() const;
    int pageWidthTwips() const;
    int lineHeightTwips() const;
    // How wide the text prints in the current font.
    int textWidthTwips(const QString& text) const;
    // A tab column: the average character width of the current font.
    int columnWidthTwips() const;

private:
    void begin();
    void newPage();
    void ensureRoom(int heightTwips);
    void drawText(const QString& text);
    double unitsPerTwip() const;

    QPagedPaintDevice& m_device;
    std::unique_ptr<QPainter> m_painter;
    QFont m_font;
    QColor m_color = Qt::black;
    bool m_started = false;
    bool m_ended = false;
    int m_page = 0;
    int m_x = 0; // twips
    int m_y = 0; // twips, top of the current line
    QStringList m_transcript;
};
