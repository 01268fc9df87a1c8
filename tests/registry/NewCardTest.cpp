// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/WorksChart.h"
#include "clinical/ClinicalRecord.h"
#include "clinical/PhotoArchive.h"
#include "documents/Estimate.h"
#include "ledger/PatientDiary.h"
#include "practice/PatientInHand.h"
#include "practice/PatientLists.h"
#include "registry/PatientCard.h"
#include "shell/MainMenu.h"
#include "store/Recordset.h"
#include "support/CardFixture.h"
#include "ui/PictureBox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <functional>

namespace {

// A card made after every per-patient screen has opened its own view of the cards: each of them
// must still find it.
class NewCardTest : public CardFixture {
protected:
    // Each per-patient screen is fetched once and hidden again, so all of them already exist
    // before any card is made.
    void SetUp() override {
        CardFixture::SetUp();
        for (Screen* s : std::initializer_list<Screen*>{
                 &t.app().screen<ClinicalRecord>(), &t.app().screen<WorksChart>(),
                 &t.app().screen<PhotoArchive>(), &t.app().screen<Estimate>(),
                 &t.app().screen<PatientDiary>()})
            t.app().hide(*s);
    }
    // A card started with "Nuovo Paziente" and its required data typed; its ID.
    qint64 newCard() {
        // Only the three required fields are typed, so leaving the card can write it.
        TestApp::click(menu, "Nuovo Paziente");
        QTest::keyClicks(box("cognome"), "VERDI");
        QTest::keyClicks(box("Nome"), "Carla");
        QTest::keyClicks(box("Data di nascita"), "3 1 90");
        // The row is not saved yet, so the ID is read from the box rather than from the table.
        return box("ID")->text().toLongLong();
    }
    // A duplicate of card 3, still unsaved; its ID.
    qint64 duplicatedCard() {
        PatientCard& c = openCard(3);
        t.dialogs().answers = {Dialogs::Answer::Yes};
        TestApp::click(&c, "Duplica questa scheda");
        // Clearing the duplication prompt lets the loop below expect no messages at all.
        t.dialogs().clear();
        return box("ID")->text().toLongLong();
    }
    QLineEdit* box(const QString& column) { return card().findChild<QLineEdit*>(column); }
};

struct Road {
    // "F2" is a key press, not a command name; the test sends it as a key.
    const char* command; // a menu or toolbar command's text, or F2
    // Returns the screen only if it is shown, so a command that opened nothing fails the ASSERT_NE
    // on null.
    std::function<Screen*(App&)> screen;
    // An input of the screen that must take typing once it stands on the patient.
    std::function<QWidget*(Screen*)> input;
};

// A hidden screen counts as not opened.
Screen* shown(Screen* s) {
    return s->isVisible() ? s : nullptr;
}

const QList<Road>& roads() {
    // Two commands lead to WorksChart and two to Estimate, so each way in is checked separately.
    static const QList<Road> list = {
        {"&Cartella clinica", [](App& a) { return shown(&a.screen<ClinicalRecord>()); },
         [](Screen* s) { return s->findChild<QPlainTextEdit*>("testo1"); }},
        {"Lavori da eseguire / Memorandum", [](App& a) { return shown(&a.screen<WorksChart>()); },
         [](Screen* s) { return s->findChild<QTextEdit*>("16"); }},
        {"F2", [](App& a) { return shown(&a.screen<WorksChart>()); },
         [](Screen* s) { return s->findChild<QTextEdit*>("16"); }},
        {"Immagini", [](App& a) { return shown(&a.screen<PhotoArchive>()); },
         [](Screen* s) { return static_cast<PhotoArchive*>(s)->picture(1); }},
        {"Preventivo / Impostazione lavori da eseguire  ",
         [](App& a) { return shown(&a.screen<Estimate>()); },
         [](Screen* s) { return s->findChild<QComboBox*>("cmbPrestazione"); }},
        {"&Preventivo / Piano di trattamento", [](App& a) { return shown(&a.screen<Estimate>()); },
         [](Screen* s) { return s->findChild<QComboBox*>("cmbPrestazione"); }},
        {"&Diario", [](App& a) { return shown(&a.screen<PatientDiary>()); },
         [](Screen* s) { return TestApp::button(s, "Inserimento dati"); }},
    };
    return list;
}

TEST_F(NewCardTest, EveryPerPatientScreenOpensOnANewOrDuplicatedCard) {
    // Every pass starts a fresh card, so each road sees its own new or duplicated ID.
    for (const bool duplicate : {false, true}) {
        for (const Road& road : roads()) {
            const std::string context =
                std::string(road.command) + (duplicate ? " from a duplicate" : " from a new card");
            const qint64 id = duplicate ? duplicatedCard() : newCard();
            PatientCard& c = card();
            if (QString(road.command) == "F2")
                QTest::keyClick(&c, Qt::Key_F2);
            else
                TestApp::trigger(&c, road.command);
            TestApp::settle();
            // No message means the card was written without complaint on the way to the other
            // screen.
            EXPECT_TRUE(t.dialogs().messages.isEmpty())
                << context << ": " << t.dialogs().texts().join('|').toStdString();
            Screen* screen = road.screen(t.app());
            ASSERT_NE(screen, nullptr) << context;
            // The row is stored by the time the other screen opens, with the new or copied
            // surname.
            EXPECT_EQ(stored("cognome", id).toString(), duplicate ? "ROSSI" : "VERDI") << context;
            // Screens without an ID or surname box skip those checks.
            if (auto* shownId = screen->findChild<QLineEdit*>("ID")) {
                EXPECT_EQ(shownId->text().trimmed().toLongLong(), id) << context;
            }
            if (auto* name = screen->findChild<QLineEdit*>("cognome")) {
                EXPECT_EQ(name->text(), duplicate ? "ROSSI" : "VERDI") << context;
            }
            // The screen must take input for the patient, not stay disabled as it would with no
            // current row.
            EXPECT_TRUE(road.input(screen)->isEnabled()) << context;
            t.app().hide(*screen);
            // The menu is shown again because newCard() starts from the menu's "Nuovo Paziente".
            t.app().show(*menu);
        }
    }
}

TEST_F(NewCardTest, EstimateLinesOfANewCardSurviveClosing) {
    const qint64 id = newCard();
    TestApp::trigger(&card(), "Preventivo / Impostazione lavori da eseguire  ");
    auto& estimate = t.app().screen<Estimate>();
    ASSERT_TRUE(estimate.isVisible());
    // Reference 16, "Otturazione" and an amount of 50 make one estimate line.
    estimate.findChild<QComboBox*>("cmbRiferimento")->setEditText("16");
    estimate.findChild<QComboBox*>("cmbPrestazione")->setEditText("Otturazione");
    estimate.findChild<QLineEdit*>("txtImporto")->setText("50");
    TestApp::click(&estimate, "Aggiungi al  preventivo");
    ASSERT_EQ(estimate.lines().size(), 1);
    TestApp::trigger(&estimate, "&Esci");
    EXPECT_TRUE(t.dialogs().messages.isEmpty()) << t.dialogs().texts().join('|').toStdString();

    // After exiting the estimate, the line is kept in the new card's works-to-do list.
    const QStringList kept = patientlists::read(*db, id, patientlists::Kind::WorksToDo).items;
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept.first().contains("Otturazione"));
}

// Moving past the last row leaves no current row, and then every input and the add button are
// disabled.
TEST_F(NewCardTest, AnEstimateWithNoPatientTakesNoInput) {
    auto& estimate = t.app().screen<Estimate>();
    estimate.records().moveLast();
    estimate.records().moveNext();
    ASSERT_FALSE(estimate.records().hasCurrent());
    for (const char* name : {"cmbRiferimento", "cmbPrestazione", "txtImporto", "lstPreventivo"})
        EXPECT_FALSE(estimate.findChild<QWidget*>(name)->isEnabled()) << name;
    EXPECT_FALSE(TestApp::button(&estimate, "Aggiungi al  preventivo")->isEnabled());
}

TEST_F(NewCardTest, ACardThatCannotBeWrittenOpensNoOtherScreen) {
    newCard();
    // An impossible birth date stops the card being written, so WorksChart must not open.
    box("Data di nascita")->setText("31/02/1990");
    TestApp::trigger(&card(), "Lavori da eseguire / Memorandum");
    ASSERT_FALSE(t.dialogs().messages.isEmpty());
    EXPECT_TRUE(t.dialogs().messages[0].text.contains("non è valida"));
    EXPECT_TRUE(card().isVisible());
    EXPECT_FALSE(t.app().screen<WorksChart>().isVisible());
}

TEST_F(NewCardTest, TheArchiveGoesBackToTheWindowItWasOpenedFrom) {
    // Both ways of leaving the archive return to where it was opened: the diary when opened from
    // the diary (card stays hidden), the card when opened from the card (diary stays hidden).
    for (const char* leave : {"&Esci", "close box"}) {
        PatientCard& c = openCard(3);
        TestApp::trigger(&c, "&Diario");
        PatientDiary& diary = t.app().screen<PatientDiary>();
        ASSERT_TRUE(diary.isVisible());
        TestApp::click(&diary, "Immagini");
        auto& archive = t.app().screen<PhotoArchive>();
        ASSERT_TRUE(archive.isVisible()) << leave;
        if (QString(leave) == "&Esci")
            TestApp::trigger(&archive, "&Esci");
        else
            archive.close();
        TestApp::settle();
        EXPECT_TRUE(diary.isVisible()) << leave;
        EXPECT_FALSE(c.isVisible()) << leave;
        t.app().hide(diary);

        PatientCard& again = openCard(3);
        TestApp::trigger(&again, "Immagini");
        TestApp::trigger(&archive, "&Esci");
        EXPECT_TRUE(again.isVisible()) << leave;
        EXPECT_FALSE(diary.isVisible()) << leave;
        t.app().hide(again);
    }
}

// The patient in hand is the card's stored row: a card still being made is not in hand until
// it is saved.
TEST_F(NewCardTest, ThePatientInHandIsTheCardsStoredRow) {
    // The patient in hand is built from the stored row, with the birth date formatted
    // day/month/year.
    openCard(3);
    const PatientInHand rossi = t.app().patientRecord().patientInHand();
    EXPECT_EQ(rossi.id, 3);
    EXPECT_EQ(rossi.surname, "ROSSI");
    EXPECT_EQ(rossi.firstName, "Mario");
    EXPECT_EQ(rossi.birthDate, "14/05/1970");

    const qint64 id = newCard();
    // An unsaved new card is not in hand. Opening the diary writes it, and from then on it is in
    // hand.
    EXPECT_FALSE(t.app().patientRecord().patientInHand().isStored()) << "a card not yet saved";
    TestApp::trigger(&card(), "&Diario");
    EXPECT_EQ(t.app().patientRecord().patientInHand().id, id);
    EXPECT_EQ(t.app().patientRecord().patientInHand().surname, "VERDI");
}

// Another screen writing a column of a card: stored at once, through the card when it stands on
// that patient (its own pending edits stay pending, its box shows the value), straight into the
// row otherwise.
TEST_F(NewCardTest, ACardColumnFromAnotherScreenIsStoredAtOnce) {
    // With {3, 3} the card is on the written patient; with {4, 3} it is on another one. The write
    // is stored at once either way, but the box shows it only in the first case.
    const struct {
        qint64 shown;
        qint64 written;
    } cases[] = {{3, 3}, {4, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Both columns are reset on every row so each case starts from NULL.
        db->exec("UPDATE Pazienti SET \"Data richiamo\" = NULL, Indirizzo = NULL");
        PatientCard& shown = openCard(c.shown);
        QTest::keyClicks(box("Indirizzo"), "Via Roma 1");
        t.app().patientRecord().writeColumn(c.written, "Data richiamo", "05/03/2027");
        EXPECT_EQ(stored("Data richiamo", c.written).toString(), "05/03/2027");
        EXPECT_TRUE(stored("Indirizzo", c.shown).isNull()) << "the card's own edit stays pending";
        EXPECT_EQ(box("Data richiamo")->text(), c.shown == c.written ? "05/03/2027" : "");
        // Only writePendingEdits stores the typed address, and it must not undo the column written
        // from outside.
        ASSERT_TRUE(shown.writePendingEdits());
        EXPECT_EQ(stored("Indirizzo", c.shown).toString(), "Via Roma 1");
        EXPECT_EQ(stored("Data richiamo", c.written).toString(), "05/03/2027");
    }
}

} // namespace
