// SPDX-License-Identifier: GPL-3.0-or-later

#include "chart/WorksChart.h"
#include "clinical/ClinicalRecord.h"
#include "common/ItalianFormats.h"
#include "documents/Estimate.h"
#include "ledger/PatientDiary.h"
#include "ledger/TreatmentEntry.h"
#include "practice/PriceList.h"
#include "registry/PatientCard.h"
#include "shell/MainMenu.h"
#include "store/Recordset.h"
#include "support/CardFixture.h"
#include "ui/RecordsetTableModel.h"
#include "ui/ToothSlots.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace {

// Date the form boxes, chart slots, notes and log lines are expected to show as today; the ledger
// stores the same day as 2026-03-05.
const QString kToday = QStringLiteral("05/03/2026");
// Captions of the two entry buttons that store the row and mark the chart as done or in progress;
// TestApp::click finds buttons by their text, so these must match the captions character for
// character, quotes included.
const QString kDone = QStringLiteral("Registra \"Eseguito\" in Odontogramma");
const QString kInProgress = QStringLiteral("Registra \"In Corso\" in Odontogramma");

// Adds helpers on top of CardFixture: they open the diary and its entry form from a patient card,
// fill the entry's boxes and combos, and read rows of the Fatti ledger back with plain SQL.
class DiaryTest : public CardFixture {
protected:
    void SetUp() override {
        CardFixture::SetUp();
        // Seeds three services, so a new entry's service list holds three items. The empty price
        // of Corona lets a test store a row with no charged amount.
        pricelist::writeStored(*db, {pricelist::makeEntry("Visita", "30"),
                                     pricelist::makeEntry("Otturazione", "60"),
                                     pricelist::makeEntry("Corona", "")});
    }
    // The diary screen as the app holds it, whether or not it is shown; tests that need it visible
    // go through openDiary.
    PatientDiary& diary() { return t.app().screen<PatientDiary>(); }
    // The diary on a patient, reached from the card.
    PatientDiary& openDiary(qint64 id) {
        // Triggering the card's Diario action and then settling lets queued events run, so the
        // diary is shown before it is checked and returned.
        TestApp::trigger(&openCard(id), "&Diario");
        TestApp::settle();
        EXPECT_TRUE(diary().isVisible());
        return diary();
    }
    // Clicking Inserimento dati on the diary loads a fresh entry form; settling lets it be shown
    // before loaded<TreatmentEntry>() is checked.
    TreatmentEntry& newEntry() {
        TestApp::click(&diary(), "Inserimento dati");
        TestApp::settle();
        TreatmentEntry* entry = t.app().loaded<TreatmentEntry>();
        EXPECT_TRUE(entry && entry->isVisible());
        return *entry;
    }
    // The name is streamed into the failure message, so a missing box names itself in the test
    // output.
    QLineEdit* box(QWidget* window, const QString& name) {
        auto* edit = window->findChild<QLineEdit*>(name);
        EXPECT_TRUE(edit) << name.toStdString();
        return edit;
    }
    QComboBox* combo(TreatmentEntry& entry, const QString& name) {
        return entry.findChild<QComboBox*>(name);
    }
    // The reference combo is set first, then the service is picked by its list text. ASSERT stops
    // the test when the text is absent, because chooseEntry is then given an index of -1.
    void choose(TreatmentEntry& entry, const QString& reference, const QString& description) {
        combo(entry, "Riferimento")->setCurrentText(reference);
        QComboBox* list = combo(entry, "Elenco prestazioni");
        const int index = list->findText(description);
        ASSERT_GE(index, 0) << description.toStdString();
        entry.chooseEntry(index);
    }
    // The condition is pasted into the SQL as written; the default TRUE counts every ledger row,
    // for any patient.
    qint64 rowCount(const QString& condition = "TRUE") {
        return db->scalar("SELECT COUNT(*) FROM Fatti WHERE " + condition).toLongLong();
    }
    // Returns the column of the newest matching row, highest ID first, so after a save it reads
    // the row just stored. The column name is quoted because names such as "Prestazione eseguita"
    // contain a space.
    QVariant ledger(const QString& column, const QString& condition = "TRUE") {
        return db->scalar("SELECT \"" + column + "\" FROM Fatti WHERE " + condition +
                          " ORDER BY ID DESC LIMIT 1");
    }
    // Tooth slots and notes columns hold HTML; converting through QTextDocumentFragment lets tests
    // compare plain text, with paragraphs as newlines.
    QString slotText(const QString& column, qint64 id) {
        return QTextDocumentFragment::fromHtml(stored(column, id).toString()).toPlainText();
    }
    // Writes a ledger row straight into the table with the fixed description 'Altro:  voce'.
    // Amounts are raw stored values, so callers pass units(...) for a figure or a null QVariant
    // for an empty cell.
    void insertRow(qint64 id, const QString& patient, const QVariant& charged, const QVariant& paid,
                   const QVariant& invoiced = {}) {
        db->exec("INSERT INTO Fatti (ID, CodicePaziente, \"Prestazione eseguita\", Dovuto, Pagato, "
                 "Fatturato) VALUES (?, ?, 'Altro:  voce', ?, ?, ?)",
                 {id, patient, charged, paid, invoiced});
    }
    // Sets the Setup column C24 to 1 or 0 on every Setup row; YearlyRecall and
    // AnOpenRowWritesOnlyTheDiarysPatient read its effect on the recall date.
    void setYearlyRecall(bool on) { db->exec("UPDATE Setup SET C24 = ?", {on ? 1 : 0}); }
};

// Converts euros into the integer units the ledger stores, ten thousand to the euro: units(60) is
// 600000 and units(-3) is -30000. qRound64 absorbs floating error such as 0.1*10000.
qint64 units(double euro) {
    return qRound64(euro * 10000);
}

// Renaming the price table makes the refill fail. One message is expected and the three services
// already listed stay. The table is renamed back before the test ends.
TEST_F(DiaryTest, AServiceListThatCannotBeReadIsReportedAndTheListShownStays) {
    openDiary(3);
    TreatmentEntry& entry = newEntry();
    ASSERT_EQ(combo(entry, "Elenco prestazioni")->count(), 3);
    db->exec("ALTER TABLE Tariffario RENAME TO Altrove");
    t.dialogs().clear();
    entry.fillPriceList();
    EXPECT_EQ(t.dialogs().messages.size(), 1);
    EXPECT_EQ(combo(entry, "Elenco prestazioni")->count(), 3);
    db->exec("ALTER TABLE Altrove RENAME TO Tariffario");
}

// Walks one treatment from end to end: open the diary, add an entry, choose a tooth service, pay
// part of it and store it as done. It then checks the ledger row, the grid, the diary totals, the
// card's marks and the chart slot.
TEST_F(DiaryTest, TreatmentFromSearchToChart) {
    PatientDiary& d = openDiary(3);
    EXPECT_EQ(d.patientId(), 3);
    EXPECT_EQ(d.patientName(), "Mario");
    EXPECT_EQ(d.patientSurname(), "ROSSI");
    EXPECT_FALSE(card().isVisible());

    TreatmentEntry& entry = newEntry();
    EXPECT_EQ(box(&entry, "Nome")->text(), "Mario");
    EXPECT_EQ(box(&entry, "Data")->text(), kToday);
    // Reference 16 with the item "Otturazione ( )" builds the description "16:  Otturazione ( )",
    // two spaces after the colon, and copies the list price 60 into Dovuto.
    choose(entry, "16", "Otturazione ( )");
    EXPECT_EQ(box(&entry, "Prestazione eseguita")->text(), "16:  Otturazione ( )");
    EXPECT_EQ(box(&entry, "Dovuto")->text(), "60");
    EXPECT_EQ(combo(entry, "Elenco prestazioni")->count(), 0) << "emptied after a choice";
    // keyClicks goes through the box's key handling, unlike setText, so the amount arrives as if
    // typed.
    QTest::keyClicks(box(&entry, "Pagato"), "20");
    TestApp::click(&entry, kDone);
    TestApp::settle();

    // Storing unloads the entry form and brings the diary back with its grid reloaded.
    EXPECT_FALSE(t.app().loaded<TreatmentEntry>());
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(ledger("CodicePaziente").toString(), "3");
    EXPECT_EQ(ledger("Nome").toString(), "Mario");
    EXPECT_EQ(ledger("Cognome").toString(), "ROSSI");
    EXPECT_EQ(ledger("Data").toString(), "2026-03-05");
    // DateDiffer holds the day-number text that fmt::dayNumberText gives for the same date.
    EXPECT_EQ(ledger("DateDiffer").toString(), fmt::dayNumberText(QDate(2026, 3, 5)));
    EXPECT_EQ(ledger("Prestazione eseguita").toString(), "16:  Otturazione ( )");
    EXPECT_EQ(ledger("Dovuto").toLongLong(), units(60));
    EXPECT_EQ(ledger("Pagato").toLongLong(), units(20));

    ASSERT_EQ(d.grid().rowCount(), 1);
    EXPECT_EQ(d.grid().data(d.grid().index(0, 1)).toString(), "16:  Otturazione ( )");
    // Totals for one row: charged 60, paid 20. The balance is 60 - 20 = 40, and what is left to
    // invoice is paid minus invoiced, 20 - 0 = 20.
    EXPECT_EQ(box(&d, "Totale dovuto")->text(), "€ 60,00");
    EXPECT_EQ(box(&d, "Totale Pagato")->text(), "€ 20,00");
    EXPECT_EQ(box(&d, "Deve a saldo")->text(), "€ 40,00");
    EXPECT_EQ(d.balanceDueText(), "€ 40,00");
    EXPECT_EQ(box(&d, "Da fatturare")->text(), "€ 20,00");

    // The card's marks are pending edits, stored with the card's next save.
    ASSERT_TRUE(card().writePendingEdits());
    // BOLLO reads DEVE while something is owed, and daf holds the to-invoice text shown in the
    // diary.
    EXPECT_EQ(stored("BOLLO", 3).toString(), "DEVE");
    EXPECT_EQ(stored("daf", 3).toString(), "€ 20,00");
    // The slot line starts with the status, then the description without the tooth prefix, then
    // the price and the date.
    EXPECT_TRUE(slotText("16", 3).startsWith("Fatto:  Otturazione ( )      60     05/03/2026"))
        << slotText("16", 3).toStdString();
    WorksChart& chart = t.app().screen<WorksChart>();
    // The chart reads the same slot back as Done through ToothSlots::statusOf.
    EXPECT_EQ(ToothSlots::statusOf(chart.toothSlots().box("16")->toPlainText()),
              ToothSlots::Status::Done);
}

// For each case the test empties the ledger, sets every patient's marks to 'x', inserts the case
// rows and requeries the diary for patient 3. Because the marks start as 'x', each case proves
// they were rewritten.
TEST_F(DiaryTest, FiguresOfTheRowsShown) {
    const struct {
        const char* name;
        QList<QVariantList> rows; // patient, charged, paid, invoiced
        // Totals are empty only when there are no rows; with rows they show "€ 0,00" even when the
        // sum is zero.
        const char* charged;
        const char* paid;
        const char* invoiced;
        // Charged minus paid, left empty when negative: 100 charged and 150 paid gives "".
        const char* balance;
        // Paid minus invoiced, which can go below zero: 50 paid and 80 invoiced gives "-€ 30,00".
        const char* toInvoice;
        // DEVE only when the balance is above zero, otherwise empty.
        const char* debtor;
    } cases[] = {
        {"no rows", {}, "", "", "", "€ 0,00", "€ 0,00", ""},
        {"charged, then paid more",
         {{"3", units(100), {}, {}}, {"3", {}, units(150), {}}},
         "€ 100,00",
         "€ 150,00",
         "€ 0,00",
         "",
         "€ 150,00",
         ""},
        {"a debtor",
         {{"3", units(200), units(50), {}}},
         "€ 200,00",
         "€ 50,00",
         "€ 0,00",
         "€ 150,00",
         "€ 50,00",
         "DEVE"},
        {"paid in full",
         {{"3", units(80), units(80), {}}},
         "€ 80,00",
         "€ 80,00",
         "€ 0,00",
         "€ 0,00",
         "€ 80,00",
         ""},
        {"an invoice row",
         {{"3", units(100), units(100), {}}, {"3", {}, {}, units(60)}},
         "€ 100,00",
         "€ 100,00",
         "€ 60,00",
         "€ 0,00",
         "€ 40,00",
         ""},
        {"more invoiced than paid",
         {{"3", {}, units(50), units(80)}},
         "€ 0,00",
         "€ 50,00",
         "€ 80,00",
         "",
         "-€ 30,00",
         ""},
        {"exact decimals",
         {{"3", 1000, {}, {}}, {"3", 2000, {}, {}}},
         "€ 0,30",
         "€ 0,00",
         "€ 0,00",
         "€ 0,30",
         "€ 0,00",
         "DEVE"},
        {"cash and other patients ignored",
         {{"", units(500), {}, {}}, {"4", units(70), {}, {}}, {"3", units(10), units(10), {}}},
         "€ 10,00",
         "€ 10,00",
         "€ 0,00",
         "€ 0,00",
         "€ 10,00",
         ""},
    };
    PatientDiary& d = diary();
    // The Fatal tester watches the grid model through every requery below and aborts at the first
    // broken index or signal.
    QAbstractItemModelTester tester(&d.grid(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const auto& c : cases) {
        db->exec("DELETE FROM Fatti");
        db->exec("UPDATE Pazienti SET BOLLO = 'x', daf = 'x'");
        // IDs restart at 101 in each case, which is safe because the table was just emptied.
        qint64 id = 100;
        for (const QVariantList& r : c.rows)
            insertRow(++id, r[0].toString(), r[1], r[2], r[3]);
        // setPatient followed by requery reloads the grid and totals with no card open, which is
        // the case the marks check below relies on.
        d.setPatient(3, "Mario", "ROSSI");
        d.requery();
        EXPECT_EQ(box(&d, "Totale dovuto")->text(), c.charged) << c.name;
        EXPECT_EQ(box(&d, "Totale Pagato")->text(), c.paid) << c.name;
        EXPECT_EQ(box(&d, "Totale Fatturato")->text(), c.invoiced) << c.name;
        EXPECT_EQ(box(&d, "Deve a saldo")->text(), c.balance) << c.name;
        EXPECT_EQ(box(&d, "Da fatturare")->text(), c.toInvoice) << c.name;
        // The card does not stand on the patient: the marks go straight into its row.
        EXPECT_EQ(stored("BOLLO", 3).toString(), c.debtor) << c.name;
        EXPECT_EQ(stored("daf", 3).toString(), c.toInvoice) << c.name;
        // Patient 4 keeps 'x', so only the diary's patient is written.
        EXPECT_EQ(stored("BOLLO", 4).toString(), "x") << c.name;
    }
}

// Row 7's description starts with "25:  ". The grid's ID column header is checked for its length
// and colour. A click on the amount cell must not open the row, while openRow(0) loads it with
// reference 25.
TEST_F(DiaryTest, GridHeaderAndOnlyTheModifyColumnOpensARow) {
    insertRow(7, "3", units(12), {});
    db->exec("UPDATE Fatti SET \"Prestazione eseguita\" = '25:  Estrazione' WHERE ID = 7");
    PatientDiary& d = openDiary(3);
    EXPECT_EQ(d.grid().headerData(PatientDiary::kIdColumn, Qt::Horizontal).toString().size(), 52);
    EXPECT_EQ(d.grid()
                  .headerData(PatientDiary::kIdColumn, Qt::Horizontal, Qt::BackgroundRole)
                  .value<QColor>(),
              QColor(128, 128, 255));
    auto* grid = d.findChild<QTableView*>("Griglia");
    const QRect amount = grid->visualRect(d.grid().index(0, 2)); // "12" is no row ID
    // A click outside the modify column must leave no entry form loaded.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, amount.center());
    EXPECT_FALSE(t.app().loaded<TreatmentEntry>());
    d.openRow(0);
    TreatmentEntry* entry = t.app().loaded<TreatmentEntry>();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->records().id(), 7);
    // The reference combo is filled from the description's prefix before ":  ".
    EXPECT_EQ(combo(*entry, "Riferimento")->currentText(), "25");
}

// Each case clears three tooth slots, sets the patient's Odontotecnici notes and closes any loaded
// chart. It then stores its steps through the entry form. The chosen column of patient 3 must
// match, and patient 4's must stay empty.
TEST_F(DiaryTest, ChartAndNotesLines) {
    struct Step {
        const char* reference;
        const char* description;
        const char* charged;
        QString button;
    };
    const struct {
        const char* name;
        const char* notesBefore;
        QList<Step> steps;
        const char* column; // the slot or notes column looked at
        const char* expected;
    } cases[] = {
        {"done on a tooth",
         "",
         {{"16", "16:  Otturazione ( )", "60", kDone}},
         "16",
         "Fatto:  Otturazione ( )      60     05/03/2026\n"},
        {"in progress on a tooth",
         "",
         {{"16", "16:  Otturazione ( )", "60", kInProgress}},
         "16",
         "In Corso:  Otturazione ( )      60     05/03/2026\n"},
        {"tooth 83 twice, newest first",
         "",
         {{"83", "83:  Visita ( )", "30", kDone}, {"83", "83:  Corona ( )", "", kDone}},
         "83",
         "Fatto:  Corona ( )           05/03/2026\nFatto:  Visita ( )      30     05/03/2026\n"},
        {"the neighbour untouched", "", {{"83", "83:  Visita ( )", "30", kDone}}, "84", ""},
        {"Altro on empty notes",
         "",
         {{"Altro", "Altro:  Visita ( )", "", kDone}},
         "Odontotecnici",
         "05/03/2026  Eseguito:  Altro:  Visita ( )"},
        {"Altro after notes",
         "lavoro",
         {{"Altro", "Altro:  Visita ( )", "", kInProgress}},
         "Odontotecnici",
         "lavoro\n05/03/2026  In corso:  Altro:  Visita ( )"},
    };
    for (const auto& c : cases) {
        // Sets the notes column from the case, so a case can start with text already in the notes.
        db->exec(
            "UPDATE Pazienti SET \"83\" = NULL, \"84\" = NULL, \"16\" = NULL, Odontotecnici = ? "
            "WHERE ID = 3",
            {QString::fromUtf8(c.notesBefore)});
        // A chart still loaded from the previous case is closed, so each case starts from the card
        // data just written.
        if (WorksChart* chart = t.app().loaded<WorksChart>())
            t.app().closeScreen(*chart);
        TestApp::settle();
        PatientDiary& d = openDiary(3);
        for (const Step& s : c.steps) {
            TreatmentEntry& entry = newEntry();
            combo(entry, "Riferimento")->setCurrentText(s.reference);
            // setText bypasses the description key filter, which refuses typing while no reference
            // prefix is present.
            box(&entry, "Prestazione eseguita")->setText(s.description);
            box(&entry, "Dovuto")->setText(s.charged);
            TestApp::click(&entry, s.button);
            TestApp::settle();
        }
        EXPECT_EQ(slotText(c.column, 3).toStdString(), c.expected) << c.name;
        EXPECT_EQ(slotText(c.column, 4), "") << c.name;
        // Hiding the diary lets the next case's openDiary show it again from the card.
        t.app().hide(d);
    }
}

// Note with an empty description shows nothing. With a description, a dated "Importante" line goes
// to the remember column and a message reports it. The form stays open and no ledger row is
// stored.
TEST_F(DiaryTest, NoteGoesToTheClinicalRecordAndLeavesTheRowPending) {
    openDiary(3);
    TreatmentEntry& entry = newEntry();
    TestApp::click(&entry, "Note");
    EXPECT_TRUE(t.dialogs().messages.isEmpty()) << "an empty description does nothing";
    box(&entry, "Prestazione eseguita")->setText("Altro:  allergia");
    TestApp::click(&entry, "Note");
    EXPECT_EQ(t.dialogs().texts(),
              QStringList{" La dicitura  05/03/2026  Importante:  Altro:  allergia E' stata "
                          "riportata tra le note in cartella clinica. Sarà automaticamente "
                          "inserita nel foglio di fine ciclo lavori da stampare e far firmare al "
                          "paziente."});
    // The remember text starts with three spaces before the date.
    EXPECT_EQ(slotText("remember", 3), "   05/03/2026  Importante:  Altro:  allergia");
    EXPECT_TRUE(entry.isVisible());
    EXPECT_EQ(rowCount(), 0);
}

// Typing or pasting into the description needs a reference prefix such as "Altro:  " or "16:  ".
// In an empty box the key is refused with kNeedsReference. Text with no prefix is cleared with no
// message by an editing key. Navigation and copy keys pass.
TEST_F(DiaryTest, DescriptionKeyFilter) {
    const struct {
        const char* name;
        const char* before;
        std::function<void(QLineEdit*)> act;
        const char* after;
        bool message;
    } cases[] = {
        {"typing into an empty box", "", [](QLineEdit* e) { QTest::keyClicks(e, "x"); }, "", true},
        {"pasting into an empty box", "",
         [](QLineEdit* e) {
             // Paste goes through the system clipboard, so its text is set before the key
             // sequence.
             QGuiApplication::clipboard()->setText("Visita");
             QTest::keySequence(e, QKeySequence::Paste);
         },
         "", true},
        {"after Altro", "Altro:  ", [](QLineEdit* e) { QTest::keyClicks(e, "x"); }, "Altro:  x",
         false},
        {"after a tooth", "16:  ", [](QLineEdit* e) { QTest::keyClicks(e, "x"); }, "16:  x", false},
        {"Backspace after a tooth", "16:  a",
         [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Backspace); }, "16:  ", false},
        {"no reference", "Visita", [](QLineEdit* e) { QTest::keyClicks(e, "x"); }, "", false},
        {"Delete with no reference", "Visita",
         [](QLineEdit* e) {
             // With the cursor at the start, Delete would remove only the first letter, yet the
             // whole unprefixed text is expected to be cleared.
             e->setCursorPosition(0);
             QTest::keyClick(e, Qt::Key_Delete);
         },
         "", false},
        {"navigation passes", "Visita", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Left); },
         "Visita", false},
        {"copy passes", "Visita",
         [](QLineEdit* e) {
             e->selectAll();
             QTest::keySequence(e, QKeySequence::Copy);
         },
         "Visita", false},
    };
    openDiary(3);
    TreatmentEntry& entry = newEntry();
    QLineEdit* description = box(&entry, "Prestazione eseguita");
    for (const auto& c : cases) {
        t.dialogs().clear();
        // setText bypasses the filter, so each case starts from its own text before the key is
        // sent.
        description->setText(c.before);
        description->setFocus();
        c.act(description);
        EXPECT_EQ(description->text(), c.after) << c.name;
        EXPECT_EQ(t.dialogs().texts(),
                  c.message ? QStringList{TreatmentEntry::kNeedsReference} : QStringList{})
            << c.name;
    }
}

// Amount boxes take a dot for decimals: a comma gives one message, and letters, a second dot,
// fifteen digits or five decimals give another. 31/02/2026 is refused as a date.
TEST_F(DiaryTest, ValueChecks) {
    const QString comma = "Prima dei decimali deve essere utilizzato il punto e non la virgola.";
    const QString characters = "I caratteri immessi non sono validi!";
    const struct {
        const char* box;
        const char* typed;
        QString message; // empty: accepted
    } cases[] = {
        {"Dovuto", "12.50", {}},           {"Dovuto", "-3", {}},
        {"Dovuto", "12,50", comma},        {"Pagato", "1,250", comma},
        {"Fatturato", "5,5", comma},       {"Dovuto", "12a", characters},
        {"Dovuto", "1.2.3", characters},   {"Dovuto", "123456789012345", characters},
        {"Pagato", "0.12345", characters}, {"Data", "31/02/2026", "Data errata!"},
    };
    openDiary(3);
    // x grows on each case, so every mouse move goes to a point the pointer is not already on.
    int x = 0;
    for (const auto& c : cases) {
        // "Salva" with no pointer movement refuses a bad amount, keeping what was typed.
        TreatmentEntry& entry = newEntry();
        t.dialogs().clear();
        // Date cases skip the Salva path and go straight to the pointer-movement check.
        const bool isDate = QString(c.box) == "Data";
        if (!isDate) {
            box(&entry, c.box)->setText(c.typed);
            box(&entry, "Prestazione eseguita")->setText("Altro:  prova");
            TestApp::click(&entry, "Salva");
            TestApp::settle();
            // An accepted amount stores the row and unloads the form, so the loop goes on with a
            // fresh form.
            if (c.message.isEmpty()) {
                EXPECT_FALSE(t.app().loaded<TreatmentEntry>()) << c.typed;
                continue;
            }
            EXPECT_EQ(t.dialogs().texts(), QStringList{c.message}) << c.typed;
            ASSERT_TRUE(t.app().loaded<TreatmentEntry>()) << c.typed;
            EXPECT_EQ(box(&entry, c.box)->text(), c.typed);
        }
        // On pointer movement the failing box is emptied.
        t.dialogs().clear();
        box(&entry, c.box)->setText(c.typed);
        // Moving the pointer over the central widget triggers the check on the box just set.
        QTest::mouseMove(entry.centralWidget(), QPoint(3 + ++x, 3));
        EXPECT_EQ(t.dialogs().texts(), QStringList{c.message}) << c.typed;
        EXPECT_EQ(box(&entry, c.box)->text(), "") << c.typed;
        // Annulla discards the refused form, so no row from it reaches the ledger.
        TestApp::click(&entry, "Annulla");
        TestApp::settle();
    }
    EXPECT_EQ(rowCount(), 2) << "only the two accepted amounts were stored";
    // The newest negative row proves that "-3" was stored as -30000 units.
    EXPECT_EQ(ledger("Dovuto", "Dovuto < 0").toLongLong(), units(-3));
}

// Emptying Dovuto on an existing row and storing it as done is refused with a warning. The typed
// description stays, the stored amount stays 12 and the tooth slot stays empty.
TEST_F(DiaryTest, EmptiedAmountIsRefusedWithEverythingKept) {
    insertRow(7, "3", units(12), units(5));
    PatientDiary& d = openDiary(3);
    d.openRow(0);
    TreatmentEntry* entry = t.app().loaded<TreatmentEntry>();
    ASSERT_TRUE(entry);
    box(entry, "Dovuto")->clear();
    combo(*entry, "Riferimento")->setCurrentText("16");
    box(entry, "Prestazione eseguita")->setText("16:  Corona");
    TestApp::click(entry, kDone);
    TestApp::settle();
    ASSERT_EQ(t.dialogs().messages.size(), 1);
    EXPECT_TRUE(t.dialogs().messages[0].text.startsWith("ATTENZIONE! Quando si modifica"));
    EXPECT_TRUE(entry->isVisible());
    EXPECT_EQ(box(entry, "Prestazione eseguita")->text(), "16:  Corona");
    EXPECT_EQ(ledger("Dovuto").toLongLong(), units(12));
    EXPECT_EQ(slotText("16", 3), "") << "nothing is written before the row is stored";
}

// Annulla on a new row stores nothing, and Esci on an edited row keeps the stored 12. Cancella
// asks first: No keeps the row, Yes deletes it and empties the grid. Closing every screen with a
// new row open stores nothing.
TEST_F(DiaryTest, DiscardingAndDeleting) {
    insertRow(7, "3", units(12), {});
    PatientDiary& d = openDiary(3);

    TreatmentEntry* entry = &newEntry();
    box(entry, "Prestazione eseguita")->setText("Altro:  nuovo");
    TestApp::click(entry, "Annulla");
    TestApp::settle();
    EXPECT_EQ(rowCount(), 1) << "Annulla on a new row";

    d.openRow(0);
    entry = t.app().loaded<TreatmentEntry>();
    box(entry, "Dovuto")->setText("99");
    TestApp::click(entry, "Esci");
    TestApp::settle();
    EXPECT_EQ(ledger("Dovuto").toLongLong(), units(12)) << "Esci on an edited row";

    d.openRow(0);
    entry = t.app().loaded<TreatmentEntry>();
    // The queued answer is given to the next question shown, here Cancella's confirmation.
    t.dialogs().answers = {Dialogs::Answer::No};
    TestApp::click(entry, "Cancella");
    EXPECT_EQ(t.dialogs().messages.last().text, "Cancellare tutti i dati inseriti?");
    EXPECT_EQ(t.dialogs().messages.last().title, "Attenzione!");
    EXPECT_EQ(rowCount(), 1);
    t.dialogs().answers = {Dialogs::Answer::Yes};
    TestApp::click(entry, "Cancella");
    TestApp::settle();
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(d.grid().rowCount(), 0);

    entry = &newEntry();
    box(entry, "Prestazione eseguita")->setText("Altro:  mai");
    box(entry, "Dovuto")->setText("5");
    t.app().closeAll();
    TestApp::settle();
    EXPECT_EQ(rowCount(), 0) << "close-all with a new row open";
}

// Runs with the print question answered No, then Yes. A description in the box blocks Fine ciclo.
// With the box cleared it asks, stores one kEndOfCycle row, sets trattamparodontale at once, and
// leaves motiv "Concluso" pending until the card is written.
TEST_F(DiaryTest, EndOfCycle) {
    for (const bool print : {false, true}) {
        db->exec("DELETE FROM Fatti");
        db->exec("UPDATE Pazienti SET motiv = NULL, trattamparodontale = 0 WHERE ID = 3");
        openDiary(3);
        TreatmentEntry& entry = newEntry();
        box(&entry, "Prestazione eseguita")->setText("Altro:  qualcosa");
        t.dialogs().clear();
        TestApp::click(&entry, "Fine ciclo");
        EXPECT_TRUE(entry.isVisible()) << "a description stops it";
        EXPECT_EQ(rowCount(), 0);

        box(&entry, "Prestazione eseguita")->clear();
        t.dialogs().answers = {print ? Dialogs::Answer::Yes : Dialogs::Answer::No};
        TestApp::click(&entry, "Fine ciclo");
        TestApp::settle();
        EXPECT_EQ(
            t.dialogs().texts(),
            QStringList{" Vuoi anche stampare il foglio di fine ciclo da consegnare al paziente?"});
        EXPECT_EQ(t.dialogs().messages[0].title, "Attenzione!");
        EXPECT_EQ(rowCount(), 1);
        EXPECT_EQ(ledger("Prestazione eseguita").toString(), TreatmentEntry::kEndOfCycle);
        // The end-of-cycle description is 75 characters long.
        EXPECT_EQ(TreatmentEntry::kEndOfCycle.size(), 75);
        // Read straight from the table, before writePendingEdits, so this flag is written at once.
        EXPECT_TRUE(stored("trattamparodontale", 3).toBool());
        ASSERT_TRUE(card().writePendingEdits());
        EXPECT_EQ(stored("motiv", 3).toString(), "Concluso");
        t.app().hide(diary());
    }
}

// The diary's Foglio di Fine Ciclo adds "Stampato foglio di fine ciclo" with the balance, 200 - 50
// = 150, to the estimate's abitviz log only when the sheet is really printed. Answering No or
// closing the preview logs nothing.
TEST_F(DiaryTest, EndOfCycleSheetIsLoggedOnlyOnceReallyPrinted) {
    const QString intro = " Questo foglio viene consegnato al termine di ogni ciclo di cure. "
                          "Contiene IMPORTANTI consigli e pro-memoria" +
                          QString(15, ' ');
    const QString logged = kToday + ":   Stampato foglio di fine ciclo. Deve: € 150,00";
    // Reads the abitviz log box on the Estimate screen, where the printed-sheet lines are added.
    auto estimateLog = [this] {
        return t.app().screen<Estimate>().findChild<QTextEdit*>("abitviz")->toPlainText();
    };
    db->exec("UPDATE Pazienti SET remember = 'Allergia alla penicillina' WHERE ID = 3");
    insertRow(1, "3", units(200), units(50));
    const struct {
        const char* name;
        QList<Dialogs::Answer> answers;
        QList<bool> previews;
        QString log;
    } cases[] = {
        {"No to the question", {Dialogs::Answer::No}, {}, ""},
        {"preview closed", {Dialogs::Answer::Yes}, {false}, ""},
        {"printed", {Dialogs::Answer::Yes}, {}, logged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openDiary(3);
        t.dialogs().clear();
        t.dialogs().answers = c.answers;
        // A false preview answer closes the preview without printing; with no answers queued the
        // sheet is printed.
        t.dialogs().previewAnswers = c.previews;
        TestApp::trigger(&diary(), "&Foglio di Fine Ciclo");
        EXPECT_EQ(t.dialogs().texts().value(0), " Vuoi stampare il foglio di fine ciclo?");
        EXPECT_EQ(t.dialogs().messages.value(0).title, "Attenzione!");
        EXPECT_EQ(estimateLog(), c.log);
    }
    // The last transcript is the sheet from the "printed" case. Its intro, the remember note and
    // the balance line must each appear exactly once.
    const QStringList sheet = t.app().lastPrintTranscript();
    for (const QString& line : {intro, QString("Allergia alla penicillina"),
                                QString("   Al momento della stampa risulta dovuta a saldo la "
                                        "somma di:  € 150,00")})
        EXPECT_TRUE(sheet.filter(line).size() == 1) << line.toStdString();

    // The treatment entry's "Fine ciclo" prints the entry form and logs under the first entry.
    TreatmentEntry& entry = newEntry();
    t.dialogs().clear();
    t.dialogs().answers = {Dialogs::Answer::Yes};
    TestApp::click(&entry, "Fine ciclo");
    TestApp::settle();
    // The entry form's sheet has no intro line.
    EXPECT_TRUE(t.app().lastPrintTranscript().filter(intro).isEmpty());
    // The second log line is appended after the first, separated by a newline.
    EXPECT_EQ(estimateLog(), logged + "\n" + logged);
    EXPECT_EQ(stored("abitviz", 3).toString().count("Stampato foglio di fine ciclo"), 2)
        << "the log is stored at once, the estimate hidden";
}

TEST_F(DiaryTest, YearlyRecall) {
    // The recall moves by the interval of the card's kind; a year without one, or with a kind the
    // practice no longer has.
    const struct {
        bool on;
        const char* kind;
        const char* recall;
    } cases[] = {{false, "Igiene", ""},
                 {true, "", "05/03/2027"},
                 {true, "Igiene", "05/09/2026"},
                 {true, "Ortodonzia", "05/03/2027"}};
    // Each case sets the flag, clears the recall date, sets the recall kind on every patient and
    // saves one Altro row, so only the recall logic changes the date.
    for (const auto& c : cases) {
        setYearlyRecall(c.on);
        db->exec("UPDATE Pazienti SET \"Data richiamo\" = NULL, TipoRichiamo = ?", {c.kind});
        openDiary(3);
        TreatmentEntry& entry = newEntry();
        box(&entry, "Prestazione eseguita")->setText("Altro:  visita");
        TestApp::click(&entry, "Salva");
        TestApp::settle();
        ASSERT_TRUE(card().writePendingEdits());
        EXPECT_EQ(stored("Data richiamo", 3).toString(), c.recall) << c.kind;
        t.app().hide(diary());
    }
}

TEST_F(DiaryTest, AnOpenRowWritesOnlyTheDiarysPatient) {
    setYearlyRecall(true);
    insertRow(7, "3", units(12), {});
    PatientDiary& d = openDiary(3);
    d.openRow(0);
    TreatmentEntry* entry = t.app().loaded<TreatmentEntry>();
    ASSERT_TRUE(entry);
    // Menu leaves the entry open. Opening card 4 then moves the card screen to another patient
    // while the entry still edits patient 3's row.
    TestApp::click(&d, "Menu");
    TestApp::settle();
    EXPECT_TRUE(entry->isVisible()) << "the Menu button leaves the entry open";
    openCard(4);
    combo(*entry, "Riferimento")->setCurrentText("21");
    box(entry, "Prestazione eseguita")->setText("21:  Corona");
    TestApp::click(entry, kDone);
    TestApp::settle();
    ASSERT_TRUE(card().writePendingEdits());
    EXPECT_TRUE(slotText("21", 3).startsWith("Fatto:  Corona"));
    EXPECT_EQ(slotText("21", 4), "");
    // The recall, slot and debtor mark go to patient 3 only, and the ledger row keeps code 3.
    EXPECT_EQ(stored("Data richiamo", 3).toString(), "05/03/2027");
    EXPECT_EQ(stored("Data richiamo", 4).toString(), "");
    EXPECT_EQ(stored("BOLLO", 4).toString(), "");
    EXPECT_EQ(ledger("CodicePaziente").toString(), "3");
}

// A diary shown with no patient set loads no entry from Inserimento dati and writes no mark.
TEST_F(DiaryTest, NoPatientNoWrites) {
    PatientDiary& d = diary();
    t.app().show(d);
    TestApp::click(&d, "Inserimento dati");
    EXPECT_FALSE(t.app().loaded<TreatmentEntry>());
    EXPECT_EQ(stored("daf", 3).toString(), "");
}

// Stampa prints the window. Stampa griglia prints the grid as text, found by a text item on page
// 1. Each button or menu way must make its own screen, named by objectName, the active one.
TEST_F(DiaryTest, PrintsTheWindowAndMenusStayUntilTheirScreens) {
    PatientDiary& d = openDiary(3);
    TestApp::click(&d, "Stampa");
    EXPECT_FALSE(t.app().lastPrintTranscript().isEmpty());

    TestApp::trigger(&d, "&Stampa griglia");
    EXPECT_TRUE(t.app().lastPrintTranscript().join('\n').contains("text p1"))
        << "the grid is printed as text, not as the window's image";

    const struct {
        const char* command;
        bool menu;
        const char* screen;
    } ways[] = {{"Preventivo", false, "FormPreventivo"},
                {"&Preventivo", true, "FormPreventivo"},
                {"Fattura", false, "FormFatture"},
                {"&Ricettario", true, "FormRicett"}};
    for (const auto& w : ways) {
        SCOPED_TRACE(w.command);
        t.app().show(d);
        if (w.menu)
            TestApp::trigger(&d, w.command);
        else
            TestApp::click(&d, w.command);
        // ASSERT stops the case before objectName is read through a null active screen.
        ASSERT_NE(t.app().activeScreen(), nullptr);
        EXPECT_EQ(t.app().activeScreen()->objectName(), w.screen);
        t.app().hide(*t.app().activeScreen());
    }
}

} // namespace
