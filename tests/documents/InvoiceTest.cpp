// SPDX-License-Identifier: GPL-3.0-or-later

#include "documents/Invoice.h"
#include "practice/InvoiceRecord.h"
#include "registry/CardNotes.h"
#include "registry/PatientCard.h"
#include "store/Recordset.h"
#include "store/StoreError.h"
#include "support/CardFixture.h"
#include "support/Printers.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

namespace {

// Tests the invoice screen for patient 3, with the Setup table set to next number 7 and a stamp
// duty of 1.30 before the card and the invoice open. Each test queues dialog answers in advance,
// types into boxes found by object name through box(), then triggers "&Stampa". It checks the
// stored number, the Fatti ledger rows and the card's Appunti notes together, since a single print
// can change all three. moveOverBackground() sends a plain mouse move to the central widget; the
// tests rely on it to make the screen check typed values and recompute the amount. The last tests
// call recordInvoice directly to show that its writes all land or none do.
class InvoiceFixture : public CardFixture {
protected:
    void SetUp() override {
        CardFixture::SetUp();
        db->exec("UPDATE Setup SET numeroprogr = '7', bollo = '1.30'");
        PatientCard& c = openCard(3);
        // The screen belongs to the app; the fixture only keeps a pointer to it.
        invoice = &t.app().screen<Invoice>();
        invoice->openForPatient(c, 3, "Mario", "ROSSI");
        TestApp::settle();
    }
    QLineEdit* box(const QString& name) { return invoice->findChild<QLineEdit*>(name); }
    void moveOverBackground() {
        // A move at (5, 400) with no buttons pressed, so it lands on the background rather than on
        // a button.
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 400), QPointF(5, 400), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(invoice->centralWidget(), &move);
    }
    // Counting the Fatti rows is how the tests see whether an invoice was recorded in the ledger.
    int ledgerRows() { return db->scalar("SELECT COUNT(*) FROM Fatti").toInt(); }
    QString storedNumber() { return db->scalar("SELECT numeroprogr FROM Setup").toString(); }
    Invoice* invoice = nullptr;
};

// A screen reader names the description box by its caption, however the form's rows lie.
TEST_F(InvoiceFixture, TheDescriptionBoxIsHeardByItsCaption) {
    auto* description = invoice->findChild<QPlainTextEdit*>("Descrizione");
    ASSERT_NE(description, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(description);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), "Descrizione");
    QLabel* caption = nullptr;
    // The caption is matched on its exact text, colon included, and the last match wins.
    for (QLabel* label : invoice->findChildren<QLabel*>())
        if (label->text() == u"Descrizione:")
            caption = label;
    ASSERT_NE(caption, nullptr);
    // The buddy link is what ties the caption to the box, whatever the layout order.
    EXPECT_EQ(caption->buddy(), description);
}

TEST_F(InvoiceFixture, NumberButtonsAndAmountWithStampDuty) {
    EXPECT_EQ(t.app().activeScreen(), invoice);
    EXPECT_EQ(box("DataFattura")->text(), "05/03/2026");
    EXPECT_EQ(box("Cognome")->text(), "ROSSI");
    EXPECT_EQ(box("numeroprogr")->text(), "7");
    // From 7: "<" gives 6, "<" gives 5, ">" gives 6.
    TestApp::click(invoice, "<");
    TestApp::click(invoice, "<");
    TestApp::click(invoice, ">");
    EXPECT_EQ(box("numeroprogr")->text(), "6");
    box("numeroprogr")->setText("1");
    TestApp::click(invoice, "<");
    EXPECT_EQ(box("numeroprogr")->text(), "1") << "\"<\" stops at 1";

    box("Totale")->setText("100");
    moveOverBackground();
    // The amount shows a euro sign and two decimals, and equals the fee while no stamp duty is
    // applied.
    EXPECT_EQ(box("Importo")->text(), "€ 100.00") << "without the stamp duty the amount is the fee";
    invoice->applyStampDuty();
    EXPECT_EQ(box("BolloApplicato")->text(), "1.30");
    moveOverBackground();
    EXPECT_EQ(box("Importo")->text(), "€ 101.30");
    // 0.105 plus 1.30 is exactly 1.405, which rounds half up to 1.41; a binary sum just below
    // 1.405 would round to 1.40 instead.
    box("Totale")->setText("0.105");
    moveOverBackground();
    EXPECT_EQ(box("Importo")->text(), "€ 1.41") << "summed exactly, rounded once";
    EXPECT_TRUE(t.dialogs().messages.isEmpty());
}

TEST_F(InvoiceFixture, CommaAndLettersRefused) {
    const QString comma = "Prima dei decimali deve essere utilizzato il punto e non la virgola.";
    const QString letters = "I caratteri immessi non sono validi!";
    // Each case gives a box, the text typed into it and the one message expected for it.
    const struct {
        const char* box;
        const char* text;
        QString message;
    } cases[] = {{"Totale", "12,5", comma},
                 {"Totale", "1,25", comma},
                 {"BolloApplicato", "1,30", comma},
                 {"Totale", "abc", letters},
                 {"BolloApplicato", "2x", letters}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Clearing the dialogs first leaves only this case's message to compare.
        t.dialogs().clear();
        box(c.box)->setText(c.text);
        moveOverBackground();
        EXPECT_EQ(t.dialogs().texts(), QStringList{c.message});
        // The refused text is removed from the box.
        EXPECT_EQ(box(c.box)->text(), "");
    }
}

TEST_F(InvoiceFixture, RecordedWithYesInOneGo) {
    box("Totale")->setText("100");
    invoice->applyStampDuty();
    invoice->findChild<QPlainTextEdit*>("Descrizione")->setPlainText("Ablazione tartaro");
    // The one Yes answers the question about updating the diary.
    t.dialogs().answers = {Dialogs::Answer::Yes};
    TestApp::trigger(invoice, "&Stampa");
    EXPECT_EQ(t.dialogs().texts(),
              QStringList{"Devo aggiornare il diario con l'importo indicato in fattura?"});
    // After printing, the next number moves from 7 to 8, both in Setup and in the box.
    EXPECT_EQ(storedNumber(), "8");
    EXPECT_EQ(box("numeroprogr")->text(), "8");
    EXPECT_TRUE(t.app().lastPrintTranscript().first().startsWith("image p1 x0 y0"));
    ASSERT_EQ(ledgerRows(), 1);
    const QString row = "SELECT \"Prestazione eseguita\" || '|' || Fatturato || '|' || "
                        "CodicePaziente || '|' || Data || '|' || DateDiffer || '|' || "
                        "Cognome FROM Fatti";
    // The row carries the old number 7 and the 101.30 amount, which includes the duty.
    EXPECT_EQ(db->scalar(row).toString(),
              "Emessa fattura - num.: 7 importo: € 101.30|1000000|3|2026-03-05|24170|ROSSI");
    QTextEdit notes;
    // Appunti holds HTML, so it goes through a QTextEdit to compare it as plain text.
    notes.setHtml(stored("Appunti", 3).toString());
    const QString line = "Emessa fattura - num.: 7 importo: € 101.30 dicitura: Ablazione tartaro"
                         "  il  05/03/2026";
    EXPECT_EQ(notes.toPlainText(), line) << "empty notes get the line alone";

    // Answering No still prints and still uses up a number, which is why it goes to 9, but it
    // writes no ledger row and no notes line.
    t.dialogs().answers = {Dialogs::Answer::No};
    TestApp::trigger(invoice, "&Stampa");
    EXPECT_EQ(storedNumber(), "9");
    EXPECT_EQ(ledgerRows(), 1) << "No prints without recording";
    notes.setHtml(stored("Appunti", 3).toString());
    EXPECT_EQ(notes.toPlainText(), line);

    box("Totale")->setText("50");
    t.dialogs().answers = {Dialogs::Answer::Yes};
    TestApp::trigger(invoice, "&Stampa");
    notes.setHtml(stored("Appunti", 3).toString());
    // A second Yes adds its own line after the first one, giving two lines.
    EXPECT_EQ(notes.toPlainText().split('\n').size(), 2) << "a second line goes after the first";
}

TEST_F(InvoiceFixture, NothingStoredUnlessPrinted) {
    box("Totale")->setText("100");
    t.dialogs().answers = {Dialogs::Answer::Yes};
    // A cancelled print dialog, and then a cancelled preview, each leave the number, the ledger
    // and the notes as they were.
    t.dialogs().printAnswers = {false};
    TestApp::trigger(invoice, "&Stampa");
    t.dialogs().answers = {Dialogs::Answer::Yes};
    t.dialogs().previewAnswers = {false};
    TestApp::trigger(invoice, "&Stampa");
    EXPECT_EQ(storedNumber(), "7");
    EXPECT_EQ(box("numeroprogr")->text(), "7");
    EXPECT_EQ(ledgerRows(), 0);
    EXPECT_TRUE(stored("Appunti", 3).toString().isEmpty());

    // Letters, zero, a negative, a fraction and an empty box all get the same message, and no
    // print dialog opens for any of them.
    for (const char* bad : {"abc", "0", "-3", "2.5", ""}) {
        SCOPED_TRACE(bad);
        t.dialogs().clear();
        const int printDialogs = t.dialogs().printDialogs;
        box("numeroprogr")->setText(bad);
        TestApp::trigger(invoice, "&Stampa");
        EXPECT_EQ(t.dialogs().texts(), QStringList{"I caratteri immessi non sono validi!"});
        EXPECT_EQ(t.dialogs().printDialogs, printDialogs);
    }
}

TEST_F(InvoiceFixture, AnImpossibleInvoiceDateStopsEverything) {
    box("Totale")->setText("100");
    for (const char* bad : {"31/02/2025", "", "domani"}) {
        SCOPED_TRACE(bad);
        t.dialogs().clear();
        t.dialogs().answers = {Dialogs::Answer::Yes};
        const int printDialogs = t.dialogs().printDialogs;
        box("DataFattura")->setText(bad);
        TestApp::trigger(invoice, "&Stampa");
        // Only the date message appears; the diary question is never asked.
        EXPECT_EQ(t.dialogs().texts(), QStringList{"Data errata!"}) << "nothing asked";
        EXPECT_EQ(t.dialogs().printDialogs, printDialogs);
        // The bad text stays in the box and the box gets focus, so it can be corrected.
        EXPECT_EQ(box("DataFattura")->text(), bad);
        EXPECT_TRUE(box("DataFattura")->hasFocus());
        EXPECT_EQ(storedNumber(), "7");
        EXPECT_EQ(box("numeroprogr")->text(), "7");
        EXPECT_EQ(ledgerRows(), 0);
        EXPECT_TRUE(stored("Appunti", 3).toString().isEmpty());
    }
    // 2025 is not a leap year, so 28/02/2025 is the last valid February day, and printing then
    // goes ahead.
    box("DataFattura")->setText("28/02/2025");
    t.dialogs().answers = {Dialogs::Answer::Yes};
    TestApp::trigger(invoice, "&Stampa");
    EXPECT_EQ(storedNumber(), "8");
    EXPECT_EQ(ledgerRows(), 1);
}

TEST_F(InvoiceFixture, BadBirthDateGetsStoredValueBack) {
    box("Data di nascita")->setText("31/02/1970");
    // Emitting editingFinished directly has the same effect as leaving the box.
    QMetaObject::invokeMethod(box("Data di nascita"), "editingFinished");
    EXPECT_EQ(t.dialogs().texts(), QStringList{"Data errata!"});
    // The box gets back the birth date stored on the card.
    EXPECT_EQ(box("Data di nascita")->text(), "14/05/1970");
}

TEST_F(InvoiceFixture, NumberSurvivesRestart) {
    box("Totale")->setText("100");
    TestApp::trigger(invoice, "&Stampa");
    const QString folder = t.folder();
    t.app().closeAll();
    // The fixture's handle is dropped before a second app opens the same folder.
    db.reset();
    TestApp again(folder);
    again.start();
    auto reopened = Database::open(again.databasePath());
    EXPECT_EQ(reopened->scalar("SELECT numeroprogr FROM Setup").toString(), "8");
}

TEST_F(InvoiceFixture, FailedRecordStoresNothing) {
    InvoiceRecord record;
    record.number = "7";
    record.nextNumber = "8";
    record.row = InvoiceRecord::LedgerRow{3, "Mario", "ROSSI", QDate(2026, 3, 5), "x", {}};
    // The notes line is for card 999. The call throws, yet the number stays 7 and no ledger row is
    // left, so the number, the row and the notes are stored together or not at all.
    record.notes = InvoiceRecord::NotesLine{999, [](const QString&) { return QString("x"); }};
    EXPECT_THROW(recordInvoice(*db, record), StoreError);
    EXPECT_EQ(storedNumber(), "7");
    EXPECT_EQ(ledgerRows(), 0);
}

TEST_F(InvoiceFixture, ANumberIssuedMeanwhileElsewhereIsNeverIssuedTwice) {
    // Two workstations printed invoice 7 from the same settings; the second one to record it is
    // refused, so the number goes on from 8 with one ledger row.
    InvoiceRecord record;
    record.number = "7";
    record.nextNumber = "8";
    record.row = InvoiceRecord::LedgerRow{3, "Mario", "ROSSI", QDate(2026, 3, 5), "x", {}};
    // The first call stores the row and moves the number to 8.
    recordInvoice(*db, record);
    try {
        recordInvoice(*db, record);
        ADD_FAILURE() << "recorded twice";
    } catch (const StoreError& error) {
        EXPECT_EQ(int(error.code()), int(StoreErrorCode::ChangedElsewhere));
    }
    EXPECT_EQ(storedNumber(), "8");
    EXPECT_EQ(ledgerRows(), 1);
}

} // namespace
