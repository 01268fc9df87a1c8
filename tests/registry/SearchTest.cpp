// SPDX-License-Identifier: GPL-3.0-or-later

#include "registry/PatientCard.h"
#include "registry/PatientSearch.h"
#include "shell/MainMenu.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "support/Printers.h"
#include "support/TestApp.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Six cards that share one birth date mix upper and lower case, an accented surname, an
// apostrophe, an empty surname and the three spee texts. Each test starts on the search screen,
// opened from the main menu, after the dialogs recorded during start-up have been cleared.
class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = Database::create(t.databasePath(), t.clock().today());
        const char* cards[][4] = {{"3", "ROSSI", "Mario", "(Scheda Corrente)"},
                                  {"4", "ROSSETTI", "Anna", ""},
                                  {"5", "Rossini", "Luca", "(Scheda Archiviata)"},
                                  {"6", "D'ANGELO", "Lucia", "(Scheda Corrente)"},
                                  {"7", "", "Rosa", "(Scheda Corrente)"},
                                  {"8", "PERRÀ", "Nicolò", "(Scheda Corrente)"}};
        for (const auto& c : cards)
            db->exec("INSERT INTO Pazienti (ID, cognome, Nome, spee, \"Data di nascita\") VALUES "
                     "(?, ?, ?, ?, '1980-01-01')",
                     {QString(c[0]).toInt(), QString::fromUtf8(c[1]), QString::fromUtf8(c[2]),
                      QString::fromUtf8(c[3])});
        menu = &t.startToMenu();
        t.dialogs().clear();
        TestApp::click(menu, "Cerca Paziente");
        search = t.app().loaded<PatientSearch>();
        ASSERT_NE(search, nullptr);
    }
    // Key by key, as a user types; QTest types ASCII only, so other letters arrive at once.
    void type(const QString& text) {
        // A single non-ASCII character sends the whole text through insert in one step, so the
        // search runs once on the complete text and not letter by letter.
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(search->searchBox()->lineEdit(), text);
        else
            search->searchBox()->lineEdit()->insert(text);
        TestApp::settle();
    }
    // It also forgets the recorded dialogs, so each case checks only the messages its own typing
    // raised.
    void clearBox() {
        search->searchBox()->lineEdit()->clear();
        t.dialogs().clear();
    }
    // Each line ends with the ID right-aligned after "ID:", so its last five characters, trimmed,
    // give the ID: "ID:      3" yields "3".
    QStringList ids() const {
        QStringList list;
        for (const QString& line : search->lines())
            list << line.right(5).trimmed();
        return list;
    }

    TestApp t;
    std::shared_ptr<Database> db;
    MainMenu* menu = nullptr;
    PatientSearch* search = nullptr;
};

// "ro" runs nothing. "ros" matches ROSSI (3), ROSSETTI (4) and Rossini (5), but not card 7, whose
// surname is empty, and lists them by descending ID.
TEST_F(SearchTest, TheThirdLetterListsMatchesNewestFirst) {
    EXPECT_EQ(t.app().activeScreen(), search);
    EXPECT_FALSE(menu->isVisible());
    type("ro");
    EXPECT_TRUE(search->lines().isEmpty());
    EXPECT_TRUE(t.dialogs().messages.isEmpty()) << "two letters run nothing";
    type("s");
    EXPECT_EQ(ids(), (QStringList{"5", "4", "3"}));
    // A line holds the surname, a comma, the name, a semicolon, the spee text and the ID, spaced
    // as shown. ROSSETTI's empty spee leaves two semicolons with only spaces between them.
    EXPECT_EQ(search->lines().last(), "ROSSI,    Mario;     (Scheda Corrente);     ID:      3");
    EXPECT_EQ(search->lines().first(), "Rossini,    Luca;     (Scheda Archiviata);     ID:      5");
    EXPECT_EQ(search->lines()[1], "ROSSETTI,    Anna;     ;     ID:      4");
    EXPECT_EQ(search->results()->currentIndex().row(), 0) << "the first line is selected";
    EXPECT_EQ(search->searchBox()->count(), 1) << "every search goes into the history";
    // A fourth letter makes "ross" and searches again. It finds the same three cards and adds a
    // second history entry, even though the result repeats.
    type("s");
    EXPECT_EQ(ids(), (QStringList{"5", "4", "3"}));
    EXPECT_EQ(search->searchBox()->count(), 2);
}

TEST_F(SearchTest, CaseAccentsAndApostrophesAreOrdinaryLetters) {
    // "ssi" finds ROSSI and Rossini but not ROSSETTI, where the two s letters are followed by e.
    // The accented and apostrophe cases match in either case.
    const struct {
        const char* typed;
        QStringList ids;
    } cases[] = {
        {"errà", {"8"}}, {"ERRÀ", {"8"}}, {"d'ang", {"6"}}, {"'AN", {"6"}}, {"ssi", {"5", "3"}}};
    for (const auto& c : cases) {
        clearBox();
        type(QString::fromUtf8(c.typed));
        EXPECT_EQ(ids(), c.ids) << c.typed;
        EXPECT_TRUE(t.dialogs().messages.isEmpty()) << c.typed;
    }
}

TEST_F(SearchTest, NoMatchAndNameSearch) {
    type("xyz");
    ASSERT_EQ(t.dialogs().messages.size(), 1);
    EXPECT_EQ(t.dialogs().messages[0].text, "Nessun cognome contiene in sequenza queste lettere! ");
    EXPECT_EQ(t.dialogs().messages[0].title, " Nessuna corrispondenza!");
    EXPECT_EQ(t.dialogs().messages[0].icon, Dialogs::Icon::Warning);

    clearBox();
    QRadioButton* bySurname = nullptr;
    QRadioButton* byName = nullptr;
    // The two options are told apart by their text, and any button not labelled Nome is taken as
    // the surname option.
    for (QRadioButton* option : search->findChildren<QRadioButton*>())
        (option->text() == "Nome" ? byName : bySurname) = option;
    ASSERT_TRUE(bySurname && byName);
    ASSERT_TRUE(bySurname->isChecked());
    QTest::mouseClick(byName, Qt::LeftButton);
    EXPECT_TRUE(byName->isChecked());
    EXPECT_FALSE(bySurname->isChecked());
    type("luc");
    // "luc" matches Luca (5) and Lucia (6) and lists them by ascending ID, unlike the surname
    // search.
    EXPECT_EQ(ids(), (QStringList{"5", "6"})) << "name search in storage order";
    clearBox();
    // Card 7 is named Rosa but has an empty surname, so it is left out even from a name search,
    // and the name search's own message is shown.
    type("Rosa");
    EXPECT_TRUE(search->lines().isEmpty()) << "a card without surname never appears";
    ASSERT_FALSE(t.dialogs().messages.isEmpty());
    EXPECT_EQ(t.dialogs().messages.last().text,
              "Nessun nome contiene in sequenza queste lettere!  ");
}

TEST_F(SearchTest, OneLetterRunsNothingAfterAnEarlierSearch) {
    type("ros");
    ASSERT_FALSE(search->lines().isEmpty());
    clearBox();
    // The list left by "ros" is emptied by hand, so any emptiness checked below can only come from
    // the one-letter search.
    search->results()->model()->removeRows(0, search->results()->model()->rowCount());
    type("r");
    // With "ros" already in the history, a single typed r stays as typed instead of being
    // completed.
    EXPECT_EQ(search->searchBox()->currentText(), "r") << "no completion from the history";
    EXPECT_TRUE(search->lines().isEmpty());
    EXPECT_TRUE(t.dialogs().messages.isEmpty());
}

TEST_F(SearchTest, OpeningACard) {
    TestApp::click(search, "Scheda");
    ASSERT_EQ(t.dialogs().messages.size(), 1);
    EXPECT_EQ(t.dialogs().messages[0].text, " E' necessario prima selezionare un paziente. ");
    EXPECT_EQ(t.dialogs().messages[0].title, " Richiesta dati");
    EXPECT_TRUE(search->isVisible());

    type("rossi");
    // "rossi" lists card 5, then card 3. Row 1 is card 3, and Return on it opens that card and
    // hides the search.
    search->results()->setCurrentIndex(search->results()->model()->index(1, 0));
    QTest::keyClick(search->results(), Qt::Key_Return);
    TestApp::settle();
    PatientCard& card = t.app().screen<PatientCard>();
    EXPECT_EQ(t.app().activeScreen(), &card);
    EXPECT_FALSE(search->isVisible());
    EXPECT_EQ(card.records().id(), 3);

    // Cerca on the card goes back to the search, which runs the box's "rossi" again and lists the
    // same two cards.
    TestApp::trigger(&card, "Cerca");
    EXPECT_EQ(t.app().activeScreen(), search);
    EXPECT_EQ(ids(), (QStringList{"5", "3"})) << "activation searches the box's text again";
    TestApp::click(search, "Menu");
    EXPECT_TRUE(menu->isVisible());
}

} // namespace
