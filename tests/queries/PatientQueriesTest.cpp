// SPDX-License-Identifier: GPL-3.0-or-later

#include "queries/PatientQueries.h"
#include "accounting/AccountingHub.h"
#include "common/ItalianFormats.h"
#include "queries/QueryPeriodPicker.h"
#include "registry/PatientCard.h"
#include "shell/MainMenu.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "support/LedgerRows.h"
#include "support/Printers.h"
#include "support/TestApp.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QStringListModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Values are given in the order of columns. The status goes into motiv, the duplication flag into
// Fumatore, the photo into Foto2, the debt mark into BOLLO, and the compile date, as day-number
// text, into MedicoOperatore.
class PatientQueriesTest : public ::testing::Test {
protected:
    // After inserting the cards, the setup walks Query → Afflussi, sets the 1987 period in the
    // picker and shows the patient queries screen.
    void SetUp() override {
        db = Database::create(t.databasePath(), t.clock().today());
        const QStringList columns = {"Nome",  "motiv", "spee",           "Fumatore",
                                     "Foto2", "BOLLO", "MedicoOperatore"};
        const QString current = "(Scheda Corrente)";
        auto card = [&](qint64 id, const char* surname, const char* name, const QVariant& status,
                        int duplicated, const QVariant& photo, const QVariant& mark,
                        const char* compiled) {
            insertCard(*db, id, surname, columns,
                       {name, status, current, duplicated, photo, mark,
                        fmt::dayNumberText(fmt::parseDate(compiled).value())});
        };
        // The period is 1987, across 19/05/1987 where day numbers grow a fifth digit.
        card(10, "ROSSI", "Anna", "In corso", 0, QVariant(), "DEVE", "10/05/1987");
        card(11, "VERDI", "Luca", "Interrotto", -1, QVariant(), "deve", "25/05/1987");
        // Card 12 has an empty surname and is expected in no list below, although its status is
        // "In corso" and its mark is "DEVE".
        card(12, "", "Senza", "In corso", 0, QVariant(), "DEVE", "01/06/1987");
        card(13, "BIANCHI", "Eva", "IN CORSO", 0, QByteArray("png"), "DEVE", "01/06/1987");
        card(14, "NERI", "Ugo", QVariant(), 0, QVariant(), "DEVE", "01/06/1987");
        card(15, "GIALLI", "Ada", "Ortodonzia", 0, QVariant(), "DEVE", "01/06/1987");
        card(16, "FUORI", "Ivo", "Concluso", 0, QVariant(), "DEVE", "01/01/2000");
        card(12345, "ALTI", "Bea", "In attesa", 0, QVariant(), QVariant(), "01/07/1987");
        menu = &t.startToMenu();
        TestApp::click(menu, "Query");
        TestApp::click(t.app().loaded<AccountingHub>(), "&Afflussi");
        QueryPeriodPicker* picker = t.app().loaded<QueryPeriodPicker>();
        ASSERT_NE(picker, nullptr);
        picker->findChild<QLineEdit*>("txtDal")->setText("01/01/1987");
        picker->findChild<QLineEdit*>("txtAl")->setText("31/12/1987");
        TestApp::click(picker, "&Visualizza");
        queries = t.app().loaded<PatientQueries>();
        ASSERT_NE(queries, nullptr);
        ASSERT_EQ(t.app().activeScreen(), queries);
    }
    // Reads each line's id from its last five characters, so "ID:      10" gives 10. A five-digit
    // id such as 12345 fills that space exactly.
    QList<qint64> shownIds() const {
        QList<qint64> ids;
        for (const QString& line : queries->lines()->stringList())
            ids << line.right(5).trimmed().toLongLong();
        return ids;
    }
    TestApp t;
    std::shared_ptr<Database> db;
    MainMenu* menu = nullptr;
    PatientQueries* queries = nullptr;
};

TEST_F(PatientQueriesTest, Commands) {
    // The model is checked after every change the buttons make. Any inconsistency stops the test
    // at once.
    QAbstractItemModelTester tester(queries->lines(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Expected results: first insertion takes the cards whose Fumatore is 0, duplication takes
    // VERDI with -1, and migration takes BIANCHI, the only card with a photo. Debitori matches
    // "deve" as well as "DEVE" and leaves out ALTI, which has no mark. Tag ignores the period, so
    // FUORI (2000) and the cards with ids 1 and 2 can appear. "*" and "?" act as wildcards, and
    // the match ignores case ("IN CORSO").
    const struct {
        const char* option; // "Start" with this option; empty for the button itself
        const char* button;
        const char* status;
        QList<qint64> ids;
        const char* firstLine;
    } cases[] = {
        {"Nuovi per primo inserimento",
         "Start",
         "",
         {10, 13, 14, 15, 12345},
         "ROSSI,    Anna;     In corso;     ID:      10"},
        {"Nuovi per duplicazione scheda ",
         "Start",
         "",
         {11},
         "VERDI,    Luca;     Interrotto;     ID:      11"},
        {"Nuovi per migrazione da altro database",
         "Start",
         "",
         {13},
         "BIANCHI,    Eva;     (Scheda Corrente);     ID:      13"},
        {"",
         "Debitori ",
         "",
         {10, 11, 13, 14, 15},
         "ROSSI,    Anna;     (Scheda Corrente),    In corso;     ID:      10"},
        {"",
         "Pendenze",
         "",
         {11, 14},
         "VERDI,    Luca;     (Scheda Corrente),    Interrotto;     ID:      11"},
        {"", "Tag", "In*", {1, 2, 10, 11, 13, 12345}, nullptr},
        {"", "Tag", "?n corso", {1, 2, 10, 13}, nullptr},
        {"", "Tag", "Concluso", {16}, nullptr},
        {"", "Tag", "Leggi note", {}, nullptr},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.button) + " " + c.option + c.status;
        // An empty option string means the case only clicks its button. A radio option is checked
        // before "Start" is clicked.
        if (*c.option)
            queries->findChild<QRadioButton*>(c.option)->setChecked(true);
        if (*c.status)
            queries->findChild<QComboBox*>("Combo1")->setCurrentText(c.status);
        TestApp::click(queries, c.button);
        EXPECT_EQ(shownIds(), c.ids) << label;
        EXPECT_EQ(queries->countText(), QString::number(c.ids.size())) << label;
        if (c.firstLine) {
            EXPECT_EQ(queries->lines()->stringList().value(0), c.firstLine) << label;
        }
    }

    // An empty status does nothing at all; "Clear" keeps the count.
    queries->findChild<QComboBox*>("Combo1")->setCurrentText("");
    TestApp::click(queries, "Tag");
    EXPECT_EQ(queries->countText(), "0");
    TestApp::click(queries, "Debitori ");
    // Clear empties the lines but keeps the count from the last Debitori search, 5.
    TestApp::click(queries, "Clear");
    EXPECT_EQ(queries->lines()->rowCount(), 0);
    EXPECT_EQ(queries->countText(), "5");
}

TEST_F(PatientQueriesTest, DoubleClickOpensTheCardAndSqlComesBack) {
    queries->findChild<QComboBox*>("Combo1")->setCurrentText("In attesa");
    TestApp::click(queries, "Tag");
    ASSERT_EQ(shownIds(), QList<qint64>{12345});

    t.dialogs().clear();
    // With nothing selected, opening a card only shows the warning checked below.
    queries->openSelected();
    EXPECT_EQ(t.dialogs().texts(), QStringList{" E' necessario prima selezionare un paziente. "});
    EXPECT_EQ(t.dialogs().messages[0].title, " Richiesta dati");
    EXPECT_EQ(t.dialogs().messages[0].icon, Dialogs::Icon::Warning);

    QListView* list = queries->list();
    const QPoint line = list->visualRect(queries->lines()->index(0)).center();
    // A single click selects the line before the double-click opens it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, line);
    TestApp::settle();
    PatientCard& card = t.app().screen<PatientCard>();
    EXPECT_EQ(t.app().activeScreen(), &card);
    EXPECT_EQ(card.records().id(), 12345);
    EXPECT_FALSE(queries->isVisible());
    QAbstractButton* sql = TestApp::button(&card, "SQL");
    ASSERT_NE(sql, nullptr);
    EXPECT_TRUE(sql->isVisible());
    // SQL returns to the query screen with the search that was already shown.
    TestApp::click(&card, "SQL");
    EXPECT_EQ(t.app().activeScreen(), queries);
    EXPECT_EQ(shownIds(), QList<qint64>{12345}) << "the list as it was";

    // Esci returns to the hub the picker was opened from.
    TestApp::click(queries, "Esci");
    EXPECT_EQ(t.app().activeScreen(), t.app().loaded<AccountingHub>());
}

} // namespace
