// SPDX-License-Identifier: GPL-3.0-or-later

#include "clinical/PeriodontalChart.h"

#include "app/App.h"
#include "chart/WorksChart.h"
#include "clinical/ClinicalRecord.h"
#include "clinical/PeriodontalSheet.h"
#include "practice/PeriodontalExams.h"
#include "registry/PatientCard.h"
#include "store/Recordset.h"
#include "support/CardFixture.h"
#include "support/Printers.h"
#include "support/TwoWorkstations.h"
#include "ui/PeriodontalChartView.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTest>

namespace {

using perio::SiteRef;

// Fixture that reaches card 3's periodontal chart only through the same menu commands and buttons
// a user would use. Its helpers read the exam back from the database, so each check is on what was
// stored and not only on what the widget shows.
class PeriodontalChartTest : public CardFixture {
protected:
    // The chart of card 3, opened from its clinical record (or its works chart).
    PeriodontalChart& openChart(bool fromWorksChart = false) {
        PatientCard& c = openCard(3);
        TestApp::trigger(&c, fromWorksChart ? QStringLiteral("Lavori da eseguire / Memorandum")
                                            : QStringLiteral("Cartella clinica"));
        // The source screen is whichever one the first trigger loaded. After the chart opens it
        // must be hidden, so the chart takes its place instead of stacking over it.
        Screen* from = fromWorksChart ? static_cast<Screen*>(t.app().loaded<WorksChart>())
                                      : t.app().loaded<ClinicalRecord>();
        EXPECT_TRUE(from && from->isVisible());
        TestApp::trigger(from, QStringLiteral("&Cartella parodontale"));
        PeriodontalChart* chart = t.app().loaded<PeriodontalChart>();
        EXPECT_TRUE(chart && chart->isVisible());
        EXPECT_FALSE(from->isVisible());
        return *chart;
    }
    PeriodontalChart& startExam() {
        PeriodontalChart& chart = openChart();
        // No dialog answer is queued here. Tests that need the missing-teeth question answered
        // queue it themselves before clicking.
        TestApp::click(&chart, QStringLiteral("&Nuovo esame"));
        EXPECT_TRUE(chart.chart()->hasExam());
        return chart;
    }
    perio::Exam stored(PeriodontalChart& chart) {
        // Reads by the exam's id, so only values that actually reached the database are seen.
        return periodontalexams::read(*db, chart.chart()->exam().id);
    }
    static void type(PeriodontalChart& chart, const QString& keys) {
        // Each character is a separate key click on the chart widget, converted with toLatin1, so
        // only Latin-1 characters make sense as keys.
        for (const QChar key : keys)
            QTest::keyClick(chart.chart(), key.toLatin1());
    }
    // Index of an FDI tooth name in perio::teeth(), the index used by exam.teeth and by
    // SiteRef::tooth.
    static int tooth(const char* fdi) { return perio::indexOf(QString::fromLatin1(fdi)); }
    // With CORVELLA_PERIO_PICTURES naming a folder, the window and the printed sheet are kept
    // there, to be looked at.
    static void keep(QWidget& window, const QString& pdf, const QString& name) {
        const QString folder = qEnvironmentVariable("CORVELLA_PERIO_PICTURES");
        // With the variable unset or empty nothing is written. An empty pdf path saves only the
        // window picture.
        if (folder.isEmpty())
            return;
        window.grab().save(folder + u'/' + name + QStringLiteral(".png"));
        if (!pdf.isEmpty())
            QFile::copy(pdf, folder + u'/' + name + QStringLiteral(".pdf"));
    }
};

// A full-mouth pass: one keystroke a site, the wisdom teeth missing in the works chart skipped,
// the values landing on the path's sites in order; then corrections and marks.
TEST_F(PeriodontalChartTest, AFullMouthDepthPassIsOneKeystrokeASite) {
    // Each tooth is a column of the Pazienti row named by its FDI number. Marking the four wisdom
    // teeth extracted there is what the new exam offers to carry over.
    for (const char* fdi : {"18", "28", "38", "48"})
        db->exec(QStringLiteral("UPDATE Pazienti SET \"%1\" = 'Fatto: Estrazione' WHERE ID = 3")
                     .arg(QLatin1String(fdi)));
    PeriodontalChart& chart = openChart();
    EXPECT_FALSE(chart.chart()->hasExam());
    // The Yes is consumed by the one question the new exam asks about the extracted teeth, so they
    // start missing.
    t.dialogs().answers = {Dialogs::Answer::Yes};
    TestApp::click(&chart, QStringLiteral("&Nuovo esame"));
    ASSERT_EQ(t.dialogs().messages.size(), 1);
    EXPECT_EQ(t.dialogs().messages[0].text,
              "Nella cartella dei lavori risultano estratti o assenti i denti 18, 28, 38, 48: "
              "segnarli come assenti nel nuovo esame?");
    EXPECT_EQ(chart.exams()->currentText(), "05/03/2026");
    EXPECT_EQ(perio::teeth()[chart.chart()->cursorSite().tooth], "17") << "18 is skipped";

    // The digit for the nth typed site (n from 1) is (n*7)%10, giving 7, 4, 1, 8 and so on. Since
    // 7 and 10 share no factor, neighbouring sites always differ, and a value landing one site off
    // would fail the check below.
    QList<SiteRef> typedSites;
    QString keys;
    for (const SiteRef& site : perio::probingPath()) {
        if (QStringList{"18", "28", "38", "48"}.contains(perio::teeth()[site.tooth]))
            continue;
        typedSites << site;
        keys += QString::number((typedSites.size() * 7) % 10);
    }
    // 28 remaining teeth times 6 sites gives 168 keystrokes.
    ASSERT_EQ(keys.size(), 168);
    type(chart, keys);
    perio::Exam exam = stored(chart);
    // Index i holds the digit typed for n = i+1, so both sides use the same formula.
    for (int i = 0; i < typedSites.size(); ++i)
        ASSERT_EQ(exam.teeth[typedSites[i].tooth].sites[typedSites[i].site].depth,
                  ((i + 1) * 7) % 10)
            << i;
    // A missing tooth is skipped by the path, so its sites keep no depth.
    EXPECT_TRUE(exam.teeth[tooth("48")].missing);
    EXPECT_EQ(exam.teeth[tooth("48")].sites[0].depth, std::nullopt);
    EXPECT_EQ(periodontalexams::listOf(*db, 3)[0].scores.sitesProbed, 168);

    // Back three sites (the last one stays where the path ends), two digits, a mark on the site
    // just typed.
    QTest::keyClick(chart.chart(), Qt::Key_Left);
    // After the last site the cursor stays on typedSites[167]. Left goes to 166 and Backspace to
    // 165.
    QTest::keyClick(chart.chart(), Qt::Key_Backspace);
    const SiteRef corrected = chart.chart()->cursorSite();
    EXPECT_EQ(corrected, typedSites[165]);
    // '+' then a digit gives ten plus that digit, so "+2" stores 12. 's' marks bleeding on the
    // site just typed without moving the cursor, which moved on to 166 after the value.
    type(chart, QStringLiteral("+2s"));
    exam = stored(chart);
    EXPECT_EQ(exam.teeth[corrected.tooth].sites[corrected.site].depth, 12);
    EXPECT_TRUE(exam.teeth[corrected.tooth].sites[corrected.site].bleeding);
    EXPECT_EQ(chart.chart()->cursorSite(), typedSites[166]);
    // Index 3 of scoreValues is the printed sheet's value for sites of 6 mm or more, so screen and
    // sheet must format it alike.
    EXPECT_EQ(chart.scoreText("Siti di 6 mm o più"),
              periodontalsheet::scoreValues(perio::score(exam))[3]);
    // 1 bleeding site out of 168 is about 0.595 %, shown rounded to one decimal with a comma.
    EXPECT_EQ(chart.scoreText("Indice di sanguinamento (FMBS)"), "0,6 %") << "1 site of 168";

    // The margin pass: a swelling, and a value out of range refused naming the site.
    QTest::keyClick(chart.chart(), Qt::Key_Home);
    // Home returns to the path start, 17 disto-buccal since 18 is missing. 'm' switches entry to
    // the gingival margin, and "-2" stores -2 there and moves to 17 buccal.
    type(chart, QStringLiteral("m-2"));
    EXPECT_EQ(chart.findChild<QComboBox*>("Inserimento")->currentText(), "Margine gengivale");
    type(chart, QStringLiteral("+9"));
    // "+9" means 19, above the 15 limit. It is refused on 17 buccal with the site named, and the
    // cursor stays there.
    EXPECT_EQ(chart.message()->text(),
              "Dente 17, sito vestibolare: il margine gengivale va da -5 a 15 mm (19 non è "
              "accettato).");
    // -7 is below -5, so it is refused as well and 17 buccal keeps no margin.
    type(chart, QStringLiteral("-7"));
    exam = stored(chart);
    EXPECT_EQ(exam.teeth[tooth("17")].sites[perio::DistoBuccal].margin, -2);
    EXPECT_EQ(exam.teeth[tooth("17")].sites[perio::Buccal].margin, std::nullopt);
    type(chart, QStringLiteral("x"));
    EXPECT_TRUE(chart.message()->text().startsWith("Tasto non valido."))
        << chart.message()->text().toStdString();
    // The stored teeth are compared with those read before 'x', so the refusals wrote nothing.
    EXPECT_EQ(stored(chart).teeth, exam.teeth) << "refused keys store nothing";
    TestApp::trigger(&chart, QStringLiteral("&Stampa"));
    keep(chart, t.dialogs().lastPdf, QStringLiteral("esame"));
}

TEST_F(PeriodontalChartTest, TheToothPanelAndTheScoresFollowTheCursor) {
    PeriodontalChart& chart = startExam();
    type(chart, QStringLiteral("456"));
    QTest::keyClick(chart.chart(), Qt::Key_Left);
    EXPECT_EQ(chart.findChild<QLabel*>("DenteInEsame")->text(),
              "Dente 18, mesio-vestibolare: profondità 6 mm, attacco 6 mm");
    // Implant is set through setChecked and missing through click. Both reach the stored exam.
    chart.findChild<QCheckBox*>("&Impianto")->setChecked(true);
    chart.findChild<QCheckBox*>("&Assente")->click();
    const perio::Exam exam = stored(chart);
    EXPECT_TRUE(exam.teeth[tooth("18")].implant);
    EXPECT_TRUE(exam.teeth[tooth("18")].missing);
    // 18 missing leaves 31 teeth, none of its sites counted.
    EXPECT_EQ(chart.scoreText("Denti presenti"), "31");
    // The only probed sites belong to 18, which is now missing, so no depth is left to average.
    EXPECT_EQ(chart.scoreText("Profondità media"), "-");
    // Every site of the chart is heard with its values.
    QAccessibleInterface* drawing = QAccessible::queryAccessibleInterface(chart.chart());
    // 32 teeth times 6 sites gives 192 children. Missing teeth keep their children.
    ASSERT_EQ(drawing->childCount(), 192);
    // Children 0 to 2 are 18's three buccal sites, and 17 starts at 3.
    EXPECT_EQ(drawing->child(3)->text(QAccessible::Name),
              "Dente 17, disto-vestibolare: non sondato");
    EXPECT_EQ(drawing->child(0)->text(QAccessible::Name),
              "Dente 18, disto-vestibolare: dente assente");
}

TEST_F(PeriodontalChartTest, TwoExamsComparedAndPrinted) {
    // The older exam is written straight to the database with 18 disto-buccal 3 mm and buccal 2
    // mm, and no margins.
    const qint64 older = periodontalexams::start(*db, 3, QDate(2025, 9, 1), {});
    perio::ToothValues before;
    before.sites[perio::DistoBuccal].depth = 3;
    before.sites[perio::Buccal].depth = 2;
    periodontalexams::writeTooth(*db, older, tooth("18"), {}, before);
    PeriodontalChart& chart = openChart(true);
    // With only the older exam stored, opening the chart selects it.
    EXPECT_EQ(chart.exams()->currentText(), "01/09/2025");
    TestApp::click(&chart, QStringLiteral("&Nuovo esame"));
    // "52" puts 5 on 18 disto-buccal (3 to 5, so +2) and 2 on buccal (unchanged). That makes one
    // worsened site, and attachment follows depth with no margin.
    type(chart, QStringLiteral("52"));
    chart.comparison()->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is sent by hand to run the comparison
    // as a user's choice would.
    emit chart.comparison()->activated(1);
    EXPECT_EQ(chart.changes(), (QStringList{"Dal 01/09/2025 al 05/03/2026, siti peggiorati: 1",
                                            "18 DV: profondità +2 mm, attacco +2 mm ▲"}));

    // The practice heading lines come from Setup and are expected first in the printout.
    db->exec("UPDATE Setup SET intest1 = 'Studio Dentistico', intest2 = 'Via Roma 1'");
    TestApp::trigger(&chart, QStringLiteral("&Stampa"));
    // The transcript lists the text of the printed pages, searched as one string.
    const QStringList transcript = t.app().lastPrintTranscript();
    const QString printed = transcript.join(u'\n');
    for (const char* expected :
         {"Studio Dentistico", "Cartella parodontale",
          "Paziente: ROSSI Mario, nato/a il 14/05/1970", "Esame del 05/03/2026", "drawing p1",
          "cartella parodontale", "Indice di placca (FMPS): 0,0 %",
          "Confronto con l'esame del 01/09/2025", "18 DV: profondità +2 mm",
          "storico dei punteggi"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_GT(QFile(t.dialogs().lastPdf).size(), 0);
    keep(chart, t.dialogs().lastPdf, QStringLiteral("confronto"));
}

// Two workstations typing into one exam: each site the other changed since it was shown keeps
// the other's value, with the cards' message naming the edit; the other sites are stored.
class PeriodontalWorkstationsTest : public TwoWorkstations {
protected:
    static PeriodontalChart& openChart(TestApp& t, MainMenu* menu) {
        PatientCard& c = t.app().screen<PatientCard>();
        // Both workstations seek primary key 1, so they open the same card and so the same exam.
        EXPECT_TRUE(c.records().seek(Recordset::Index::PrimaryKey, 1));
        t.app().hide(*menu);
        t.app().show(c);
        // Lets the show take effect before the card's command is triggered.
        TestApp::settle();
        TestApp::trigger(&c, QStringLiteral("Cartella clinica"));
        TestApp::trigger(t.app().loaded<ClinicalRecord>(), QStringLiteral("&Cartella parodontale"));
        return *t.app().loaded<PeriodontalChart>();
    }
};

TEST_F(PeriodontalWorkstationsTest, ASiteChangedOnTheOtherWorkstationIsNotOverwritten) {
    PeriodontalChart& chartA = openChart(a, menuA);
    TestApp::click(&chartA, QStringLiteral("&Nuovo esame"));
    PeriodontalChart& chartB = openChart(b, menuB);
    // B opened after A started the exam, so it shows that exam rather than none.
    ASSERT_TRUE(chartB.chart()->hasExam()) << "the exam the first one started";
    const qint64 id = chartA.chart()->exam().id;
    EXPECT_EQ(chartB.chart()->exam().id, id);
    const int t18 = perio::indexOf(QStringLiteral("18"));

    for (const char key : {'7', '3'})
        QTest::keyClick(chartA.chart(), key);
    // B's view predates A's "73", so its 4 on the disto-buccal site, which A changed, is kept back
    // and reported instead of stored.
    QTest::keyClick(chartB.chart(), '4');
    ASSERT_EQ(b.dialogs().messages.size(), 1);
    EXPECT_EQ(b.dialogs().messages[0].text,
              kChangedElsewhere +
                  "\n\nModifiche non memorizzate:\nDente 18, disto-vestibolare, profondità: 4");
    // The second now shows what is stored, so what it types over it is its own correction.
    EXPECT_EQ(chartB.chart()->exam().teeth[t18].sites[perio::Buccal].depth, 3);
    // The refused key still moved B's cursor. '2' now replaces A's 3 on buccal, a site B has since
    // been shown, and '9' fills mesio-buccal.
    for (const char key : {'2', '9'})
        QTest::keyClick(chartB.chart(), key);
    // A is never told about B's later edits.
    EXPECT_TRUE(a.dialogs().messages.isEmpty());
    const perio::ToothValues stored =
        periodontalexams::read(*Database::open(a.databasePath()), id).teeth[t18];
    EXPECT_EQ(stored.sites[perio::DistoBuccal].depth, 7);
    EXPECT_EQ(stored.sites[perio::Buccal].depth, 2);
    EXPECT_EQ(stored.sites[perio::MesioBuccal].depth, 9);
}

} // namespace
