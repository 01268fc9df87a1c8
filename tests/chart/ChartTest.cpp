// SPDX-License-Identifier: GPL-3.0-or-later

#include "chart/WorksChart.h"
#include "ledger/PatientDiary.h"
#include "registry/PatientCard.h"
#include "store/Recordset.h"
#include "support/CardFixture.h"
#include "support/Printers.h"
#include "ui/ToothSlots.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace {

// Caption of the card command that opens the chart; tests use it again to reopen the chart after
// hiding it.
const QString kOpenChart = QStringLiteral("Lavori da eseguire / Memorandum");
// Background colours a box can take. The colour test below maps green to "Fatto", red to "Da
// Fare", yellow to "In Corso" and white to anything else.
const QColor kWhite(255, 255, 255);
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);

// CardFixture supplies the app t, the database db, openCard(), card() and stored(column, id),
// which reads one column of a patient row.
class ChartTest : public CardFixture {
protected:
    // Opens the patient's card, then the chart from it, and checks that the chart is the active
    // screen before returning it.
    WorksChart& openChart(qint64 id) {
        TestApp::trigger(&openCard(id), kOpenChart);
        WorksChart& chart = t.app().screen<WorksChart>();
        EXPECT_TRUE(chart.isVisible());
        EXPECT_EQ(t.app().activeScreen(), &chart);
        return chart;
    }
    // A box's status colour is the Base role of its palette, not its text colour.
    static QColor background(WorksChart& chart, const QString& fdi) {
        return chart.toothSlots().box(fdi)->palette().color(QPalette::Base);
    }
    // Entries may be stored as HTML, so comparisons use their plain text.
    QString storedText(const QString& column, qint64 id) {
        return QTextDocumentFragment::fromHtml(stored(column, id).toString()).toPlainText();
    }
};

TEST(ToothSlots, FdiNumbersBoxesAndColumns) {
    const QStringList& byBox = ToothSlots::fdiByBox();
    // There are 52 boxes, and the set check proves each has a distinct tooth number.
    ASSERT_EQ(byBox.size(), 52);
    EXPECT_EQ(QSet<QString>(byBox.begin(), byBox.end()).size(), 52);
    const struct {
        const char* fdi;
        int box;
    } cases[] = {{"11", 0},  {"15", 1},  {"18", 5},  {"55", 8},  {"51", 10}, {"45", 13},
                 {"46", 20}, {"83", 25}, {"21", 26}, {"65", 31}, {"28", 38}, {"35", 39},
                 {"73", 48}, {"36", 51}, {"19", -1}, {"56", -1}, {"1", -1},  {"", -1}};
    // Numbers that are not teeth, such as "19", "56", a single digit or an empty string, give box
    // -1, and columnOf() gives an empty name for them. For a real tooth the column is the number
    // itself: "46" is box 20 in column "46".
    for (const auto& c : cases) {
        EXPECT_EQ(ToothSlots::boxOf(c.fdi), c.box) << c.fdi;
        EXPECT_EQ(ToothSlots::columnOf(c.fdi), c.box >= 0 ? QString(c.fdi) : QString()) << c.fdi;
    }
    EXPECT_TRUE(ToothSlots::isDeciduous("85"));
    EXPECT_FALSE(ToothSlots::isDeciduous("48"));
}

TEST_F(ChartTest, BoxesAreColouredByTheirNewestEntryAtEachActivation) {
    const struct {
        const char* fdi;
        const char* text;
        QColor colour;
    } cases[] = {
        {"11", "", kWhite},
        {"12", "Fatto: otturazione\r\nDa Fare: corona", kGreen},
        {"13", "Da Fare: corona\r\nFatto: otturazione", kRed},
        {"14", "In Corso: devitalizzazione", kYellow},
        {"15", "fatto: otturazione", kWhite},
        {"16", "Da fare: corona", kWhite},
        {"17", " Fatto: otturazione", kWhite},
        {"18", "\r\nFatto: otturazione", kWhite},
        {"21", "Fatt", kWhite},
        {"22", "Fatto", kGreen},
        {"51", "In Co", kYellow},
        {"85", "Da Fa", kRed},
        {"36",
         "<html><body><p><span style=\"font-weight:700; color:#0000ff;\">Fatto:</span> "
         "corona</p></body></html>",
         kGreen},
        {"37", "<p>In Corso: impianto</p><p>Da Fare: corona</p>", kYellow},
    };
    // Each text is written straight to row 3 before the chart opens, so the colours come from
    // stored text. The cases show that the first five characters of the first line decide,
    // case-sensitively. "Fatto" is green, but "Fatt" and "fatto" are white, and a leading space or
    // blank line gives white. In box 13 the first line, "Da Fare", wins over the later "Fatto".
    // HTML is reduced to text first, so box 36 is green and box 37 takes its first paragraph.
    for (const auto& c : cases)
        db->exec(QStringLiteral("UPDATE Pazienti SET \"%1\" = ? WHERE ID = 3").arg(c.fdi),
                 {QString::fromUtf8(c.text)});
    WorksChart& chart = openChart(3);
    for (const auto& c : cases)
        EXPECT_EQ(background(chart, c.fdi), c.colour) << c.fdi;
    // Text colour and the notes' background are read now, to show later that recolouring touches
    // only box backgrounds.
    const QColor text = chart.toothSlots().box("13")->palette().color(QPalette::Text);
    const QColor notes = chart.toothSlots().notes()->palette().color(QPalette::Base);

    // Editing does not recolour at once; the next activation does.
    chart.toothSlots().box("13")->setPlainText("Controllo");
    // Setting the text leaves box 13 red. Hiding with "&Scheda" and reopening recolours it white,
    // since "Controllo" starts with no status.
    EXPECT_EQ(background(chart, "13"), kRed);
    TestApp::trigger(&chart, "&Scheda");
    TestApp::trigger(&card(), kOpenChart);
    EXPECT_EQ(background(chart, "13"), kWhite);
    EXPECT_EQ(chart.toothSlots().box("13")->palette().color(QPalette::Text), text);
    EXPECT_EQ(chart.toothSlots().notes()->palette().color(QPalette::Base), notes);

    // The same chart screen is reused for patient 4, so the old reference shows the new patient's
    // colours.
    openChart(4);
    EXPECT_EQ(background(chart, "12"), kWhite) << "another patient, other colours";
}

TEST_F(ChartTest, EntriesFromOtherScreensAreStoredAtOnceAndSurviveDiscarding) {
    WorksChart& chart = openChart(3);
    ToothSlots& teeth = chart.toothSlots();
    teeth.box("11")->setPlainText("scritto e non salvato");
    PatientRecord& record = t.app().patientRecord();
    // putToothEntry writes at once and puts the newest entry on top. Box 83 therefore stores the
    // later entry first, and each line ends in a newline.
    record.putToothEntry(3, "83", "Fatto: otturazione  € 80.00  01/03/2026");
    record.putToothEntry(3, "83", "In Corso: devitalizzazione  05/03/2026");
    // Chart notes go to the "Odontotecnici" column in the order they were added, and
    // tickEndOfCycle sets "trattamparodontale" to 1.
    record.addChartNote(3, "05/03/2026  Eseguito:  Altro:  Visita");
    record.addChartNote(3, "05/03/2026  Eseguito:  Altro:  Controllo");
    record.tickEndOfCycle(3);
    EXPECT_EQ(storedText("83", 3), "In Corso: devitalizzazione  05/03/2026\n"
                                   "Fatto: otturazione  € 80.00  01/03/2026\n");
    EXPECT_TRUE(stored("84", 3).isNull());
    EXPECT_EQ(storedText("Odontotecnici", 3), "05/03/2026  Eseguito:  Altro:  Visita\n"
                                              "05/03/2026  Eseguito:  Altro:  Controllo");
    EXPECT_EQ(stored("trattamparodontale", 3).toInt(), 1);
    EXPECT_TRUE(stored("11", 3).isNull()) << "the chart's own edits stay pending";

    // Stored meanwhile by someone else: "Annulla Modifiche" shows the row as stored now.
    db->exec("UPDATE Pazienti SET ablazione = 1 WHERE ID = 3");
    // Discarding reloads the whole row as it is stored now. The pending text in box 11 goes, while
    // the entries, the end-of-cycle tick and the outside ablazione change all show.
    TestApp::click(chart.centralWidget(), "Annulla Modifiche");
    EXPECT_EQ(teeth.box("11")->toPlainText(), "");
    EXPECT_TRUE(teeth.box("83")->toPlainText().startsWith("In Corso: devitalizzazione"));
    EXPECT_TRUE(chart.findChild<QCheckBox*>("ablazione")->isChecked());
    EXPECT_TRUE(teeth.endOfCycle()->isChecked());
    TestApp::trigger(&chart, "&Scheda");
    // Saving after the discard writes nothing into column 11 and keeps box 83's two lines, with no
    // entry doubled.
    EXPECT_TRUE(stored("11", 3).isNull());
    EXPECT_EQ(storedText("83", 3).count("\n"), 2);
}

TEST_F(ChartTest, ClickEnlargesDoubleClickRestores) {
    WorksChart& chart = openChart(3);
    QTextEdit* box = chart.toothSlots().box("16");
    const QRect normal = box->geometry();
    // The enlarged size is defined in twips and converted to pixels before comparing.
    const QSize large(twips::toPixels(WorksChart::kEnlargedWidth),
                      twips::toPixels(WorksChart::kEnlargedHeight));
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(box->geometry(), QRect(normal.topLeft(), large));
    QTextEdit* other = chart.toothSlots().box("17");
    QTest::mouseClick(other->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    // After another box was clicked, clicking the first box again keeps it large and moves it last
    // among the central widget's children, which paints it in front.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(box->geometry(), QRect(normal.topLeft(), large)) << "a second click keeps it large";
    EXPECT_EQ(chart.centralWidget()->children().indexOf(box),
              chart.centralWidget()->children().size() - 1)
        << "the last one clicked is in front";
    QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(box->geometry(), normal);

    // Box 65 lies near the right edge. When enlarged, it keeps its top and is shifted left until
    // its right edge is the last pixel column of the client area.
    QTextEdit* far = chart.toothSlots().box("65");
    const QRect farNormal = far->geometry();
    QTest::mouseClick(far->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(far->size(), large);
    EXPECT_EQ(far->y(), farNormal.y());
    EXPECT_TRUE(chart.centralWidget()->rect().contains(far->geometry()))
        << "moved left just enough to lie inside the window";
    EXPECT_EQ(far->geometry().right(), chart.centralWidget()->width() - 1);
    QTest::mouseDClick(far->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(far->geometry(), farNormal);

    // Sizes last while the chart is loaded.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    TestApp::trigger(&chart, "&Scheda");
    TestApp::trigger(&card(), kOpenChart);
    EXPECT_EQ(box->size(), large);
}

TEST_F(ChartTest, LayoutAndCommands) {
    WorksChart& chart = openChart(3);
    EXPECT_EQ(chart.windowTitle(), "Analisi stomatognatica - Lavori eseguiti - Lavori da eseguire");
    for (const QString& fdi : ToothSlots::fdiByBox()) {
        QTextEdit* box = chart.findChild<QTextEdit*>(fdi);
        ASSERT_NE(box, nullptr) << fdi.toStdString();
        // Deciduous boxes are 1575 twips wide and permanent ones 2775, and every box lies inside
        // the client area.
        EXPECT_EQ(box->width(), twips::toPixels(ToothSlots::isDeciduous(fdi) ? 1575 : 2775))
            << fdi.toStdString();
        EXPECT_TRUE(chart.centralWidget()->rect().contains(box->geometry())) << fdi.toStdString();
    }
    // Positions are in twips too; a zero-sized rect gives just the converted top-left corner.
    EXPECT_EQ(chart.findChild<QTextEdit*>("11")->pos(), twips::rect(2040, 240, 0, 0).topLeft());
    EXPECT_EQ(chart.findChild<QTextEdit*>("75")->pos(), twips::rect(8040, 4320, 0, 0).topLeft());
    EXPECT_EQ(chart.findChild<QLabel*>("cognome")->text(), "ROSSI");
    EXPECT_FALSE(chart.findChild<QLineEdit*>("ID")->isEnabled());
    // Both diary commands open the diary on the chart's patient and hide the chart. The chart is
    // then shown again so the next caption starts from it.
    for (const char* caption : {"Diario", "Diario F1"}) {
        TestApp::trigger(&chart, caption);
        TestApp::settle();
        PatientDiary& diary = t.app().screen<PatientDiary>();
        EXPECT_EQ(t.app().activeScreen(), &diary) << caption;
        EXPECT_EQ(diary.patientId(), 3) << caption;
        EXPECT_EQ(diary.patientSurname(), "ROSSI") << caption;
        EXPECT_FALSE(chart.isVisible()) << caption;
        t.app().hide(diary);
        t.app().show(chart);
    }

    // F2 goes card, chart, card.
    PatientCard& theCard = openCard(3);
    QTest::keyClick(&theCard, Qt::Key_F2);
    TestApp::settle();
    EXPECT_EQ(t.app().activeScreen(), &chart);
    QTest::keyClick(&chart, Qt::Key_F2);
    TestApp::settle();
    EXPECT_EQ(t.app().activeScreen(), &theCard);

    TestApp::trigger(&theCard, kOpenChart);
    // The first transcript line ends with the form's name. With the print dialog answered false, a
    // second print leaves the transcript as it was.
    TestApp::trigger(&chart, "&Stampa");
    ASSERT_FALSE(t.app().lastPrintTranscript().isEmpty());
    EXPECT_TRUE(t.app().lastPrintTranscript()[0].endsWith(" FormLavori"));
    const QStringList before = t.app().lastPrintTranscript();
    t.dialogs().printAnswers = {false};
    TestApp::trigger(&chart, "&Stampa");
    EXPECT_EQ(t.app().lastPrintTranscript(), before);

    // Closing with the window's close box stores the tick, shows the card and unloads the chart.
    chart.findChild<QCheckBox*>("protesi")->setChecked(true);
    chart.close();
    TestApp::settle();
    EXPECT_EQ(stored("protesi", 3).toInt(), 1) << "the close box stores the edits";
    EXPECT_TRUE(theCard.isVisible());
    EXPECT_EQ(t.app().loaded<WorksChart>(), nullptr);
}

} // namespace
