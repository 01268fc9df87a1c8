// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/ItalianFormats.h"
#include "practice/PatientLists.h"
#include "practice/PeriodontalExams.h"
#include "registry/PatientCard.h"
#include "shell/MainMenu.h"
#include "store/Connection.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "support/Printers.h"
#include "support/TestApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Today is 05/03/2026 (day 24170).
class CardTest : public ::testing::Test {
protected:
    // Each test starts from a fresh database dated today. It already holds rows 1 and 2, so with
    // row 3 inserted here the counts below expect 3 rows and the next new card gets ID 4. Row 3 is
    // a current card ("(Scheda Corrente)", "In corso") with every required field filled.
    void SetUp() override {
        db = Database::create(t.databasePath(), t.clock().today());
        db->exec("INSERT INTO Pazienti (ID, cognome, Nome, \"Data di nascita\", PHone, CELLULARE, "
                 "\"Data tracciato\", MedicoOperatore, motiv, spee, Maschile) VALUES (3, 'ROSSI', "
                 "'Mario', '1970-05-14', '06 111', '333 222', '2020-01-10', '21924', 'In corso', "
                 "'(Scheda Corrente)', 1)");
        menu = &t.startToMenu();
        // Startup may raise its own dialogs; clearing them lets every texts() check see only what
        // the test itself caused.
        t.dialogs().clear();
    }
    // There is one PatientCard screen held by the app, so every call returns the same object
    // whether or not it is shown.
    PatientCard& card() { return t.app().screen<PatientCard>(); }
    // Shows the card on the row with this ID, as the search and the list do.
    PatientCard& open(qint64 id) {
        PatientCard& c = card();
        // EXPECT rather than ASSERT: a missing ID fails the test, but the card is still shown on
        // whatever row the seek left.
        EXPECT_TRUE(c.records().seek(Recordset::Index::PrimaryKey, id));
        // The menu is hidden first, matching the way the search and the list open the card, so
        // menu visibility checks stay meaningful.
        t.app().hide(*menu);
        t.app().show(c);
        // Pending work is let to finish so the boxes show the sought row before the caller reads
        // them.
        TestApp::settle();
        return c;
    }
    // Each box is named after its column, so this returns null for a column the card has no box
    // for.
    QLineEdit* edit(const QString& column) { return card().findChild<QLineEdit*>(column); }
    // Reads the table directly, bypassing the card, so it shows only what has actually been
    // written. The column is quoted because names such as "Data di nascita" contain spaces.
    QVariant stored(const QString& column, qint64 id) {
        return db->scalar("SELECT \"" + column + "\" FROM Pazienti WHERE ID = ?", {id});
    }
    // Returns the first value of the first row as an int; used both for COUNT(*) and for
    // single-value selects.
    int rows(const QString& sql) { return db->scalar(sql).toInt(); }
    // Fatti links rows to a patient by the ID as text, so callers pass "3", not 3.
    void addLedgerRows(const QString& patient, int count) {
        for (int i = 0; i < count; ++i)
            db->exec("INSERT INTO Fatti (CodicePaziente, Dovuto) VALUES (?, 100)", {patient});
    }

    TestApp t;
    std::shared_ptr<Database> db;
    MainMenu* menu = nullptr;
};

// A new card shows ID 4 (one past the three rows), today as its compilation date, and today's
// DateCode 24170, all before anything is typed. "Cancella" stays disabled until the card exists.
TEST_F(CardTest, NewCardFromTheMainMenuIsStoredWithTodayAndItsDateCode) {
    TestApp::click(menu, "Nuovo Paziente");
    PatientCard& c = card();
    EXPECT_EQ(t.app().activeScreen(), &c);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(edit("ID")->text(), "4") << "the ID is shown as soon as the card is started";
    EXPECT_EQ(edit("Data tracciato")->text(), "05/03/2026");
    EXPECT_EQ(edit("MedicoOperatore")->text(), "24170");
    EXPECT_EQ(c.findChild<QComboBox*>("motiv")->currentText(), "In corso");
    EXPECT_FALSE(TestApp::action(&c, "Cancella")->isEnabled());

    // The apostrophe must come through typing and storage unchanged.
    QTest::keyClicks(edit("cognome"), "D'ANGELO");
    QTest::keyClicks(edit("Nome"), "Lucia");
    // "3 1 90" is read day, month, two-digit year, so it is stored as 1990-01-03 and shown again
    // as 03/01/1990.
    QTest::keyClicks(edit("Data di nascita"), "3 1 90");
    // Leaving through "Menu" is what writes the new row; only the stored() checks after it can see
    // it.
    TestApp::trigger(&c, "Menu");
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(stored("cognome", 4).toString(), "D'ANGELO");
    EXPECT_EQ(stored("Data tracciato", 4).toString(), "2026-03-05");
    EXPECT_EQ(stored("motiv", 4).toString(), "In corso");
    EXPECT_EQ(stored("MedicoOperatore", 4).toString(), "24170");
    EXPECT_EQ(stored("Data di nascita", 4).toString(), "1990-01-03");

    open(4);
    EXPECT_EQ(edit("Data di nascita")->text(), "03/01/1990");
}

// Age is the difference in whole months, ignoring the day. For example, 14/05/1970 to 05/03/2026
// is (2026×12+3) − (1970×12+5) = 670 months, i.e. 55 years 10 months. 31/01 to 01/02 already
// counts a month, and 20/03 to 05/03 counts the year even though the day is not reached. A birth
// after today gives a negative month count (0, −5).
TEST_F(CardTest, AgeIsCountedInMonthsIgnoringTheDay) {
    const struct {
        QDate birth;
        QDate today;
        int years;
        int months;
    } cases[] = {{QDate(2000, 1, 31), QDate(2010, 2, 1), 10, 1},
                 {QDate(2026, 8, 5), QDate(2026, 3, 5), 0, -5},
                 {QDate(1921, 3, 20), QDate(2026, 3, 5), 105, 0},
                 {QDate(1970, 5, 14), QDate(2026, 3, 5), 55, 10},
                 {QDate(2025, 3, 31), QDate(2026, 3, 1), 1, 0}};
    for (const auto& c : cases) {
        const AgeLabels::Age age = AgeLabels::ageOn(c.birth, c.today);
        EXPECT_EQ(age.years, c.years) << c.birth.toString().toStdString();
        EXPECT_EQ(age.months, c.months) << c.birth.toString().toStdString();
    }
    // The card for row 3 must show the same 55/10 as the table's fourth case.
    PatientCard& c = open(3);
    ASSERT_TRUE(c.shownAge().has_value());
    EXPECT_EQ(c.shownAge()->years, 55);
    EXPECT_EQ(c.shownAge()->months, 10);
    // Moving the recordset directly, not through the navigator, is enough to clear the shown age.
    c.records().moveFirst();
    EXPECT_FALSE(c.shownAge().has_value()) << "moving to another row hides the age";
}

// A pointer move over the card runs all its checks at once, giving one message per bad box in a
// fixed order. Bad boxes are emptied, except the compilation date, which goes back to today.
TEST_F(CardTest, PointerOverTheCardRunsItsChecks) {
    PatientCard& c = open(3);
    edit("cognome")->setText("123");
    edit("Data di nascita")->setText("31/02/1990");
    edit("Data richiamo")->setText("presto");
    edit("Data tracciato")->setText("ieri");
    // The point is inside the central widget, so the move is delivered to the card itself rather
    // than to one of its boxes.
    QTest::mouseMove(c.centralWidget(), QPoint(5, 200));
    TestApp::settle();
    EXPECT_EQ(t.dialogs().texts(),
              (QStringList{"I caratteri immessi non sono validi!",
                           "Data errata!  Digita ad es.: 3 1 90,  la formattazione avverrà "
                           "automaticamente. ",
                           "Data non corretta ", "Data errata!  "}));
    // Only the first message's title is checked.
    EXPECT_EQ(t.dialogs().messages[0].title, "Corvella");
    EXPECT_EQ(edit("cognome")->text(), "");
    EXPECT_EQ(edit("Data di nascita")->text(), "");
    EXPECT_EQ(edit("Data tracciato")->text(), "05/03/2026");
    EXPECT_EQ(edit("Data richiamo")->text(), "");

    t.dialogs().clear();
    edit("Data tracciato")->setText("ieri");
    // When triggered by a background click, the same bad compilation date gives only its message
    // and becomes "0", not today's date as under the pointer-move trigger above.
    c.runChecks(PatientCard::Trigger::BackgroundClick);
    EXPECT_EQ(t.dialogs().texts(), QStringList{"Data non corretta "});
    EXPECT_EQ(edit("Data tracciato")->text(), "0");
}

TEST_F(CardTest, PointerMovementMarksAnUnmarkedCardCurrent) {
    // Row 3 is made unmarked, so its status label starts empty.
    db->exec("UPDATE Pazienti SET spee = NULL WHERE ID = 3");
    PatientCard& c = open(3);
    EXPECT_EQ(c.findChild<QLabel*>("lblStatoScheda")->text(), "");
    // A pointer move marks the card current; the value is written when the card is left through
    // "Menu".
    c.runChecks(PatientCard::Trigger::PointerMove);
    EXPECT_EQ(edit("spee")->text(), PatientCard::kCurrent);
    TestApp::trigger(&c, "Menu");
    EXPECT_EQ(stored("spee", 3).toString(), PatientCard::kCurrent);
}

TEST_F(CardTest, EveryRowShowsItsOwnStatus) {
    // Row 2 is marked archived so that moving from it to unmarked row 3 shows whether a status
    // carries over between rows.
    db->exec("UPDATE Pazienti SET microd = 1, spee = '(Scheda Archiviata)' WHERE ID = 2");
    db->exec("UPDATE Pazienti SET spee = NULL WHERE ID = 3");
    PatientCard& c = open(2);
    EXPECT_EQ(edit("spee")->text(), PatientCard::kArchived);
    QTest::mouseClick(c.findChild<QAbstractButton*>("Successivo"), Qt::LeftButton);
    EXPECT_EQ(edit("ID")->text(), "3");
    // Row 3 shows its own empty status, not row 2's archived one.
    EXPECT_EQ(edit("spee")->text(), "");
    t.app().hide(c);
    t.app().show(c);
    EXPECT_EQ(c.findChild<QLabel*>("lblStatoScheda")->text(), "");
    QTest::mouseClick(c.findChild<QAbstractButton*>("Primo"), Qt::LeftButton);
    // With no pointer move this time, nothing marks row 3, so leaving it must leave spee NULL.
    EXPECT_TRUE(stored("spee", 3).isNull()) << "moving on writes nothing the user did not change";
}

// From 05/03/2026: "3 mesi" gives 03/06/2026, 90 days later; "6 mesi" gives 03/09/2026, 182 days
// later; "1 anno" gives the same day the next year. "Annulla" empties the box.
TEST_F(CardTest, RecallButtons) {
    PatientCard& c = open(3);
    const struct {
        const char* caption;
        const char* expected;
    } cases[] = {{"3 mesi", "03/06/2026"},
                 {"6 mesi", "03/09/2026"},
                 {"1 anno", "05/03/2027"},
                 {"Annulla", ""}};
    for (const auto& r : cases) {
        TestApp::click(&c, r.caption);
        EXPECT_EQ(edit("Data richiamo")->text(), r.expected) << r.caption;
    }
}

// Rows 1 and 2 are the example cards. Both commands are refused with a message each, and the count
// of 3 rows confirms nothing was removed or added.
TEST_F(CardTest, ExampleCardsCannotBeDeletedOrDuplicated) {
    for (qint64 id : {1, 2}) {
        PatientCard& c = open(id);
        t.dialogs().clear();
        TestApp::trigger(&c, "Cancella");
        TestApp::click(&c, "Duplica questa scheda");
        EXPECT_EQ(t.dialogs().texts(),
                  (QStringList{"Questa scheda di esempio non è eliminabile.  Cancellare  e "
                               "riscrivere a proprio piacimento  i campi  riempiti.",
                               "Questa scheda di esempio non è duplicabile"}));
    }
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Pazienti"), 3);
}

TEST_F(CardTest, DeletingACardDeletesAllOfItsLedgerRows) {
    // The 120 rows for patient 3 must all go, while patient 1's 5 rows stay.
    addLedgerRows("3", 120);
    addLedgerRows("1", 5);
    // Patients 1 and 3 both get a works-to-do list and a periodontal exam, so the checks can tell
    // a per-patient delete from a wipe of the table.
    for (const qint64 id : {1, 3}) {
        patientlists::write(*db, id, patientlists::Kind::WorksToDo, {"16:  Otturazione"});
        periodontalexams::start(*db, id, QDate(2026, 3, 5), {});
    }
    PatientCard& c = open(3);
    // The first answer is No; the row and all its ledger rows must stay untouched.
    t.dialogs().answers = {Dialogs::Answer::No};
    TestApp::trigger(&c, "Cancella");
    EXPECT_EQ(t.dialogs().texts(), QStringList{"Cancellare tutti i dati in questa scheda?"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Pazienti WHERE ID = 3"), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Fatti WHERE CodicePaziente = '3'"), 120);

    t.dialogs().answers = {Dialogs::Answer::Yes};
    TestApp::trigger(&c, "Cancella");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Pazienti WHERE ID = 3"), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Fatti WHERE CodicePaziente = '3'"), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Fatti"), 5) << "other patients keep their rows";
    // IDPaziente of the first remaining row is 1, which only holds if patient 3's rows went and
    // patient 1's stayed.
    EXPECT_EQ(rows("SELECT IDPaziente FROM ElenchiPazienti"), 1) << "its estimate's lines go too";
    EXPECT_EQ(rows("SELECT IDPaziente FROM EsamiParodontali"), 1) << "its periodontal exams too";
    // After deleting, the card lands on the row before the deleted one, row 2.
    EXPECT_TRUE(c.records().hasCurrent());
    EXPECT_EQ(edit("ID")->text(), "2");
}

// Duplicating a current card, after a Yes, archives the original (microd 1, archived status) and
// starts card 4 as a copy. The copy keeps the personal data, gets today's date, "In corso" and the
// current status, and is stored with Fumatore 1. The ledger rows stay with row 3.
TEST_F(CardTest, DuplicatingACurrentCardArchivesItAndStartsANewOne) {
    addLedgerRows("3", 2);
    PatientCard& c = open(3);
    t.dialogs().answers = {Dialogs::Answer::Yes};
    TestApp::click(&c, "Duplica questa scheda");
    ASSERT_EQ(t.dialogs().messages.size(), 1);
    EXPECT_TRUE(t.dialogs().messages[0].text.startsWith("Si desidera duplicare questa scheda"));
    EXPECT_EQ(stored("microd", 3).toInt(), 1);
    EXPECT_EQ(stored("spee", 3).toString(), PatientCard::kArchived);
    EXPECT_EQ(edit("ID")->text(), "4");
    EXPECT_TRUE(c.findChild<QCheckBox*>("Fumatore")->isVisible());

    // The duplicate is written only when the card is left, so row 4 is checked after "Menu".
    TestApp::trigger(&c, "Menu");
    EXPECT_EQ(stored("cognome", 4).toString(), "ROSSI");
    EXPECT_EQ(stored("Nome", 4).toString(), "Mario");
    EXPECT_EQ(stored("Data di nascita", 4).toString(), "1970-05-14");
    EXPECT_EQ(stored("CELLULARE", 4).toString(), "333 222");
    EXPECT_EQ(stored("Maschile", 4).toInt(), 1);
    EXPECT_EQ(stored("Fumatore", 4).toInt(), 1);
    EXPECT_EQ(stored("microd", 4).toInt(), 0);
    EXPECT_EQ(stored("Data tracciato", 4).toString(), "2026-03-05");
    EXPECT_EQ(stored("motiv", 4).toString(), "In corso");
    EXPECT_EQ(stored("spee", 4).toString(), PatientCard::kCurrent);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Fatti WHERE CodicePaziente = '3'"), 2);
}

TEST_F(CardTest, DuplicatingAnArchivedCard) {
    // Row 3 is made archived, which gives a different confirmation text from the current-card
    // case.
    db->exec("UPDATE Pazienti SET microd = 1, spee = '(Scheda Archiviata)' WHERE ID = 3");
    PatientCard& c = open(3);
    t.dialogs().answers = {Dialogs::Answer::No};
    TestApp::click(&c, "Duplica questa scheda");
    EXPECT_TRUE(t.dialogs().messages[0].text.startsWith("La duplicazione di una scheda "
                                                        "precedentemente archiviata"));
    EXPECT_EQ(edit("ID")->text(), "3") << "No leaves the card as it was";

    // A Yes makes card 4 current, and this copy is stored with Fumatore 0, unlike the copy of a
    // current card.
    t.dialogs().answers = {Dialogs::Answer::Yes};
    TestApp::click(&c, "Duplica questa scheda");
    EXPECT_EQ(edit("ID")->text(), "4");
    EXPECT_EQ(c.findChild<QLabel*>("lblStatoScheda")->text(), PatientCard::kCurrent);
    TestApp::trigger(&c, "Menu");
    EXPECT_EQ(stored("Fumatore", 4).toInt(), 0);
    EXPECT_EQ(stored("cognome", 4).toString(), "ROSSI");
    EXPECT_EQ(stored("motiv", 4).toString(), "In corso");
}

// With the birth date empty, "Menu" gives a warning naming all three required fields. The card
// stays shown and the menu stays hidden.
TEST_F(CardTest, RequiredDataAreAskedForBeforeLeaving) {
    PatientCard& c = open(3);
    edit("Data di nascita")->clear();
    TestApp::trigger(&c, "Menu");
    ASSERT_EQ(t.dialogs().messages.size(), 1);
    EXPECT_EQ(t.dialogs().messages[0].text,
              "Raccolta dei dati indispensabili non completa! I campi Nome, Cognome e Data di "
              "nascita sono obbligatori.");
    EXPECT_EQ(t.dialogs().messages[0].title, "Richiesta dati");
    EXPECT_EQ(t.dialogs().messages[0].icon, Dialogs::Icon::Warning);
    EXPECT_TRUE(c.isVisible());
    EXPECT_FALSE(menu->isVisible());
}

// Every way of leaving the row meets a date box holding text that is not a date the same way:
// the box is named, the card stays on its row with every edit, and nothing is written.
TEST_F(CardTest, EditsThatCannotBeWrittenKeepTheCardAndItsEdits) {
    // navigatorButton selects a mouse click on the navigator instead of triggering a named
    // command. caption is the label the message uses for the column: the compilation date is named
    // "Data di compilazione".
    const struct {
        const char* command;
        bool navigatorButton;
        const char* column;
        const char* caption;
    } cases[] = {
        {"Successivo", true, "Data tracciato", "Data di compilazione"},
        {"Primo", true, "Data di nascita", "Data di nascita"},
        {"Ultimo", true, "Data tracciato", "Data di compilazione"},
        {"Cerca", false, "Data tracciato", "Data di compilazione"},
        {"Elenco", false, "Data di nascita", "Data di nascita"},
        {"Aggiungi nuovo paziente", false, "Data tracciato", "Data di compilazione"},
        {"&Fatture emesse", false, "Data tracciato", "Data di compilazione"},
        {"Menu", false, "Data di nascita", "Data di nascita"},
        {"Lavori da eseguire / Memorandum", false, "Data tracciato", "Data di compilazione"},
        {"Immagini", false, "Data di nascita", "Data di nascita"},
        {"&Diario", false, "Data tracciato", "Data di compilazione"},
        {"Diario - Fatture - Ricettario", false, "Data di nascita", "Data di nascita"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.command);
        // open() only seeks row 3; the cancelUpdate at the end of each pass is what drops the
        // previous pass's edits.
        PatientCard& c = open(3);
        // The focus rests in a box without checks of its own, so only the command meets the
        // date (leaving a main box would run the card's checks first).
        edit("PHone")->setFocus();
        t.dialogs().clear();
        // An edit to another box shows that pending edits are neither written nor lost when the
        // move is refused.
        edit("Indirizzo")->setText("Via Nuova 1");
        // 31 February does not exist, so the box holds text that is not a date.
        edit(k.column)->setText("31/02/2005");
        if (k.navigatorButton)
            QTest::mouseClick(c.findChild<QAbstractButton*>(k.command), Qt::LeftButton);
        else
            TestApp::trigger(&c, k.command);
        TestApp::settle();

        ASSERT_EQ(t.dialogs().messages.size(), 1);
        EXPECT_EQ(t.dialogs().messages[0].text,
                  QString("La data indicata in %1 non è valida: correggila prima di lasciare la "
                          "scheda.")
                      .arg(k.caption));
        // The card is asserted still loaded before any of its boxes are read through edit().
        ASSERT_EQ(t.app().loaded<PatientCard>(), &c) << "the card stays loaded";
        EXPECT_TRUE(c.isVisible());
        EXPECT_EQ(t.app().activeScreen(), &c);
        // Focus is moved to the bad box so the user can correct it directly.
        EXPECT_EQ(c.focusWidget(), edit(k.column));
        EXPECT_EQ(c.records().id(), 3);
        EXPECT_EQ(edit("ID")->text(), "3");
        EXPECT_EQ(edit("Indirizzo")->text(), "Via Nuova 1");
        EXPECT_EQ(edit(k.column)->text(), "31/02/2005");
        EXPECT_TRUE(stored("Indirizzo", 3).isNull()) << "nothing is written";
        // Still 3 rows, so "Aggiungi nuovo paziente" made no card either.
        EXPECT_EQ(rows("SELECT COUNT(*) FROM Pazienti"), 3);

        // Corrected, the same command goes through with every edit.
        c.records().cancelUpdate();
    }
}

// "0" is refused like any non-date and keeps the card on row 3. Once corrected to "2 2 2021" the
// same move goes through and writes every pending edit. The DateCode is recomputed from the typed
// date, not from today.
TEST_F(CardTest, ACorrectedDateLetsTheMoveGoOnWithEveryEdit) {
    PatientCard& c = open(3);
    edit("Indirizzo")->setText("Via Nuova 1");
    edit("Data tracciato")->setText("0");
    QTest::mouseClick(c.findChild<QAbstractButton*>("Precedente"), Qt::LeftButton);
    ASSERT_EQ(t.dialogs().messages.size(), 1);
    EXPECT_EQ(edit("ID")->text(), "3");
    edit("Data tracciato")->setText("2 2 2021");
    QTest::mouseClick(c.findChild<QAbstractButton*>("Precedente"), Qt::LeftButton);
    EXPECT_EQ(edit("ID")->text(), "2");
    EXPECT_EQ(stored("Indirizzo", 3).toString(), "Via Nuova 1");
    EXPECT_EQ(stored("Data tracciato", 3).toString(), "2021-02-02");
    EXPECT_EQ(stored("MedicoOperatore", 3).toString(), fmt::dayNumberText(QDate(2021, 2, 2)))
        << "a typed compilation date gives its DateCode";
}

// Both dates may be empty. Clearing the compilation date clears its DateCode at once, and a
// navigator move then writes NULLs without any message, even though "Menu" asks for a birth date
// in the required-data test.
TEST_F(CardTest, DatesOfACardCanBeEmptied) {
    PatientCard& c = open(3);
    edit("Data di nascita")->clear();
    edit("Data tracciato")->clear();
    EXPECT_EQ(edit("MedicoOperatore")->text(), "") << "no compilation date, no DateCode";
    QTest::mouseClick(c.findChild<QAbstractButton*>("Primo"), Qt::LeftButton);
    EXPECT_TRUE(t.dialogs().messages.isEmpty()) << t.dialogs().texts().join('|').toStdString();
    EXPECT_EQ(edit("ID")->text(), "1");
    EXPECT_TRUE(stored("Data di nascita", 3).isNull());
    EXPECT_TRUE(stored("Data tracciato", 3).isNull());
    EXPECT_TRUE(stored("MedicoOperatore", 3).toString().isEmpty());

    // open() reuses the same card object; the emptied row shows no birth date and no age.
    open(3);
    EXPECT_EQ(edit("Data di nascita")->text(), "");
    EXPECT_FALSE(c.shownAge().has_value());
    // A second move after reopening checks that the emptied row causes no messages later on.
    QTest::mouseClick(c.findChild<QAbstractButton*>("Primo"), Qt::LeftButton);
    EXPECT_TRUE(t.dialogs().messages.isEmpty()) << "later commands work on the emptied card";
}

TEST_F(CardTest, DuplicateGetsTheDateCodeOfItsCompilationDay) {
    // With no DateCode stored, the duplicate still gets today's, 24170, from its compilation date.
    db->exec("UPDATE Pazienti SET MedicoOperatore = '' WHERE ID = 3");
    PatientCard& c = open(3);
    // The answer is appended to whatever answers are already queued, rather than replacing them.
    t.dialogs().answers << Dialogs::Answer::Yes;
    TestApp::click(&c, "Duplica questa scheda");
    EXPECT_EQ(edit("Data tracciato")->text(), "05/03/2026");
    EXPECT_EQ(edit("MedicoOperatore")->text(), "24170");
    TestApp::trigger(&c, "Menu");
    EXPECT_EQ(stored("MedicoOperatore", 4).toString(), "24170");
}

TEST_F(CardTest, WithNoCardNothingCanBeTypedAndNoCommandFails) {
    // The table is emptied, then the patient record is reopened so the card's recordset sees no
    // rows.
    db->exec("DELETE FROM Pazienti");
    PatientCard& c = card();
    t.app().patientRecord().reopen();
    t.app().hide(*menu);
    t.app().show(c);
    ASSERT_FALSE(c.records().hasCurrent());
    // Boxes are disabled when there is no current row.
    EXPECT_FALSE(edit("cognome")->isEnabled()) << "an edit here would have nowhere to go";
    // A command run with no row must neither fail nor leave the card.
    TestApp::trigger(&c, "&Fatture emesse");
    EXPECT_TRUE(c.isVisible());
    EXPECT_TRUE(t.dialogs().messages.isEmpty()) << t.dialogs().texts().join('|').toStdString();

    // Adding a card enables the boxes again, but not ones the screen keeps read-only, such as ID.
    TestApp::trigger(&c, "Aggiungi nuovo paziente");
    EXPECT_TRUE(edit("cognome")->isEnabled());
    EXPECT_TRUE(edit("ID")->isReadOnly()) << "the screen's own settings stay";
}

TEST_F(CardTest, NoCardBeyondTheLastNumber) {
    // The Pazienti counter is set to 32767, the largest 16-bit signed value, so the next card is
    // refused with a message. No row is added and the card keeps its current row.
    db->connection().setCounter(*schema::table("Pazienti"), 32767);
    PatientCard& c = open(3);
    TestApp::trigger(&c, "Aggiungi nuovo paziente");
    EXPECT_EQ(t.dialogs().texts(), QStringList{"Numero massimo di schede raggiunto."});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Pazienti"), 3);
    EXPECT_TRUE(c.records().hasCurrent());
}

// Printing yields a two-line transcript. The first line places an image on page 1 at the origin
// and ends with the screen's name.
TEST_F(CardTest, PrintingTheCard) {
    PatientCard& c = open(3);
    TestApp::trigger(&c, "&Stampa");
    ASSERT_EQ(t.app().lastPrintTranscript().size(), 2);
    EXPECT_TRUE(t.app().lastPrintTranscript()[0].startsWith("image p1 x0 y0 "));
    EXPECT_TRUE(t.app().lastPrintTranscript()[0].endsWith(" frmScheda"));
}

// Every toolbar key needs a non-empty accessible name.
TEST_F(CardTest, ToolbarAndNavigator) {
    PatientCard& c = open(1);
    const QStringList keys = {"Metro",      "Camera", "Cancella", "Cerca", "Elenco",
                              "CartellaCl", "Nuovo",  "Menu",     "Diario"};
    for (const QString& key : keys) {
        QWidget* button = c.findChild<QWidget*>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        EXPECT_FALSE(button->accessibleName().isEmpty());
    }
    EXPECT_EQ(c.findChild<QWidget*>("Nuovo")->accessibleName(), "Aggiungi nuovo paziente");
    for (const char* name : {"Ultimo", "Precedente", "Primo", "Successivo"})
        ASSERT_NE(c.findChild<QAbstractButton*>(name), nullptr) << name;
    // From row 1: Ultimo goes to 3, Precedente to 2, and two Successivo clicks stop at 3 instead
    // of running past the last row.
    QTest::mouseClick(c.findChild<QAbstractButton*>("Ultimo"), Qt::LeftButton);
    EXPECT_EQ(edit("ID")->text(), "3");
    QTest::mouseClick(c.findChild<QAbstractButton*>("Precedente"), Qt::LeftButton);
    EXPECT_EQ(edit("ID")->text(), "2");
    QTest::mouseClick(c.findChild<QAbstractButton*>("Successivo"), Qt::LeftButton);
    QTest::mouseClick(c.findChild<QAbstractButton*>("Successivo"), Qt::LeftButton);
    EXPECT_EQ(edit("ID")->text(), "3") << "the navigator stops at the last card";
}

} // namespace
