// SPDX-License-Identifier: GPL-3.0-or-later

#include "queries/RecallList.h"
#include "accounting/AccountingHub.h"
#include "common/CsvFile.h"
#include "practice/AccessLog.h"
#include "practice/PracticeUsers.h"
#include "practice/RecallMailing.h"
#include "queries/RecallSettings.h"
#include "registry/PatientCard.h"
#include "shell/MainMenu.h"
#include "store/Database.h"
#include "support/LedgerRows.h"
#include "support/Printers.h"
#include "support/TestApp.h"
#include "ui/AccessRoles.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Recalls of March 2026 (today is 05/03/2026) with every kind of consent.
class RecallListTest : public ::testing::Test {
protected:
    // Each value goes into the column at the same position. The status text goes into spee, the
    // archived flag into microd and the refusal into NonContattare. Every card shares the first
    // name, kind, address and phone numbers, and only its consents and flags differ.
    void SetUp() override {
        db = Database::create(t.databasePath(), t.clock().today());
        const QStringList columns = {"Nome",      "Data richiamo", "TipoRichiamo", "Indirizzo",
                                     "CELLULARE", "ConsensoPosta", "ConsensoSMS",  "spee",
                                     "microd",    "NonContattare", "PHone"};
        // The consents are chosen so that VERDI allows SMS only and BIANCHI post only. ARCHIVIATA
        // and NEGATA are March recalls kept off the list, and APRILE falls outside the default
        // month.
        const auto card = [&](qint64 id, const char* surname, const char* recall, bool post,
                              bool sms, bool archived = false, bool refused = false) {
            insertCard(*db, id, surname, columns,
                       {"Anna", recall, "Igiene", "Via Roma 1, 47121 Forlì", "333 1234567",
                        post ? 1 : 0, sms ? 1 : 0,
                        archived ? "(Scheda Archiviata)" : "(Scheda Corrente)", archived ? 1 : 0,
                        refused ? 1 : 0, "0543 123456"});
        };
        card(10, "ROSSI", "20/03/2026", true, true);
        card(11, "VERDI", "10/03/2026", false, true);
        card(12, "BIANCHI", "15/03/2026", true, false);
        card(13, "ARCHIVIATA", "12/03/2026", true, true, true);
        card(14, "NEGATA", "12/03/2026", true, true, false, true);
        card(15, "APRILE", "15/04/2026", true, true);
        menu = &t.startToMenu();
        TestApp::click(menu, "Query");
        TestApp::click(t.app().loaded<AccountingHub>(), "&Richiami");
        list = t.app().loaded<RecallList>();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(t.app().activeScreen(), list);
    }
    QStringList surnames() const {
        QStringList names;
        for (const recalls::Line& line : list->shown().lines)
            names << line.surname;
        return names;
    }
    // Returns the display text of a grid cell, as the screen shows it.
    QString grid(int row, int column) const {
        auto* view = list->findChild<QTableView*>("grdRichiami");
        return view->model()->index(row, column).data().toString();
    }
    TestApp t;
    std::shared_ptr<Database> db;
    MainMenu* menu = nullptr;
    RecallList* list = nullptr;
};

TEST_F(RecallListTest, ShowsThisMonthsRecallsAndWhatItLeftOut) {
    // Sorted by recall date: VERDI 10/03, BIANCHI 15/03, ROSSI 20/03.
    EXPECT_EQ(surnames(), (QStringList{"VERDI", "BIANCHI", "ROSSI"}));
    EXPECT_EQ(list->findChild<QLabel*>("lblIntestazione")->text(),
              u"3 richiami: Questo mese (non elencati: 1 schede archiviate, 1 \"Non contattare\")");
    EXPECT_EQ(grid(0, 2), u"10/03/2026");
    EXPECT_EQ(grid(0, 3), u"Igiene");
    // The channel column shows what each card allows: VERDI only SMS, BIANCHI only post.
    EXPECT_EQ(grid(0, 8), u"SMS");
    EXPECT_EQ(grid(1, 8), u"posta");

    list->findChild<QComboBox*>("cboPeriodo")->setCurrentText("Dal ... al");
    list->findChild<QLineEdit*>("txtDal")->setText("01/04/2026");
    // The short form "30 4 26" is accepted for 30 April 2026.
    list->findChild<QLineEdit*>("txtAl")->setText("30 4 26");
    TestApp::click(list, "A&ggiorna");
    EXPECT_EQ(surnames(), QStringList{"APRILE"});
    list->findChild<QLineEdit*>("txtAl")->setText("31/04/2026");
    // A date that does not exist, such as 31 April, makes refresh fail with a message and leaves
    // the previous lines in place.
    EXPECT_FALSE(list->refresh());
    EXPECT_EQ(t.dialogs().messages.last().text, u"La data indicata in Al non è valida.");
    EXPECT_EQ(surnames(), QStringList{"APRILE"});

    // A double-click opens the card.
    auto* view = list->findChild<QTableView*>("grdRichiami");
    // Row 0 is APRILE, id 15, so its card is the one opened.
    emit view->doubleClicked(view->model()->index(0, 0));
    TestApp::settle();
    ASSERT_EQ(t.app().activeScreen(), t.app().loaded<PatientCard>());
    EXPECT_TRUE(t.app().patientRecord().inHand(15));
}

TEST_F(RecallListTest, LogsACallAndMovesTheRecall) {
    // Row 2 is ROSSI, id 10. The call is stamped with the test clock, and the grid's column 7
    // shows the new contact.
    list->selectLines({2});
    list->logCall("Non risponde");
    EXPECT_TRUE(grid(2, 7).endsWith(u"telefono Non risponde")) << grid(2, 7).toStdString();
    const QList<recalls::Contact> log = recalls::contactsOf(*db, 10);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].when, t.clock().now());
    EXPECT_EQ(log[0].way, recalls::Way::Phone);

    // "Da contattare" leaves ROSSI out now.
    list->findChild<QComboBox*>("cboContatto")->setCurrentText("Da contattare");
    list->refresh();
    EXPECT_EQ(surnames(), (QStringList{"VERDI", "BIANCHI"}));

    list->selectLines({0});
    // Row 0 is now VERDI, id 11. The date "2/5/2026" is stored as "02/05/2026", which moves the
    // recall out of March and off the list.
    list->findChild<QLineEdit*>("txtNuovaData")->setText("2/5/2026");
    TestApp::click(list, "Sposta &richiamo");
    EXPECT_EQ(db->scalar("SELECT \"Data richiamo\" FROM Pazienti WHERE ID = 11").toString(),
              u"02/05/2026");
    EXPECT_EQ(surnames(), QStringList{"BIANCHI"});
    list->selectLines({0});
    // A date that cannot be read only shows a message, and BIANCHI keeps 15/03/2026.
    list->findChild<QLineEdit*>("txtNuovaData")->setText("domani");
    TestApp::click(list, "Sposta &richiamo");
    EXPECT_TRUE(t.dialogs().messages.last().text.contains("Scrivere la nuova data"));
    EXPECT_EQ(db->scalar("SELECT \"Data richiamo\" FROM Pazienti WHERE ID = 12").toString(),
              u"15/03/2026");
}

TEST_F(RecallListTest, LettersLabelsAndSmsReachOnlyWhoAllowedIt) {
    list->selectLines({0, 1, 2});
    t.dialogs().clear();
    TestApp::click(list, "&Lettere");
    ASSERT_FALSE(t.dialogs().messages.isEmpty());
    // VERDI is refused for lacking post consent, so letters go to BIANCHI and ROSSI only. Each
    // letter sent is logged as a letter contact marked kSent, with the letter's text; VERDI gets
    // no contact.
    EXPECT_EQ(t.dialogs().messages.first().text, u"Le lettere non sono per questi pazienti (1):\n"
                                                 u"VERDI Anna: manca il consenso per posta");
    ASSERT_TRUE(QFile::exists(t.dialogs().lastPdf));
    const QStringList printed = t.app().lastPrintTranscript();
    EXPECT_EQ(printed.filter("page").size(), 1); // two letters, one page each
    EXPECT_FALSE(printed.filter("Gentile Anna BIANCHI,").isEmpty());
    EXPECT_TRUE(printed.filter("VERDI").isEmpty());
    const QList<recalls::Contact> sent = recalls::contactsOf(*db, 12);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].way, recalls::Way::Letter);
    EXPECT_EQ(sent[0].outcome, recalls::kSent);
    EXPECT_TRUE(sent[0].text.contains("Gentile Anna BIANCHI,"));
    EXPECT_TRUE(recalls::contactsOf(*db, 11).isEmpty());

    list->selectLines({0, 1, 2});
    // The label is printed with the spin box set to 24. By the checks below, BIANCHI's label is
    // the first text line and "page 2" is the fourth line of the filtered transcript.
    list->findChild<QSpinBox*>("spnEtichetta")->setValue(24);
    TestApp::click(list, "&Etichette");
    const QStringList labels =
        t.app().lastPrintTranscript().filter(QRegularExpression("^(text|page)"));
    ASSERT_EQ(labels.size(), 7) << labels.join('\n').toStdString();
    EXPECT_TRUE(labels[0].endsWith("Anna BIANCHI"));
    EXPECT_EQ(labels[3], u"page 2");

    list->selectLines({0, 1, 2});
    t.dialogs().clear();
    TestApp::click(list, "&SMS");
    // The SMS file is a CSV in the practice folder's Richiami subfolder. It has two rows because
    // BIANCHI lacks SMS consent, and the number is written without its space.
    const QStringList files = QDir(t.folder() + "/Richiami").entryList({"SMS_*.csv"});
    ASSERT_EQ(files.size(), 1);
    const csv::ReadResult read = csv::readFile(t.folder() + "/Richiami/" + files[0]);
    ASSERT_TRUE(read.table);
    ASSERT_EQ(read.table->rows.size(), 2);
    EXPECT_EQ(read.table->rows[0][0], u"3331234567");
    EXPECT_TRUE(t.dialogs().texts().join('\n').contains("BIANCHI Anna: manca il consenso per SMS"));
    EXPECT_EQ(recalls::contactsOf(*db, 11).size(), 1);
}

TEST_F(RecallListTest, TheOwnersSettingsKeepKindsTextsAndTheSheet) {
    // Hygienists and reception may open the recall list, but only other roles reach its settings.
    EXPECT_TRUE(accessroles::allows(users::Role::Hygienist, ScreenId::RecallList));
    EXPECT_TRUE(accessroles::allows(users::Role::Reception, ScreenId::RecallList));
    EXPECT_FALSE(accessroles::allows(users::Role::Reception, ScreenId::RecallSettings));
    EXPECT_FALSE(accessroles::allows(users::Role::Dentist, ScreenId::RecallSettings));

    TestApp::click(list, "&Impostazioni");
    auto* settings = t.app().loaded<RecallSettings>();
    ASSERT_EQ(t.app().activeScreen(), settings);
    TestApp::click(settings, "N&uovo tipo");
    settings->findChild<QLineEdit*>("txtNomeTipo")->setText("Ortodonzia");
    settings->findChild<QSpinBox*>("spnMesi")->setValue(3);
    EXPECT_TRUE(settings->saveKind());
    TestApp::click(settings, "N&uovo tipo");
    settings->findChild<QLineEdit*>("txtNomeTipo")->setText("igiene");
    // "igiene" is refused whatever the case, and the message names the existing "Igiene". Only
    // Ortodonzia is added, which makes three kinds.
    EXPECT_FALSE(settings->saveKind());
    EXPECT_EQ(t.dialogs().messages.last().text, u"Esiste già un tipo di richiamo \"Igiene\".");
    EXPECT_EQ(recalls::kinds(*db).size(), 3);

    auto* text = settings->findChild<QPlainTextEdit*>("txtTesto");
    text->setPlainText("Gentile {nome} {cognme}");
    // A placeholder the letter does not know, {cognme}, is refused and named in the message. Only
    // the corrected text is stored.
    EXPECT_FALSE(settings->saveText());
    EXPECT_TRUE(t.dialogs().messages.last().text.contains("{cognme}"));
    text->setPlainText("Gentile {nome} {cognome}");
    EXPECT_TRUE(settings->saveText());
    EXPECT_EQ(recallmailing::text(*db, recallmailing::kLetterKey), u"Gentile {nome} {cognome}");

    settings->findChild<QSpinBox*>("spnColonne")->setValue(2);
    settings->findChild<QSpinBox*>("spnMargineSup")->setValue(140);
    // A top margin of 140 mm is refused; 5 mm is accepted, saved with the two columns.
    EXPECT_FALSE(settings->saveSheet());
    settings->findChild<QSpinBox*>("spnMargineSup")->setValue(5);
    EXPECT_TRUE(settings->saveSheet());
    EXPECT_EQ(recallmailing::labelSheet(*db).columns, 2);
    EXPECT_EQ(recallmailing::labelSheet(*db).topMm, 5);
}

} // namespace
