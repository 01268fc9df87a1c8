// SPDX-License-Identifier: GPL-3.0-or-later

#include "registry/CardNotes.h"
#include "registry/PatientCard.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "support/Printers.h"
#include "support/TestApp.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Card 3 is stored without a birth date, and its "&Fatture emesse" command is expected to open the
// notes screen on that same row. The one CardNotes object found here is reused for every later
// card, reloaded each time from the row the card stands on.
TEST(FreeNotes, KeptPerCardAndPrintedAsPlainText) {
    TestApp t;
    auto db = Database::create(t.databasePath(), t.clock().today());
    db->exec("INSERT INTO Pazienti (ID, cognome, Nome) VALUES (3, 'NERI', 'Ugo')");
    t.startToMenu();
    PatientCard& card = t.app().screen<PatientCard>();
    card.records().seek(Recordset::Index::PrimaryKey, 3);
    t.app().show(card);

    TestApp::trigger(&card, "&Fatture emesse");
    CardNotes* notes = t.app().loaded<CardNotes>();
    ASSERT_NE(notes, nullptr) << "a card without birth date opens its notes";
    EXPECT_EQ(t.app().activeScreen(), notes);
    EXPECT_EQ(notes->records().id(), 3);
    notes->notes()->setHtml("<p>Allergia a <b>penicillina</b></p>");
    TestApp::trigger(notes, "&Scheda");
    EXPECT_EQ(t.app().activeScreen(), &card);
    // The bold text is stored as rich text, so the Appunti column holds a font-weight style and
    // not just the bare words.
    EXPECT_TRUE(
        db->scalar("SELECT Appunti FROM Pazienti WHERE ID = 3").toString().contains("font-weight"));

    card.records().seek(Recordset::Index::PrimaryKey, 2);
    TestApp::trigger(&card, "&Fatture emesse");
    // The notes of another card open empty, so nothing typed for card 3 is carried over to it.
    EXPECT_EQ(notes->notes()->toPlainText(), "");
    notes->notes()->setPlainText(QString(12000, u'x'));
    TestApp::trigger(notes, "&Stampa");
    const QStringList printed = t.app().lastPrintTranscript().filter(QRegularExpression("^text"));
    ASSERT_EQ(printed.size(), 1);
    // 12000 characters are typed and one text line is printed: page 1 at 0,0, with the text cut to
    // its first 10000 characters.
    EXPECT_EQ(printed[0], "text p1 x0 y0 " + QString(10000, u'x'));
    TestApp::trigger(notes, "&Scheda");

    card.records().seek(Recordset::Index::PrimaryKey, 3);
    TestApp::trigger(&card, "&Fatture emesse");
    // Reopened on card 3, the stored rich text reads back as plain text, with the markup dropped.
    EXPECT_EQ(notes->notes()->toPlainText(), "Allergia a penicillina");
    TestApp::trigger(notes, "&?");
    EXPECT_EQ(t.dialogs().texts().last(),
              "Utilizzare Copia e Incolla per inserire in questa pagina appunti in formato testo "
              "da qualsiasi origine.");
}

} // namespace
