// SPDX-License-Identifier: GPL-3.0-or-later

#include "accounting/AccountingHub.h"
#include "documents/Invoice.h"
#include "registry/PatientCard.h"
#include "shell/MainMenu.h"
#include "shell/PracticeSettings.h"
#include "store/InvoiceRegister.h"
#include "store/ProgramFolder.h"
#include "support/CardFixture.h"
#include "support/Printers.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <functional>

namespace {

// The class is empty, so t, menu, db and openCard, used below without a declaration, all come from
// CardFixture.
class TaxCodeBoxes : public CardFixture {};

// Every box that holds a tax code, where the user types it: the code is kept whatever it is and
// stored in upper case; a wrong one is named once when the box loses the focus.
TEST_F(TaxCodeBoxes, KeepWhatIsTypedAndNameAWrongCodeOnce) {
    const QString card = "SELECT CodFiscalePaz FROM Pazienti WHERE ID = 3";
    // Each row gives how to open the box's window, a box of the same window to move the focus to,
    // how to leave the window so that it saves, and the query that reads back the stored value.
    const struct {
        const char* box;
        std::function<QWidget*()> open; // the window holding the box, shown
        const char* neighbour;          // another box of that window, to leave to
        std::function<void(QWidget*)> save;
        QString stored;
    } boxes[] = {
        {"codicefisc",
         [&] {
             // Both Setup boxes are on the practice settings screen, reached through the "&Setup"
             // menu item and saved with its "Esci" button.
             TestApp::trigger(menu, "&Setup");
             return static_cast<QWidget*>(&t.app().screen<PracticeSettings>());
         },
         "intest1", [](QWidget* w) { TestApp::click(w, "Esci"); }, "SELECT codicefisc FROM Setup"},
        {"partitaiva",
         [&] {
             TestApp::trigger(menu, "&Setup");
             return static_cast<QWidget*>(&t.app().screen<PracticeSettings>());
         },
         "intest1", [](QWidget* w) { TestApp::click(w, "Esci"); }, "SELECT partitaiva FROM Setup"},
        {"CodFiscalePaz", [&] { return static_cast<QWidget*>(&openCard(3)); }, "PHone",
         [](QWidget* w) { TestApp::trigger(w, "Menu"); }, card},
        {"CodFiscalePaz",
         [&] {
             // The invoice screen opened for patient 3 shows the same CodFiscalePaz column as the
             // card. TestApp::settle runs before the window is returned.
             Invoice& invoice = t.app().screen<Invoice>();
             invoice.openForPatient(openCard(3), 3, "Mario", "ROSSI");
             TestApp::settle();
             return static_cast<QWidget*>(&invoice);
         },
         "IndirIZZO", [](QWidget* w) { TestApp::trigger(w, "&Diario"); }, card},
    };
    // The codes are typed in this order into the same box. The last one, a wrong tax code, is
    // therefore what each window must finally store.
    const struct {
        const char* typed;
        const char* shown;
        const char* message; // empty: none
    } codes[] = {
        {"12345678903", "12345678903", ""},
        {"rssmra80a01h501u", "RSSMRA80A01H501U", ""},
        {"rssmra 80a01 h501u ", "RSSMRA80A01H501U", ""},
        {"12345678901", "12345678901",
         "La partita IVA non è valida: la cifra di controllo dovrebbe essere 3."},
        {"rssmra80a01h501k", "RSSMRA80A01H501K",
         "Il codice fiscale non è valido: il carattere di controllo dovrebbe essere U."},
    };
    for (const auto& b : boxes) {
        // The card and the invoice share the column: what is stored must come from this window.
        db->exec("UPDATE Pazienti SET CodFiscalePaz = NULL WHERE ID = 3");
        QWidget* window = b.open();
        SCOPED_TRACE(window->objectName().toStdString() + " " + b.box);
        auto* box = window->findChild<QLineEdit*>(b.box);
        auto* neighbour = window->findChild<QLineEdit*>(b.neighbour);
        ASSERT_TRUE(box && neighbour);
        // The focus moves below are what trigger the check, so the window must be active before
        // any code is typed.
        ASSERT_TRUE(window->isActiveWindow());
        for (const auto& c : codes) {
            SCOPED_TRACE(c.typed);
            // The recorded messages are cleared for each code, so each count starts from zero.
            t.dialogs().clear();
            box->setFocus();
            // Selecting everything first makes the typed code replace the previous one instead of
            // being appended to it.
            box->selectAll();
            QTest::keyClicks(box, c.typed);
            EXPECT_EQ(box->text(), c.shown);
            // Leaving the box for its neighbour is what raises the check. Settle runs before the
            // recorded messages are read.
            neighbour->setFocus();
            TestApp::settle();
            // An empty message string means the code must pass without any dialog.
            if (*c.message == '\0') {
                EXPECT_TRUE(t.dialogs().messages.isEmpty())
                    << t.dialogs().texts().join("\n").toStdString();
                continue;
            }
            // Exactly one warning, with the exact text.
            ASSERT_EQ(t.dialogs().messages.size(), 1);
            EXPECT_EQ(t.dialogs().messages[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(t.dialogs().messages[0].icon, Dialogs::Icon::Warning);
            // Coming back and leaving again with the same code: the user was told already.
            box->setFocus();
            neighbour->setFocus();
            TestApp::settle();
            // Still one warning after coming back and leaving again.
            EXPECT_EQ(t.dialogs().messages.size(), 1);
        }
        b.save(window);
        // The wrong code typed last is stored as it was, in upper case, so a warning never refuses
        // the code.
        EXPECT_EQ(db->scalar(b.stored).toString(), "RSSMRA80A01H501K") << "kept, in upper case";
    }
}

// "Spese sanitarie 730" on the accounting hub: the last year or the last month, what cannot be
// sent listed before anything is written, the file in the program folder's Spese730. Today is
// 05/03/2026.
class HealthExpenseButton : public ::testing::Test {
protected:
    // Three 80-euro invoices: one for 2025, and two in February 2026, the second for patient 4,
    // who has no tax code. The accounting hub is then opened with the "Query" button of the start
    // menu.
    void SetUp() override {
        db = Database::create(t.databasePath(), t.clock().today());
        db->exec("UPDATE Setup SET partitaiva = '12345678903', codicefisc = 'RSSMRA80A01H501U', "
                 "CertificatoTS = ?",
                 {QStringLiteral(CORVELLA_TEST_DATA "/sistemats/test-certificate.pem")});
        db->exec("INSERT INTO Pazienti (ID, cognome, Nome, CodFiscalePaz) VALUES (3, 'VERDI', "
                 "'Lucia', 'VRDLCU75M45F205U'), (4, 'BIANCHI', 'Anna', NULL)");
        issue(1, QDate(2025, 6, 10), 3);
        issue(2, QDate(2026, 2, 10), 3);
        issue(3, QDate(2026, 2, 20), 4);
        TestApp::click(&t.startToMenu(), "Query");
        hub = t.app().loaded<AccountingHub>();
        ASSERT_NE(hub, nullptr);
    }
    void issue(qint64 number, const QDate& date, qint64 patient) {
        invoiceregister::add(*db, {number, date, patient, Amount::fromEuro(80), Amount{},
                                   Amount::fromEuro(80), true, std::nullopt});
    }
    // Spese730 inside the program folder, where every written archive is expected.
    QString folder() const { return ProgramFolder(t.folder()).file("Spese730"); }

    TestApp t;
    std::shared_ptr<Database> db;
    AccountingHub* hub = nullptr;
};

TEST_F(HealthExpenseButton, WritesTheLastYearOrMonthAfterListingWhatCannotGo) {
    const QString caption = "&Spese sanitarie 730";
    // The caption keeps its & mnemonic, while the accessible name leaves it out.
    EXPECT_EQ(TestApp::button(hub, caption)->text(), caption);
    EXPECT_EQ(TestApp::button(hub, caption)->accessibleName(), "Spese sanitarie 730");

    using A = Dialogs::Answer;
    // Yes picks last year, 2025. No picks the last whole month before today, February 2026.
    const QString which = "Esportare le spese sanitarie dell'anno 2025?\n"
                          "Rispondere No per il solo mese di febbraio 2026.";
    // Only invoice 3 lacks a tax code, so the question counts the one other February invoice that
    // can still go.
    const QString listed = "Queste fatture non si possono inviare così come sono:\n"
                           "BIANCHI Anna fattura 3 del 20/02/2026: manca il codice fiscale del "
                           "paziente (e non c'è opposizione)\n\nScrivere il file con le altre 1?";
    auto written = [&](const QString& file) {
        return "Scritto 1 documento di spesa nel file\n" + folder() + "/" + file +
               "\nCaricarlo sul portale del Sistema Tessera Sanitaria.";
    };
    // The scripted answers are used in order, one for each question. Only the 2025 case shows no
    // list, because invoice 3 is not in that year.
    const struct {
        const char* what;
        const char* settings; // run first, when not null
        QList<A> answers;
        QStringList messages;
        const char* file; // written into Spese730; null: nothing
    } cases[] = {
        {"the last year",
         nullptr,
         {A::Yes},
         {which, written("spese_sanitarie_20250101_20251231.zip")},
         "spese_sanitarie_20250101_20251231.zip"},
        {"the last month, the listed invoice stops it",
         nullptr,
         {A::No, A::No},
         {which, listed},
         nullptr},
        {"the last month without the listed invoice",
         nullptr,
         {A::No, A::Yes},
         {which, listed, written("spese_sanitarie_20260201_20260228.zip")},
         "spese_sanitarie_20260201_20260228.zip"},
        {"the question cancelled", nullptr, {A::Cancel}, {which}, nullptr},
        {"no certificate in the settings",
         "UPDATE Setup SET CertificatoTS = ''",
         {A::Yes},
         {which, "Nelle impostazioni manca il certificato del Sistema TS."},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is emptied before each case, so the listing below shows only what this case
        // wrote.
        QDir(folder()).removeRecursively();
        if (c.settings)
            db->exec(c.settings);
        t.dialogs().clear();
        t.dialogs().answers = c.answers;
        TestApp::click(hub, caption);
        EXPECT_EQ(t.dialogs().texts(), c.messages);
        // Every outcome, including a cancel or a refusal, leaves the user on the hub.
        EXPECT_EQ(t.app().activeScreen(), hub);
        // Nothing else is left there: the archive is made beside its place and renamed.
        const QStringList files =
            QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(files, c.file ? QStringList{c.file} : QStringList{});
        if (c.file) {
            // The archive must have content, not merely exist.
            EXPECT_GT(QFile(folder() + "/" + c.file).size(), 0);
        }
    }
}

} // namespace
