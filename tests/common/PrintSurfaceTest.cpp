// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/PrintSurface.h"

#include "support/Printers.h"
#include <QFile>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Members are built in declaration order, so dir exists before pdf takes a path in it and pdf is
// set before writer opens it. Each test gets an A4 writer at 600 dpi in a fresh temporary folder.
class PrintSurfaceTest : public ::testing::Test {
protected:
    PrintSurfaceTest()
        : pdf(dir.filePath("out.pdf"))
        , writer(pdf) {
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(600);
    }
    QStringList texts(const PrintSurface& s) const {
        // Keeps only transcript lines for text, page breaks, images and the end marker, dropping
        // font and other setup lines.
        return s.transcript().filter(QRegularExpression("^(text|page|image|end)"));
    }
    QTemporaryDir dir;
    QString pdf;
    QPdfWriter writer;
};

// Text lines in the transcript read "text pN xX yY words". parts[2].mid(1) takes X, and section
// from field 4 keeps the printed words with their inner spaces.
TEST_F(PrintSurfaceTest, TypedTextWrapsBetweenWordsAtItsLeftPosition) {
    PrintSurface s(writer);
    s.setFont("Arial", 12);
    s.printLine({PrintSurface::tab(20)}, true);
    QString words;
    for (int i = 0; i < 60; ++i)
        words += QString("parola%1 ").arg(i);
    // Sixty words to wrap, a hard line break, then a 400-letter word that no line can hold, so it
    // has to be cut mid-word.
    s.printWrapped(words.trimmed() + "\nseconda riga\n" + QString(400, 'x'));
    s.printLine("dopo");
    s.endDocument();

    QStringList printed;
    int firstX = -1;
    for (const QString& line : s.transcript().filter(QRegularExpression("^text "))) {
        const QStringList parts = line.split(' ');
        const int x = parts[2].mid(1).toInt();
        const QString text = line.section(' ', 4);
        if (text == "dopo") {
            EXPECT_EQ(x, 0) << "the position goes back to the start of the line";
            continue;
        }
        if (firstX < 0)
            firstX = x;
        EXPECT_EQ(x, firstX) << "every wrapped line starts where the text started";
        printed << text;
    }
    EXPECT_GT(firstX, 0) << "the text started at its tab column";
    ASSERT_GT(printed.size(), 4) << "sixty words and 400 letters do not fit one line";
    const int wordsEnd = printed.indexOf("seconda riga");
    ASSERT_GT(wordsEnd, 1);
    // Joining the wrapped lines with single spaces gives back the original words only if every
    // break fell on a space.
    EXPECT_EQ(printed.mid(0, wordsEnd).join(' '), words.trimmed()) << "no word is cut or lost";
    EXPECT_EQ(printed.mid(wordsEnd + 1).join(""), QString(400, 'x'))
        << "a word longer than a line is cut where it must, nothing lost";
}

// Positions are in twips. Items land one line height apart, and tab(n) puts the next item at n-1
// column widths: tab(10) gives 9 × column. Passing true to printLine keeps the next output on the
// same line.
TEST_F(PrintSurfaceTest, LinesTabsLineBreaksAndContinuations) {
    PrintSurface s(writer);
    s.setFont("Verdana", 12, true, Qt::red);
    const int line = s.lineHeightTwips();
    const int column = s.columnWidthTwips();
    ASSERT_GT(line, 0);
    s.printLine("Preventivo");
    s.printLine({PrintSurface::Item{"A"}, PrintSurface::tab(10), PrintSurface::Item{"B"}});
    s.blankLine();
    s.printLine("prima\r\nseconda");
    s.printLine("Nome: ", true);
    s.printLine("Rossi");
    s.printLine(
        {PrintSurface::Item{"una riga lunga"}, PrintSurface::tab(2), PrintSurface::Item{"C"}});
    s.endDocument();

    // The font line lowercases the face name, marks the true flag as italic and writes the colour
    // as hex.
    EXPECT_EQ(s.transcript().first(), "font verdana 12 italic #ff0000");
    const QStringList t = texts(s);
    // Nine text lines plus the end marker: the blank line prints nothing but still uses y = 2 ×
    // line.
    ASSERT_EQ(t.size(), 10) << t.join('\n').toStdString();
    EXPECT_EQ(t[0], "text p1 x0 y0 Preventivo");
    EXPECT_EQ(t[1], QString("text p1 x0 y%1 A").arg(line));
    EXPECT_EQ(t[2], QString("text p1 x%1 y%2 B").arg(9 * column).arg(line));
    EXPECT_EQ(t[3], QString("text p1 x0 y%1 prima").arg(3 * line));
    EXPECT_EQ(t[4], QString("text p1 x0 y%1 seconda").arg(4 * line));
    EXPECT_EQ(t[5], QString("text p1 x0 y%1 Nome: ").arg(5 * line));
    EXPECT_TRUE(t[6].startsWith(QString("text p1 x")) &&
                t[6].endsWith(QString(" y%1 Rossi").arg(5 * line)))
        << t[6].toStdString();
    EXPECT_FALSE(t[6].startsWith("text p1 x0 ")) << "a continued line goes on after its item";
    EXPECT_EQ(t[8], QString("text p1 x%1 y%2 C").arg(column).arg(7 * line))
        << "a tab already passed goes on at that column of the next line";
    EXPECT_EQ(s.transcript().last(), "end");
    EXPECT_GT(QFile(pdf).size(), 0);
}

// perPage lines fill page 1. The next line must open page 2 at y0, so exactly perPage text entries
// come before the "page 2" marker.
TEST_F(PrintSurfaceTest, OutputPastTheBottomGoesOnANewPage) {
    PrintSurface s(writer);
    s.setFont("times new roman", 14);
    const int perPage = s.pageHeightTwips() / s.lineHeightTwips();
    for (int i = 0; i < perPage + 3; ++i)
        s.printLine(QString("riga %1").arg(i));
    s.endDocument();
    EXPECT_EQ(s.pageCount(), 2);
    const QStringList t = texts(s);
    const int breakAt = int(t.indexOf("page 2"));
    ASSERT_EQ(breakAt, perPage);
    EXPECT_EQ(t[breakAt + 1], QString("text p2 x0 y0 riga %1").arg(perPage));
}

// Ending a document that received no output writes no end marker and leaves the PDF empty or
// absent.
TEST_F(PrintSurfaceTest, NothingPrintedMeansNoDocument) {
    PrintSurface s(writer);
    s.setFont("Arial", 10);
    s.endDocument();
    EXPECT_FALSE(s.printedAnything());
    EXPECT_FALSE(s.transcript().contains("end"));
    EXPECT_LE(QFile(pdf).size(), 0);
}

// The 200×100 pixel image comes out 3000×1500 twips, 15 twips per pixel. printWindow places it at
// the origin, and drawPicture places it at the twips position it is given.
TEST_F(PrintSurfaceTest, WindowImagesAtScreenSizeAndPicturesWhereAsked) {
    QImage window(200, 100, QImage::Format_RGB32);
    window.fill(Qt::white);
    PrintSurface s(writer);
    s.printWindow(window, "frmScheda");
    s.drawPicture(window, 1440, 2880, "MSFlexGrid1");
    s.endDocument();
    const QStringList t = texts(s);
    ASSERT_GE(t.size(), 2);
    EXPECT_EQ(t[0], "image p1 x0 y0 w3000 h1500 frmScheda");
    EXPECT_EQ(t[1], "image p1 x1440 y2880 w3000 h1500 MSFlexGrid1");
}

} // namespace
