// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/CardFixture.h"

#include "registry/PatientCard.h"
#include "shell/MainMenu.h"
#include "store/Recordset.h"

// Creates the practice before startToMenu, which creates a database only when none exists at that
// path, so the program opens this one with cards 3 and 4 already in it.
void CardFixture::SetUp() {
    db = Database::create(t.databasePath(), t.clock().today());
    db->exec("INSERT INTO Pazienti (ID, cognome, Nome, \"Data di nascita\", \"Data tracciato\", "
             "spee) VALUES (3, 'ROSSI', 'Mario', '1970-05-14', '2020-01-10', '(Scheda Corrente)'), "
             "(4, 'BIANCHI', 'Anna', '2000-01-31', '2021-02-11', '(Scheda Corrente)')");
    menu = &t.startToMenu();
    // Drops the messages and queued answers left by startup, so a test sees only its own dialogs.
    t.dialogs().clear();
}

PatientCard& CardFixture::card() {
    return t.app().screen<PatientCard>();
}

PatientCard& CardFixture::openCard(qint64 id) {
    PatientCard& c = card();
    // An ID that is not found records a failure, but the card is still shown.
    EXPECT_TRUE(c.records().seek(Recordset::Index::PrimaryKey, id));
    t.app().hide(*menu);
    t.app().show(c);
    TestApp::settle();
    return c;
}

QVariant CardFixture::stored(const QString& column, qint64 id) {
    // The column name goes between double quotes as given, so names with spaces such as "Data di
    // nascita" work.
    return db->scalar("SELECT \"" + column + "\" FROM Pazienti WHERE ID = ?", {id});
}
