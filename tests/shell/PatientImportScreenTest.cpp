// SPDX-License-Identifier: GPL-3.0-or-later

#include "accounting/AccountingHub.h"
#include "queries/PatientQueries.h"
#include "queries/QueryPeriodPicker.h"
#include "registry/PatientCard.h"
#include "shell/MainMenu.h"
#include "shell/PatientImporter.h"
#include "store/Database.h"
#include "support/FolderFiles.h"
#include "support/TestApp.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStringListModel>
#include <gtest/gtest.h>

namespace {

using patientimport::Field;

// From the settings' "File" menu: the file chosen, its columns guessed and one changed, the
// preview, the dry run, the import after the question, and the cards found by the query of
// patients moved in from another database.
TEST(PatientImportScreen, MapsTriesAndImports) {
    TestApp t;
    MainMenu& menu = t.startToMenu();
    const QString file = t.folder() + "/vecchio.csv";
    // A header row and then two rows. The third column holds an address under the heading
    // "Professione", and the last row has no surname, so it must be discarded.
    folderfiles::put(file, "Cognome,Nome,Professione,Nato il\n"
                           "Rossi,Anna,Via Roma 1,03/04/1950\n"
                           ",Ugo,,\n");
    TestApp::trigger(&menu, "&Setup");
    TestApp::trigger(t.app().activeScreen(), "Importa pazienti...");
    auto* importer = t.app().loaded<PatientImporter>();
    ASSERT_NE(importer, nullptr);
    ASSERT_EQ(t.app().activeScreen(), importer);

    // The queued path is what the file dialog returns when the button is clicked.
    t.dialogs().files << file;
    TestApp::click(importer, "Scegli il &file...");
    // The guess maps "Professione" to None. mapColumn then maps that column, index 2 counting from
    // zero, to Address.
    EXPECT_EQ(importer->mapping(),
              QList<Field>({Field::Surname, Field::Name, Field::None, Field::BirthDate}));
    importer->mapColumn(2, Field::Address);
    QStandardItemModel* preview = importer->preview();
    // The tester checks the preview model's consistency for as long as it lives, which is through
    // the rest of the test.
    QAbstractItemModelTester tester(preview);
    // Preview columns used here: 1 holds each row's outcome, 4 the birth date and 6 the address.
    ASSERT_EQ(preview->rowCount(), 2);
    EXPECT_EQ(preview->index(0, 1).data().toString(), "da memorizzare");
    EXPECT_EQ(preview->index(0, 4).data().toString(), "03/04/1950");
    EXPECT_EQ(preview->index(0, 6).data().toString(), "Via Roma 1");
    EXPECT_EQ(preview->index(1, 1).data().toString(), "scartata: manca il cognome");

    // Prova is a dry run: afterwards the count of Pazienti is still 2, the two cards the test
    // practice starts with.
    TestApp::click(importer, "&Prova");
    EXPECT_EQ(importer->summary(),
              "Da importare: 1 pazienti, 0 già presenti, 1 scartati (prova: nulla è memorizzato).");
    EXPECT_EQ(importer->report(), QStringList({"Riga 2 (Rossi Anna): nuova scheda",
                                               "Riga 3 (Ugo): scartata: manca il cognome"}));
    auto db = Database::open(t.databasePath());
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Pazienti").toLongLong(), 2);

    // Yes answers the question asked before the real import is written.
    t.dialogs().answers << Dialogs::Answer::Yes;
    TestApp::click(importer, "&Importa");
    EXPECT_EQ(importer->summary(), "Importati: 1 pazienti, 0 già presenti, 1 scartati.");
    // The new card as the card shows it.
    const qint64 id = db->scalar("SELECT ID FROM Pazienti WHERE cognome = 'Rossi'").toLongLong();
    auto& card = t.app().screen<PatientCard>();
    ASSERT_TRUE(card.showPatient(id));
    const QStringList boxes = {"cognome", "Nome", "Indirizzo", "Data di nascita", "Data tracciato"};
    QStringList shown;
    for (const QString& box : boxes)
        shown << card.findChild<QLineEdit*>(box)->text();
    // Data tracciato is the test clock's day, 05/03/2026, the day of the import.
    EXPECT_EQ(shown, QStringList({"Rossi", "Anna", "Via Roma 1", "03/04/1950", "05/03/2026"}));
    EXPECT_EQ(card.findChild<QComboBox*>("motiv")->currentText(), "In corso");

    // The query of cards moved in from another database, over today.
    TestApp::click(importer, "&Esci");
    // Leaves the settings screen as well, to get back to the menu.
    TestApp::click(t.app().activeScreen(), "Esci");
    TestApp::click(&menu, "Query");
    TestApp::click(t.app().loaded<AccountingHub>(), "&Afflussi");
    auto* picker = t.app().loaded<QueryPeriodPicker>();
    ASSERT_NE(picker, nullptr);
    // A period of one day, today, which covers the cards the import just added.
    picker->findChild<QLineEdit*>("txtDal")->setText("05/03/2026");
    picker->findChild<QLineEdit*>("txtAl")->setText("05/03/2026");
    TestApp::click(picker, "&Visualizza");
    auto* queries = t.app().loaded<PatientQueries>();
    ASSERT_NE(queries, nullptr);
    queries->findChild<QRadioButton*>("Nuovi per migrazione da altro database")->setChecked(true);
    TestApp::click(queries, "Start");
    const QStringList lines = queries->lines()->stringList();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("Rossi,    Anna;     (Scheda Corrente);"))
        << lines[0].toStdString();
}

} // namespace
