// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/PrintSurface.h"
#include "ledger/EndOfCycleSheet.h"
#include "ledger/GridPrint.h"
#include "support/Printers.h"

#include <QPdfWriter>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Draws into a PrintSurface over an A4 PDF in a temporary directory, ends the document and returns
// the surface's transcript of drawn items. The directory is removed when the function returns.
QStringList drawn(const std::function<void(PrintSurface&)>& draw) {
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath("out.pdf"));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    PrintSurface surface(pdf);
    draw(surface);
    surface.endDocument();
    return surface.transcript();
}

// Keeps the "text" lines of a transcript and drops their first four space-separated fields;
// section(' ', 4) returns the rest, so spaces inside the printed text survive.
QStringList texts(const QStringList& transcript) {
    QStringList out;
    for (const QString& line : transcript)
        if (line.startsWith("text "))
            out << line.section(' ', 4);
    return out;
}

// A sheet with three heading lines, a contact email, name, surname, notes, the balance text and
// the print time 05/03/2026 10:30:15.
endofcycle::Sheet sheet(const QString& balance, const QString& notes = {}) {
    return {{"Studio Rossi - dott. Rossi", "Via Roma 1 - Pavia", "0382 123456 studio@x.it"},
            "studio@x.it",
            "Mario",
            "ROSSI",
            notes,
            balance,
            QDateTime(QDate(2026, 3, 5), QTime(10, 30, 15))};
}

// The date-time line and the balance line appear only for a nonzero balance. "€ 0,00", "€ 0.00"
// and an empty text all count as nothing owed. The signature line with 91 dots is always the last
// text.
TEST(EndOfCycleSheet, BalanceLinesOnlyWhenOwing) {
    const struct {
        const char* balance;
        bool lines;
    } cases[] = {{"€ 150,00", true}, {"€ 0,00", false}, {"€ 0.00", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.balance);
        const QStringList printed = texts(drawn([&](PrintSurface& s) {
            endofcycle::draw(s, sheet(c.balance), endofcycle::Form::Diary);
        }));
        EXPECT_EQ(printed.contains("   Data e ora:   05/03/2026 10:30:15"), c.lines);
        EXPECT_EQ(printed.contains("   Al momento della stampa risulta dovuta a saldo la somma "
                                   "di:  € 150,00"),
                  c.lines);
        EXPECT_EQ(printed.last(), "    05/03/2026:  Firmato per presa visione" + QString(91, '.'));
    }
}

// Only the Diary form prints the intro. Both forms print the heading, the concluding sentence and
// each note line after the notes heading. A sheet with no notes leaves the heading out, sixty
// notes reach a second page, and logEntry formats the log line.
TEST(EndOfCycleSheet, DiaryAndEntryFormsAndNotes) {
    const QString notes = "Allergia alla penicillina\nBruxismo\nControllo 16";
    const QStringList diary = drawn([&](PrintSurface& s) {
        endofcycle::draw(s, sheet("€ 150,00", notes), endofcycle::Form::Diary);
    });
    const QStringList entry = drawn([&](PrintSurface& s) {
        endofcycle::draw(s, sheet("€ 150,00", notes), endofcycle::Form::Entry);
    });
    const QString intro = " Questo foglio viene consegnato al termine di ogni ciclo di cure. "
                          "Contiene IMPORTANTI consigli e pro-memoria" +
                          QString(15, ' ');
    EXPECT_TRUE(texts(diary).contains(intro));
    EXPECT_FALSE(texts(entry).contains(intro));
    for (const QStringList& t : {diary, entry}) {
        const QStringList printed = texts(t);
        EXPECT_EQ(printed[0], " Studio Rossi - dott. Rossi");
        EXPECT_TRUE(printed.contains(" Il/la sig. Mario   ROSSI   ha concluso il ciclo di cure "
                                     "richiesto."));
        const int heading = printed.indexOf("   Nel caso specifico si riportano le seguenti note "
                                            "registrate in cartella clinica:");
        ASSERT_GE(heading, 0);
        // The three note lines follow the heading in order, one printed line each.
        EXPECT_EQ(printed.mid(heading + 1, 3), notes.split('\n'));
    }
    EXPECT_TRUE(
        texts(diary).contains("   Chi lo desidera può richiedere anche via email (studio@x.it) di "
                              "essere avvisato con un sms ogni sei mesi  della necessità "));
    const QStringList none = texts(
        drawn([&](PrintSurface& s) { endofcycle::draw(s, sheet(""), endofcycle::Form::Diary); }));
    EXPECT_FALSE(none.join('\n').contains("Nel caso specifico"));

    QString many;
    for (int i = 0; i < 60; ++i)
        many += QString("Nota clinica numero %1\n").arg(i);
    const QStringList longSheet = drawn([&](PrintSurface& s) {
        endofcycle::draw(s, sheet("€ 150,00", many), endofcycle::Form::Diary);
    });
    EXPECT_TRUE(longSheet.contains("page 2"));
    EXPECT_EQ(endofcycle::logEntry(QDate(2026, 3, 5), "€ 150,00"),
              "05/03/2026:   Stampato foglio di fine ciclo. Deve: € 150,00");
}

// A 2000-row grid prints as more than 20 images, each labelled "grid rows a-b". The ranges must
// run on from row 1 to 2000 with no gap. There is one page marker fewer than images, so each image
// after the first starts a new page.
TEST(GridPrint, LongGridGoesOnOverPagesWithItsHeader) {
    QStandardItemModel model(2000, 4);
    model.setHorizontalHeaderLabels({"Data", "Prestazione eseguita", "Dovuto", "Pagato"});
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < 4; ++c)
            model.setItem(r, c, new QStandardItem(QString("r%1c%2").arg(r).arg(c)));
    const QStringList t = drawn([&](PrintSurface& s) {
        gridprint::draw(s, {&model, {80, 300, 70, 70}, QFont("MS Sans Serif", 8)}, "Mario",
                        "ROSSI");
    });
    // The heading shows name and surname separated by three spaces and followed by three more.
    EXPECT_EQ(texts(t).first(), "  Mario   ROSSI   ");
    const QStringList images = t.filter(QRegularExpression("^image "));
    ASSERT_GT(images.size(), 20);
    EXPECT_TRUE(images.first().startsWith("image p1 x150 y400 w7815 "));
    EXPECT_TRUE(images.last().endsWith("-2000"));
    int next = 1;
    for (const QString& image : images) {
        const QRegularExpressionMatch m =
            QRegularExpression("grid rows (\\d+)-(\\d+)$").match(image);
        ASSERT_TRUE(m.hasMatch());
        EXPECT_EQ(m.captured(1).toInt(), next) << "cut between rows, none lost";
        next = m.captured(2).toInt() + 1;
    }
    // A page marker is counted for each break, so a grid on N images has N - 1 markers.
    EXPECT_EQ(t.filter(QRegularExpression("^page ")).size(), images.size() - 1);

    // Two 1000-wide columns exceed the page. The image width, the fourth field with its leading
    // 'w' dropped, must stay below 2001 * 15.
    QStandardItemModel wide(3, 2);
    const QStringList w = drawn([&](PrintSurface& s) {
        gridprint::draw(s, {&wide, {1000, 1000}, QFont("MS Sans Serif", 8)}, "A", "B");
    });
    const QString image = w.filter(QRegularExpression("^image ")).first();
    const int width = image.section(' ', 4, 4).mid(1).toInt();
    EXPECT_LT(width, 2001 * 15) << "a grid wider than the page is scaled to its width";
}

} // namespace
