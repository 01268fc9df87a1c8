// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/DatabaseCopy.h"
#include "practice/AccessLog.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "support/TestEngine.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every row of every table, column by column, in ID order.
QList<QVariantList> rowsOf(Database& db) {
    // Each row starts with its table's name, so rows of different tables never compare equal and a
    // failing comparison can name the table from element 0; tables come in schema::tables() order
    // and rows in ID order, so two databases with the same content give identical lists.
    QList<QVariantList> rows;
    for (const TableDef& table : schema::tables()) {
        Statement st(
            db, QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(schema::quoted(table.name)));
        // The query takes no parameters, but it is bound with an empty list before stepping, as
        // every Statement in these tests is.
        st.bind({});
        while (st.step()) {
            QVariantList row{table.name};
            for (int c = 0; c < st.columnCount(); ++c)
                row << st.value(c);
            rows << row;
        }
    }
    return rows;
}

// Seeding the generator with the size makes the bytes depend only on the size, so picture(200000)
// called again in the test rebuilds exactly the stored picture; random bytes include zero bytes
// among them.
QByteArray picture(int size) {
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(size);
    for (char& b : bytes)
        b = char(generator.bounded(256));
    return bytes;
}

// A practice with rows of every kind: pictures (with zero bytes), money (a sum past 64 bits
// among it), notes with accents, the account book, a deleted card (so the counter stands above
// the highest ID).
void fillPractice(Database& db) {
    // Card 3 carries the accented name, a two-line note and both pictures, bound as parameters so
    // their bytes go in untouched.
    db.exec("INSERT INTO Pazienti (ID, cognome, Nome, \"Data di nascita\", int4, Appunti, Foto2, "
            "Foto5, Maschile) VALUES (3, 'ROSSI', 'Niccolò', '1970-05-14', 1234567, "
            "'È già pagato\nseconda riga', ?, ?, 1)",
            {picture(200000), picture(17)});
    // Inserting card 4 and then deleting it leaves the highest ID at 3 while the counter has
    // already passed 4, so after both copies reserveId must answer 5 and not 4.
    db.exec("INSERT INTO Pazienti (ID, cognome) VALUES (4, 'DA CANCELLARE')");
    db.exec("DELETE FROM Pazienti WHERE ID = 4");
    db.exec("INSERT INTO Fatti (CodicePaziente, Data, DateDiffer, Dovuto, Pagato, Fatturato) "
            "VALUES ('3', '2026-03-05', '24170', 1500000, 500000, NULL)");
    // 9223372036854775807 is the largest signed 64-bit value; this row also has an empty patient
    // code and no Dovuto.
    db.exec("INSERT INTO Fatti (CodicePaziente, Data, DateDiffer, Pagato) "
            "VALUES ('', '2026-03-06', '24171', 9223372036854775807)");
    db.exec("INSERT INTO \"Contabilità\" (Data, Descrizione) VALUES ('2026-03-05', 'Affitto')");
    db.exec("UPDATE Setup SET numeroprogr = '42'");
    db.exec("INSERT INTO FattureEmesse (Numero, DataFattura, IDPaziente, Onorario, Bollo, Totale, "
            "Tracciabile, RigaFatti) VALUES (41, '2026-03-05', 3, 1500000, 20000, 1520000, 1, 1)");
    // What moved in from the program folder's files: a day with the bytes of its file, a list,
    // the price list and the record of an imported file.
    db.exec("INSERT INTO AgendaGiorni (Giorno, Riga1, Riga2, Riga124, Originale) "
            "VALUES ('24170', 'Rossi Niccolò', '', 'ultima', ?)",
            {QByteArray("\"Rossi Niccol\xF2\"\r\n\"\"\r\n")});
    db.exec(
        "INSERT INTO ElenchiPazienti (IDPaziente, Tipo, Voci) VALUES (3, 'Lavori', 'uno\ndue')");
    db.exec("INSERT INTO Tariffario (Posizione, Voce, Descrizione, Importo) "
            "VALUES (1, 'Visita ( )  50', 'Visita ( )', '50')");
    db.exec("UPDATE Setup SET TariffarioOriginale = ?", {QByteArray("\"Visita ( )  50\"\r\n")});
    db.exec("INSERT INTO FileImportati (Nome, Impronta, Esito) "
            "VALUES ('Tariffario', 'e3b0c442', 'importato')");
    db.exec("INSERT INTO EsamiParodontali (IDPaziente, Data, Dente16, SitiSondati) "
            "VALUES (3, '2026-03-05', '0;0;;,,;4,3,,,,;1,,,,,;100000;000000;000000;', 2)");
    db.exec("INSERT INTO TestiStudio (Chiave, Versione, Testo, Salvato, Utente) VALUES "
            "('richiamo/lettera', 1, 'Gentile {nome},\nla aspettiamo.', '2026-03-05T09:00:00Z', "
            "'Giulia Ferri')");
    db.exec("UPDATE Pazienti SET ConsensoEmail = 1, DataConsensoEmail = '2026-03-05' WHERE ID = 3");
    // A signed consent, its document's bytes kept exactly, and a price list line's category.
    db.exec("INSERT INTO ConsensiFirmati (IDPaziente, IDModulo, Versione, Data, Firmatario, "
            "Provenienza, TipoDocumento, Documento, Impronta) VALUES (3, 2, 1, '2026-03-05', "
            "'paziente', 'file', 'application/pdf', ?, 'ab12')",
            {QByteArray("%PDF-1.4\n\x00\xff\x80 firmato", 20)});
    db.exec("INSERT INTO CategorieTariffario (Descrizione, Categoria) "
            "VALUES ('Visita ( )', 'Igiene')");
    // A recall of a kind the practice has, and a contact about it.
    db.exec("UPDATE Pazienti SET \"Data richiamo\" = '20/03/2026', TipoRichiamo = 'Igiene' "
            "WHERE ID = 3");
    db.exec("INSERT INTO Contatti (IDPaziente, Momento, Modo, Testo, Esito, Utente) "
            "VALUES (3, '2026-03-05T09:00:00.000Z', 'telefono', '', 'Prenotato', 'Giulia Ferri')");
    // A user and the access log, whose chain must hold in the copy.
    db.exec(
        "INSERT INTO Utenti (Nome, Ruolo, Password, Attivo) "
        "VALUES ('Giulia Ferri', 'Titolare', '$argon2id$v=19$m=65536,t=2,p=1$c2FsZQ$aGFzaA', 1)");
    // Two entries appended through accesslog, so the copy must carry a chain of more than one
    // link; accesslog::verify checks it after the round trip.
    for (const char* event : {"Accesso", "Apertura"})
        accesslog::append(db, {QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC),
                               "Giulia Ferri",
                               "studio-1",
                               3,
                               event,
                               {}});
}

// Copies a filled practice from a file to the other engine's location and back to a new file, then
// checks that the rows, the bytes, the access log chain and the ID counters all survive both
// copies.
TEST(DatabaseCopyTest, APracticeCopiedToTheOtherEngineAndBackIsIdentical) {
    QTemporaryDir dir;
    const QString original = dir.filePath("Originale.mdb");
    fillPractice(*Database::create(original, QDate(2026, 3, 5)));
    QDir(dir.path()).mkdir("altro");
    // The middle location comes from testengine, in the folder made just above, so the first copy
    // goes from the file to the other engine.
    const QString middle = testengine::newLocation(dir.filePath("altro"));
    const QString back = dir.filePath("Ritorno.mdb");

    // Only the first copy's per-table counts are checked; the second copy's result is ignored, and
    // its effect is judged by comparing rows instead.
    const QList<databasecopy::TableCount> counts = databasecopy::copy(original, middle);
    databasecopy::copy(middle, back);

    // Order matters, because the loop below compares entry by entry; for example Pazienti is 3,
    // the two cards every new database gets plus card 3, since card 4 was deleted, and Agenda is
    // 7, the rows a new database starts with.
    QList<databasecopy::TableCount> expected{{"Pazienti", 3},
                                             {"Fatti", 2},
                                             {"Setup", 1},
                                             {"Agenda", 7},
                                             {"Contabilità", 1},
                                             {"FattureEmesse", 1},
                                             {"AgendaGiorni", 1},
                                             {"ElenchiPazienti", 1},
                                             {"Tariffario", 1},
                                             {"FileImportati", 1},
                                             {"EsamiParodontali", 1},
                                             {"Utenti", 1},
                                             {"RegistroAccessi", 2},
                                             {"RegistroFine", 1},
                                             {"TestiStudio", 15},
                                             {"ModuliConsenso", 14},
                                             {"ConsensiFirmati", 1},
                                             {"CategorieTariffario", 1},
                                             {"TipiRichiamo", 2},
                                             {"Contatti", 1}};
    ASSERT_EQ(counts.size(), expected.size());
    for (int i = 0; i < counts.size(); ++i) {
        EXPECT_EQ(counts[i].table, expected[i].table);
        EXPECT_EQ(counts[i].rows, expected[i].rows) << counts[i].table.toStdString();
    }
    // The original file is reopened so its rows can be compared with the file made by the second
    // copy.
    auto from = Database::open(original);
    auto to = Database::open(back);
    EXPECT_TRUE(accesslog::verify(*to).intact());
    const QList<QVariantList> fromRows = rowsOf(*from);
    const QList<QVariantList> toRows = rowsOf(*to);
    ASSERT_EQ(fromRows.size(), toRows.size());
    // Rows are compared pairwise by index, which holds because rowsOf walks both databases in the
    // same table and ID order.
    for (int i = 0; i < fromRows.size(); ++i)
        EXPECT_TRUE(fromRows[i] == toRows[i])
            << "row " << i << " of " << fromRows[i][0].toString().toStdString();
    // The pictures and the signed document are checked separately, byte for byte, besides the row
    // comparison.
    EXPECT_EQ(to->scalar("SELECT Foto2 FROM Pazienti WHERE ID = 3").toByteArray(), picture(200000));
    EXPECT_EQ(to->scalar("SELECT Documento FROM ConsensiFirmati").toByteArray(),
              QByteArray("%PDF-1.4\n\x00\xff\x80 firmato", 20));
    // The counters came along: the deleted card's number is not given again.
    const TableDef& cards = *schema::table("Pazienti");
    // Both the final file and the middle copy must keep the counter above the deleted card 4.
    EXPECT_EQ(to->reserveId(cards), 5);
    EXPECT_EQ(Database::open(middle)->reserveId(cards), 5);
}

// A target that already holds anything must make the copy throw, and the target must keep its
// content.
TEST(DatabaseCopyTest, ATargetThatHoldsAnythingIsRefusedAndLeftAsItWas) {
    QTemporaryDir dir;
    const QString original = dir.filePath("Originale.mdb");
    Database::create(original, QDate(2026, 3, 5));
    const QString existing = dir.filePath("Esistente.mdb");
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Text that is not a database, so only the refusal can explain the bytes staying the same.
        file.write("dati di qualcun altro");
    }
    EXPECT_THROW(databasecopy::copy(original, existing), StoreError);
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "dati di qualcun altro");

    // The second half needs a server: there a database that already holds a practice counts as
    // occupied.
    if (!testengine::onServer())
        return;
    // A server database that already holds a practice.
    QDir(dir.path()).mkdir("altro");
    const QString server = testengine::newLocation(dir.filePath("altro"));
    // numeroprogr is set to 7 before the copy, so any write by the refused copy would show in the
    // value read back.
    Database::create(server, QDate(2026, 3, 5))->exec("UPDATE Setup SET numeroprogr = '7'");
    EXPECT_THROW(databasecopy::copy(original, server), StoreError);
    EXPECT_EQ(Database::open(server)->scalar("SELECT numeroprogr FROM Setup").toString(), "7");
}

// A copy that fails part way must leave the server location with no tables at all, not a partial
// practice.
TEST(DatabaseCopyTest, ACopyThatFailsHalfWayLeavesNoPracticeBehind) {
    if (!testengine::onServer())
        GTEST_SKIP() << "the server refuses what a file takes";
    QTemporaryDir dir;
    const QString original = dir.filePath("Originale.mdb");
    {
        auto db = Database::create(original, QDate(2026, 3, 5));
        fillPractice(*db);
        // A file keeps whatever it is given; the server's money column takes numbers only.
        db->exec("INSERT INTO Fatti (CodicePaziente, Dovuto) VALUES ('3', 'dodici euro')");
    }
    QDir(dir.path()).mkdir("altro");
    const QString server = testengine::newLocation(dir.filePath("altro"));
    EXPECT_THROW(databasecopy::copy(original, server), StoreError);
    // isEmptyServerDatabase must hold afterwards: the tables the copy made before failing are gone
    // too.
    EXPECT_TRUE(Database::isEmptyServerDatabase(server)) << "not even the tables are left";
}

} // namespace
