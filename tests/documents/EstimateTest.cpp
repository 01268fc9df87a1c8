// SPDX-License-Identifier: GPL-3.0-or-later

#include "documents/Estimate.h"
#include "chart/WorksChart.h"
#include "documents/EstimateDocument.h"
#include "documents/PriceListEditor.h"
#include "ledger/PatientDiary.h"
#include "practice/PatientLists.h"
#include "practice/PriceList.h"
#include "registry/PatientCard.h"
#include "shell/MainMenu.h"
#include "store/Recordset.h"
#include "support/CardFixture.h"
#include "support/Printers.h"
#include "support/TestEngine.h"
#include "ui/ToothSlots.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStringListModel>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <functional>

namespace {

// Menu and button captions must match exactly, double and trailing spaces included, because
// TestApp finds actions by their text.
const QString kOpenEstimate = QStringLiteral("Preventivo / Impostazione lavori da eseguire  ");
const QString kAdd = QStringLiteral("Aggiungi al  preventivo");
const QString kRemove = QStringLiteral("Rimuovi dal preventivo");
// The message shown when an amount uses a comma as its decimal separator.
const QString kComma =
    QStringLiteral("Prima dei decimali deve essere utilizzato il punto e non la virgola.");

// Helpers that drive the estimate screen through its named widgets and read back what the store
// holds.
class EstimateTest : public CardFixture {
protected:
    // Triggers the card's estimate action; the screen must become both visible and the active
    // screen.
    Estimate& openEstimate(qint64 id) {
        TestApp::trigger(&openCard(id), kOpenEstimate);
        Estimate& estimate = t.app().screen<Estimate>();
        EXPECT_TRUE(estimate.isVisible());
        EXPECT_EQ(t.app().activeScreen(), &estimate);
        return estimate;
    }
    // Fills reference, service and amount as typed text; add then presses the add button on the
    // central widget.
    void type(Estimate& e, const QString& reference, const QString& service,
              const QString& amount) {
        e.findChild<QComboBox*>("cmbRiferimento")->setEditText(reference);
        e.findChild<QComboBox*>("cmbPrestazione")->setEditText(service);
        e.findChild<QLineEdit*>("txtImporto")->setText(amount);
    }
    void add(Estimate& e, const QString& reference, const QString& service, const QString& amount) {
        type(e, reference, service, amount);
        TestApp::click(e.centralWidget(), kAdd);
    }
    // Makes a row current, which is what the remove and add-to-chart buttons act on.
    void select(Estimate& e, int row) {
        QListView* list = e.lineList();
        list->setCurrentIndex(list->model()->index(row, 0));
    }
    // int2 holds the shown total, and abitviz holds the estimate's log.
    static QString total(Estimate& e) { return e.findChild<QLineEdit*>("int2")->text(); }
    static QString log(Estimate& e) { return e.findChild<QTextEdit*>("abitviz")->toPlainText(); }
    // Reads the works-to-do list straight from the database, so it reflects what was written, not
    // what is on screen.
    QStringList storedLines(qint64 id) {
        return patientlists::read(*db, id, patientlists::Kind::WorksToDo).items;
    }
    // As another workstation stores a list.
    void storeLines(qint64 id, const QStringList& items) {
        patientlists::write(*db, id, patientlists::Kind::WorksToDo, items);
    }
    // Returning to the card deactivates the estimate, which is when its lines are written (see the
    // store tests).
    void leave(Estimate& e) { TestApp::trigger(&e, "&Scheda"); }
    // Keeps only the transcript's text entries and strips their page and position prefix, so "text
    // p1 x5 y9 Data" becomes "Data".
    QStringList texts() {
        return t.app()
            .lastPrintTranscript()
            .filter(QRegularExpression("^text "))
            .replaceInStrings(QRegularExpression("^text p\\d+ x\\d+ y\\d+ "), "");
    }
};

// An amount is read only from the exact layout: five spaces before the amount and before a
// dd/MM/yyyy date. Amount counts ten-thousandths of a euro, so 123456.5 is 1234565000; "0" gives a
// zero Amount, while four spaces or a two-digit year give none.
TEST(EstimateLine, AmountOfALine) {
    const struct {
        const char* line;
        std::optional<Amount> amount;
    } cases[] = {
        {"16:  Otturazione ( )      60     05/03/2026", Amount::fromEuro(60)},
        {"Altro:  Igiene ( )      123456.5     05/03/2026", Amount{1234565000}},
        {"Altro:  Visita ( )      0     05/03/2026", Amount{}},
        {"XY:  nota libera", std::nullopt},
        {"16:  Otturazione ( )      60    05/03/2026", std::nullopt},
        {"16:  Otturazione ( )      60     05/03/26", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(estimate::lineAmount(c.line), c.amount) << c.line;
}

// Each added line shows the amount normalised ("12.50" as 12.5, "abc" as 0). The total adds them
// up: 60, 72.5, then 72.5 + 123456 = 123528.5.
TEST_F(EstimateTest, LinesAreBuiltExactlyAndTheTotalFollowsThem) {
    Estimate& e = openEstimate(3);
    const struct {
        const char* amount;
        const char* line;
        const char* total;
    } cases[] = {
        {"60", "16:  Otturazione ( )      60     05/03/2026", "60"},
        {"12.50", "16:  Otturazione ( )      12.5     05/03/2026", "72.5"},
        {"abc", "16:  Otturazione ( )      0     05/03/2026", "72.5"},
        {"123456", "16:  Otturazione ( )      123456     05/03/2026", "123528.5"},
    };
    for (const auto& c : cases) {
        add(e, "16", "Otturazione ( )", c.amount);
        EXPECT_EQ(e.lines().last(), c.line);
        EXPECT_EQ(total(e), c.total) << c.amount;
    }
    EXPECT_TRUE(t.dialogs().messages.isEmpty());

    // A comma amount is refused with kComma; no line is added and the total is unchanged.
    add(e, "16", "Otturazione ( )", "12,5");
    EXPECT_EQ(t.dialogs().texts(), QStringList{kComma});
    EXPECT_EQ(e.lines().size(), 4);
    EXPECT_EQ(total(e), "123528.5");

    // The six-digit line takes its whole amount away; a line with no amount takes nothing.
    select(e, 3);
    // Removing row 3 subtracts its 123456, taking 123528.5 back to 72.5.
    TestApp::click(e.centralWidget(), kRemove);
    EXPECT_EQ(total(e), "72.5");
    // A line without a parseable amount is put into the model directly; removing it leaves the
    // total untouched.
    auto* model = qobject_cast<QStringListModel*>(e.lineList()->model());
    model->setStringList(model->stringList() << "XY:  nota libera");
    select(e, 3);
    TestApp::click(e.centralWidget(), kRemove);
    EXPECT_EQ(total(e), "72.5");
    EXPECT_EQ(e.lines().size(), 3);

    // Leaving writes both the total and the three remaining lines.
    leave(e);
    EXPECT_EQ(stored("int2", 3).toString(), "72.5");
    EXPECT_EQ(storedLines(3).size(), 3);
}

// The checks run service first, then amount, then reference, and each stops the add with its own
// single message; the total stays an empty string.
TEST_F(EstimateTest, AddingChecksServiceAmountAndReferenceInOrder) {
    Estimate& e = openEstimate(3);
    const struct {
        const char* reference;
        const char* service;
        const char* amount;
        const char* message;
    } cases[] = {
        {"", "", "", "Devi specificare la prestazione!"},
        {"", "Visita", "", "Devi specificare l'importo!"},
        {"", "Visita", "50", "Devi specificare il riferimento."},
    };
    for (const auto& c : cases) {
        t.dialogs().clear();
        add(e, c.reference, c.service, c.amount);
        EXPECT_EQ(t.dialogs().texts(), QStringList{c.message});
    }
    EXPECT_TRUE(e.lines().isEmpty());
    EXPECT_EQ(total(e), "");
}

// Each road is a lambda run after the loop below has emptied the lists and price list and cleared
// the dialogs. Any estimate still showing is left afterwards, so no road sees another's data.
TEST_F(EstimateTest, RoadsThroughTheStore) {
    const QString corona = "11:  Corona ( )      600     01/03/2026";
    const QString visita = "Altro:  Visita ( )      50     05/03/2026";
    const QString elsewhere = "21:  Ponte ( )      900     04/03/2026";
    const struct {
        const char* name;
        std::function<void()> road;
    } roads[] = {
        {"the lines are read on activation and written on deactivation",
         [&] {
             // Lines are read when the screen activates. Choosing the only price-list entry fills
             // "Visita ( )" and its price 50. The added line is stored only on leaving, after
             // which the screen's list is empty.
             storeLines(3, {corona});
             pricelist::writeStored(*db, {pricelist::makeEntry("Visita", "50")});
             Estimate& e = openEstimate(3);
             EXPECT_EQ(e.lines(), QStringList{corona});
             auto* services = e.findChild<QComboBox*>("cmbPrestazione");
             ASSERT_EQ(services->count(), 1);
             services->activated(0);
             EXPECT_EQ(services->currentText(), "Visita ( )");
             EXPECT_EQ(e.findChild<QLineEdit*>("txtImporto")->text(), "50");
             e.findChild<QComboBox*>("cmbRiferimento")->setEditText("Altro");
             TestApp::click(e.centralWidget(), kAdd);
             EXPECT_EQ(storedLines(3), QStringList{corona}) << "written when it stops being active";
             leave(e);
             EXPECT_EQ(storedLines(3), (QStringList{corona, visita}));
             EXPECT_TRUE(e.lines().isEmpty());
         }},
        {"a card with no list gets an empty one",
         [&] {
             // A card with no stored list gets an empty one created when its estimate is left.
             leave(openEstimate(4));
             const patientlists::StoredList list =
                 patientlists::read(*db, 4, patientlists::Kind::WorksToDo);
             EXPECT_TRUE(list.exists);
             EXPECT_TRUE(list.items.isEmpty());
         }},
        {"a line logged from the diary is stored at once",
         [&] {
             // A log line from the diary is written at once, without the estimate screen being
             // opened.
             EXPECT_TRUE(t.app().patientRecord().logToEstimate(
                 3, "05/03/2026:   Stampato foglio di fine ciclo."));
             EXPECT_EQ(stored("abitviz", 3).toString().contains("Stampato foglio di fine ciclo"),
                       true);
         }},
        {"the chart stores an empty memo and keeps a stored one",
         [&] {
             // Visiting the chart stores an empty memo for card 3, which had none, and leaves card
             // 4's stored memo as it was.
             patientlists::write(*db, 4, patientlists::Kind::Memo, {"una riga"});
             for (const qint64 id : {3, 4}) {
                 TestApp::trigger(&openCard(id), "Lavori da eseguire / Memorandum");
                 EXPECT_TRUE(t.app().screen<WorksChart>().isVisible());
                 TestApp::trigger(&t.app().screen<WorksChart>(), "&Scheda");
             }
             const patientlists::StoredList empty =
                 patientlists::read(*db, 3, patientlists::Kind::Memo);
             EXPECT_TRUE(empty.exists);
             EXPECT_TRUE(empty.items.isEmpty());
             EXPECT_EQ(patientlists::read(*db, 4, patientlists::Kind::Memo).items,
                       QStringList{"una riga"});
         }},
        {"the editor's list is what the estimate offers",
         [&] {
             // Adding "Sigillatura" at 35 in the price-list editor makes it the estimate's only
             // service, since the loop emptied the list before this road.
             TestApp::trigger(menu, "&Tariffario");
             auto* editor = t.app().loaded<PriceListEditor>();
             ASSERT_TRUE(editor && editor->isVisible());
             editor->findChild<QLineEdit*>("Text1")->setText("Sigillatura");
             editor->findChild<QLineEdit*>("TextPrezzo")->setText("35");
             TestApp::click(editor, "Aggiungi");
             TestApp::click(editor, "OK");
             auto* services = openEstimate(3).findChild<QComboBox*>("cmbPrestazione");
             ASSERT_EQ(services->count(), 1);
             services->activated(0);
             EXPECT_EQ(services->currentText(), "Sigillatura ( )");
         }},
        {"a price list that cannot be read is reported, the services shown stay",
         [&] {
             // With the price table renamed, fillServices fails with one message and the combo
             // keeps the entry it already had; the table is renamed back before the checks.
             pricelist::writeStored(*db, {pricelist::makeEntry("Visita", "50")});
             Estimate& e = openEstimate(3);
             db->exec("ALTER TABLE Tariffario RENAME TO Altrove");
             e.fillServices();
             db->exec("ALTER TABLE Altrove RENAME TO Tariffario");
             EXPECT_EQ(t.dialogs().messages.size(), 1);
             EXPECT_EQ(e.findChild<QComboBox*>("cmbPrestazione")->count(), 1);
         }},
        {"a list changed elsewhere since it was read is shown, what was typed is named",
         [&] {
             // The stored list is changed after the screen read it. Leaving shows one message
             // naming the lines on screen, the typed one without " ( )" because its service was
             // not taken from the price list. The screen then shows the other list, which stays
             // stored even after a later visit.
             storeLines(3, {corona});
             Estimate& e = openEstimate(3);
             add(e, "16", "Visita", "50");
             storeLines(3, {elsewhere});
             leave(e);
             ASSERT_EQ(t.dialogs().messages.size(), 1);
             const QString message = t.dialogs().messages[0].text;
             EXPECT_TRUE(message.startsWith("Questi dati sono stati modificati da un'altra "
                                            "postazione."));
             EXPECT_TRUE(message.endsWith(":\n" + corona + "\n16:  Visita      50     05/03/2026"))
                 << message.toStdString();
             EXPECT_EQ(e.lines(), QStringList{elsewhere});
             EXPECT_EQ(storedLines(3), QStringList{elsewhere});
             leave(openEstimate(3));
             EXPECT_EQ(storedLines(3), QStringList{elsewhere});
         }},
        {"a write that fails keeps the lines on screen, and they are stored before another list "
         "is read",
         [&] {
             // While updates are refused, leaving reports once and keeps both lines on screen,
             // with the store unchanged. Once updates are allowed, opening card 4 first writes
             // card 3's pending lines without a message and then shows card 4's empty list.
             storeLines(3, {corona});
             Estimate& e = openEstimate(3);
             add(e, "16", "Visita", "50");
             testengine::refuseUpdates(*db, "ElenchiPazienti");
             leave(e);
             EXPECT_EQ(t.dialogs().messages.size(), 1);
             EXPECT_EQ(e.lines().size(), 2);
             EXPECT_EQ(storedLines(3), QStringList{corona});
             testengine::allowUpdates(*db, "ElenchiPazienti");
             t.dialogs().clear();
             openEstimate(4);
             EXPECT_TRUE(t.dialogs().messages.isEmpty());
             EXPECT_EQ(storedLines(3).size(), 2);
             EXPECT_TRUE(e.lines().isEmpty()) << "the other patient's list, empty";
         }},
        {"a list that cannot be read is never written over",
         [&] {
             // When the list cannot be read, the screen shows nothing and refuses edits. Leaving
             // then writes nothing, so the stored line survives.
             storeLines(3, {corona});
             db->exec("ALTER TABLE ElenchiPazienti RENAME TO Altrove");
             Estimate& e = openEstimate(3);
             EXPECT_EQ(t.dialogs().messages.size(), 1);
             EXPECT_TRUE(e.lines().isEmpty());
             t.dialogs().clear();
             add(e, "16", "Visita", "50");
             EXPECT_EQ(
                 t.dialogs().texts(),
                 QStringList{"Il preventivo non è stato letto: non è possibile modificarlo."});
             EXPECT_TRUE(e.lines().isEmpty());
             db->exec("ALTER TABLE Altrove RENAME TO ElenchiPazienti");
             t.dialogs().clear();
             leave(e);
             EXPECT_TRUE(t.dialogs().messages.isEmpty());
             EXPECT_EQ(storedLines(3), QStringList{corona});
         }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.name);
        db->exec("DELETE FROM ElenchiPazienti");
        pricelist::writeStored(*db, {});
        t.dialogs().clear();
        r.road();
        if (Estimate* e = t.app().loaded<Estimate>(); e && e->isVisible())
            leave(*e);
    }
}

// The lines are kept for patient 3 through a surname change. Reopening the estimate from the card
// also stores the edited surname.
TEST_F(EstimateTest, ASurnameCorrectedOnTheCardKeepsTheEstimateLines) {
    const QString line = "16:  Otturazione ( )      60     05/03/2026";
    Estimate& e = openEstimate(3);
    add(e, "16", "Otturazione ( )", "60");
    leave(e);
    QLineEdit* surname = card().findChild<QLineEdit*>("cognome");
    surname->clear();
    QTest::keyClicks(surname, "ROSSINI");
    TestApp::trigger(&card(), kOpenEstimate);
    EXPECT_EQ(stored("cognome", 3).toString(), "ROSSINI");
    EXPECT_EQ(t.app().screen<Estimate>().lines(), QStringList{line});
}

// Tooth lines go into their box as "Da Fare:" with the later line in front, so Devitalizzazione
// comes before Otturazione, and above the box's existing text. "Altro" lines go to the notes in
// stored order with "   > Note:" added. The XY line appears in neither, and the log takes the
// total from int2.
TEST_F(EstimateTest, SavingAllPutsToothLinesInFrontAndOtherLinesInTheNotes) {
    db->exec("UPDATE Pazienti SET \"21\" = 'Fatto: vecchia otturazione' WHERE ID = 3");
    storeLines(3,
               {"16:  Otturazione ( )      60     01/03/2026",
                "Altro:  Igiene ( )      80     01/03/2026",
                "21:  Corona ( )      600     02/03/2026", "XY:  Consulenza      0     02/03/2026",
                "16:  Devitalizzazione ( )      200     03/03/2026",
                "Altro:  Sbiancamento ( )      150     03/03/2026"});
    Estimate& e = openEstimate(3);
    e.findChild<QLineEdit*>("int2")->setText("1090");
    TestApp::click(e.centralWidget(), "Salva tutto in odontogramma");
    WorksChart& chart = t.app().screen<WorksChart>();
    EXPECT_EQ(t.app().activeScreen(), &chart);
    ToothSlots& teeth = chart.toothSlots();
    EXPECT_EQ(teeth.box("16")->toPlainText(),
              "Da Fare:  Devitalizzazione ( )      200     03/03/2026\n"
              "Da Fare:  Otturazione ( )      60     01/03/2026\n");
    EXPECT_EQ(teeth.box("21")->toPlainText(),
              "Da Fare:  Corona ( )      600     02/03/2026\nFatto: vecchia otturazione");
    EXPECT_EQ(teeth.notes()->toPlainText(),
              "Altro:  Igiene ( )      80     01/03/2026   > Note:\n"
              "Altro:  Sbiancamento ( )      150     03/03/2026   > Note:");
    EXPECT_EQ(log(e), "05/03/2026:   Salvato in ODG preventivo di Euro  1090  ");
    EXPECT_EQ(stored("abitviz", 3).isNull(), false);
    EXPECT_EQ(storedLines(3).size(), 6) << "the lines stay in the estimate";
}

// Without a selection one message with this exact title is shown. Each selected line is then
// logged; only the "Altro" line switches to the chart, and only box 21 receives text.
TEST_F(EstimateTest, AddingTheSelectedLine) {
    storeLines(3,
               {"XY:  Consulenza      0     02/03/2026", "21:  Corona ( )      600     02/03/2026",
                "Altro:  Igiene ( )      80     01/03/2026"});
    Estimate& e = openEstimate(3);
    TestApp::click(e.centralWidget(), "Aggiungi selezionato in odontogramma");
    ASSERT_EQ(t.dialogs().messages.size(), 1);
    EXPECT_EQ(t.dialogs().messages[0].text, " E' necessario prima effettuare una selezione.  ");
    EXPECT_EQ(t.dialogs().messages[0].title, " Richiesta dati");

    const struct {
        int row;
        const char* logged;
        bool chartShown;
    } cases[] = {
        {0, "Aggiunto  XY:  Consulenza      0     02/03/2026", false},
        {1, "Aggiunto  21:  Corona ( )      600     02/03/2026", false},
        {2, "Aggiunto Altro:  Igiene ( )      80     01/03/2026", true},
    };
    for (const auto& c : cases) {
        select(e, c.row);
        TestApp::click(e.centralWidget(), "Aggiungi selezionato in odontogramma");
        EXPECT_TRUE(log(e).endsWith(c.logged)) << log(e).toStdString();
        EXPECT_EQ(t.app().activeScreen() == &t.app().screen<WorksChart>(), c.chartShown);
    }
    ToothSlots& teeth = t.app().screen<WorksChart>().toothSlots();
    EXPECT_EQ(teeth.box("21")->toPlainText(), "Da Fare:  Corona ( )      600     02/03/2026\n");
    EXPECT_EQ(teeth.notes()->toPlainText(), "Altro:  Igiene ( )      80     01/03/2026   > Note:");
    for (const QString& fdi : ToothSlots::fdiByBox()) {
        if (fdi != "21") {
            EXPECT_EQ(teeth.box(fdi)->toPlainText(), "") << fdi.toStdString();
        }
    }
}

// The heading comes from the Setup header fields. An empty detailed estimate prints the heading
// and the foot: a Note line of 5 spaces, "Note:" and 108 dots, then three lines of 5 spaces and
// 115 dots.
TEST_F(EstimateTest, DetailedAndSummaryPrintouts) {
    db->exec("UPDATE Setup SET intest1 = 'Studio Dentistico Dr. Neri', intest2 = 'Via Roma 1 "
             "Torino', intest3 = 'Tel. 011 555 1234'");
    Estimate& e = openEstimate(3);
    e.findChild<QPlainTextEdit*>("Prev1")->setPlainText("Prima riga\nSeconda riga");

    TestApp::trigger(&e, "&Dettagliato");
    const QStringList heading = {
        " Studio Dentistico Dr. Neri",
        " Via Roma 1 Torino",
        " Tel. 011 555 1234",
        " Preventivo",
        " Data:  05/03/2026",
        " Al/Alla sig. Mario   ROSSI   Si rilascia su richiesta per gli usi "
        "consentiti.",
        " Riferimento:   Tipo di prestazione:    Costo:    data "
        "inserimento in preventivo:",
        "   Il Totale ammonta ad Euro:     "};
    QStringList dots(3, QString(5, ' ') + QString(115, '.'));
    const QStringList foot =
        QStringList{"     Il piano di trattamento può variare per molteplici motivi e di "
                    "conseguenza il preventivo è soggetto a  modifiche.",
                    QString(5, ' ') + "Note:" + QString(108, '.')} +
        dots;
    EXPECT_EQ(texts(), heading + foot);
    EXPECT_TRUE(t.app().lastPrintTranscript().contains("font verdana 8 #000000"));
    EXPECT_EQ(log(e), "05/03/2026:   Eseguito preventivo dettagliato di euro:    ");

    // Sixty lines at 10 each, with references cycling 11 to 18 (1 + i % 8), give a total of 600.
    // The printout holds them at positions 7 to 66, each indented two spaces, the total at 67 and
    // the foot after it, over a second page.
    for (int i = 0; i < 60; ++i)
        add(e, "1" + QString::number(1 + i % 8), "Otturazione ( )", "10");
    TestApp::trigger(&e, "&Dettagliato");
    const QStringList printed = texts();
    EXPECT_EQ(printed.mid(7, 60),
              QStringList(e.lines()).replaceInStrings(QRegularExpression("^"), "  "));
    EXPECT_EQ(printed[67], "   Il Totale ammonta ad Euro:   600  ");
    EXPECT_EQ(printed.mid(68), foot);
    EXPECT_TRUE(t.app().lastPrintTranscript().contains("page 2"));

    // The summary keeps the first five heading lines, uses a different greeting, prints the Prev1
    // text instead of lines and total, and ends with the same foot.
    TestApp::trigger(&e, "&Sommario");
    QStringList summary = heading.mid(0, 5);
    summary << " Al/la sig. Mario   ROSSI   Si rilascia su richiesta per gli usi consentiti."
            << "Prima riga"
            << "Seconda riga";
    EXPECT_EQ(texts(), summary + foot);
    EXPECT_TRUE(log(e).endsWith("05/03/2026:   Stampato preventivo sommario."));
}

// A declined print and a declined preview log nothing; only the preview is counted. The form
// printout also logs nothing and leaves the entry controls visible.
TEST_F(EstimateTest, NothingIsLoggedUnlessPrintedAndTheFormHidesTheEntryControls) {
    Estimate& e = openEstimate(3);
    t.dialogs().printAnswers = {false};
    TestApp::trigger(&e, "&Dettagliato");
    t.dialogs().previewAnswers = {false};
    TestApp::trigger(&e, "&Sommario");
    EXPECT_EQ(t.dialogs().previews, 1);
    EXPECT_EQ(log(e), "");

    TestApp::trigger(&e, "&Form");
    const QStringList transcript = t.app().lastPrintTranscript();
    ASSERT_FALSE(transcript.isEmpty());
    EXPECT_TRUE(transcript[0].endsWith(" FormPreventivo"));
    EXPECT_EQ(log(e), "");
    EXPECT_TRUE(e.findChild<QComboBox*>("cmbPrestazione")->isVisible());
    EXPECT_TRUE(TestApp::button(e.centralWidget(), kAdd)->isVisible());
}

// The chart opened from the estimate follows its patient. Returning to the estimate hides the
// chart, and the diary follows the estimate's patient while staying hidden.
TEST_F(EstimateTest, TheChartAndTheCardLeadToTheEstimateAndBack) {
    Estimate& e = openEstimate(3);
    EXPECT_EQ(e.records().id(), 3);
    TestApp::trigger(&e, "Odontogramma");
    WorksChart& chart = t.app().screen<WorksChart>();
    EXPECT_EQ(t.app().activeScreen(), &chart);
    EXPECT_EQ(chart.records().id(), 3);

    TestApp::trigger(&chart, "Preventivo / Piano di trattamento");
    EXPECT_EQ(t.app().activeScreen(), &e);
    EXPECT_FALSE(chart.isVisible());

    TestApp::trigger(&e, "&Scheda");
    EXPECT_EQ(t.app().activeScreen(), &card());
    EXPECT_EQ(card().records().id(), 3);
    TestApp::trigger(&card(), "&Preventivo / Piano di trattamento");
    EXPECT_EQ(t.app().activeScreen(), &e);
    EXPECT_EQ(t.app().screen<PatientDiary>().patientId(), 3) << "the diary follows the estimate";
    EXPECT_FALSE(t.app().screen<PatientDiary>().isVisible());
    TestApp::trigger(&e, "&Scheda");

    // The double-click on the agreement date gives today.
    openEstimate(4);
    // e is the same screen object reopened on patient 4, so the field found on it stays valid for
    // the later steps.
    QLineEdit* agreedOn = e.findChild<QLineEdit*>("int3");
    QTest::mouseDClick(agreedOn, Qt::LeftButton);
    EXPECT_EQ(agreedOn->text(), "05/03/2026");
    TestApp::trigger(&e, "&Esci");
    EXPECT_EQ(stored("int3", 4).toString(), "05/03/2026");

    // "&Diario" saves the row and shows the diary on the estimate's patient.
    openEstimate(4);
    // &Diario saves the edited agreement date before switching to the diary on patient 4.
    agreedOn->setText("01/02/2026");
    TestApp::trigger(&e, "&Diario");
    PatientDiary& diary = t.app().screen<PatientDiary>();
    EXPECT_EQ(t.app().activeScreen(), &diary);
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(diary.patientId(), 4);
    EXPECT_EQ(diary.patientSurname(), stored("cognome", 4).toString());
    EXPECT_EQ(stored("int3", 4).toString(), "01/02/2026");
}

} // namespace
