// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/PatientImport.h"

#include "common/ItalianFormats.h"
#include "common/TaxCode.h"
#include "store/Connection.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/StoreError.h"
#include "support/Printers.h"
#include "support/TempDatabase.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

using patientimport::Field;
using patientimport::Verdict;

// The same day is handed both to the database and to the import, so the dates stored on new cards
// and ledger rows can be expected as 2026-03-05.
const QDate kToday(2026, 3, 5);

// A personal tax code with its right control character.
QString validCode(const char* first15) {
    // Appends the control character computed from the first fifteen characters, so the code passes
    // its check. The tests below build a failing code by changing that last character.
    return QString::fromUtf8(first15) + taxcode::personalControlCharacter(first15);
}

// A parse failure is reported with the reader's problem, but an empty table is still returned, so
// the calling test goes on and fails on its own expectations.
csv::Table tableOf(const QString& text) {
    const csv::ReadResult read = csv::read(text.toUtf8());
    EXPECT_TRUE(read.table) << read.problem.toStdString();
    return read.table.value_or(csv::Table{});
}

// A row's verdict in a few words: "nuova", "presente 1" (a stored card's ID), "presente riga 3"
// (an earlier row of the file), "scartata: <why>".
QString verdictOf(const patientimport::RowPlan& row) {
    // A row matched to an earlier row of the file has no presentId. For such a row, that earlier
    // row's number is taken as the third space-separated word from the end of the reason.
    switch (row.verdict) {
    case Verdict::New:
        return QStringLiteral("nuova");
    case Verdict::Present:
        return row.presentId ? QStringLiteral("presente %1").arg(row.presentId)
                             : QStringLiteral("presente riga ") + row.reason.section(' ', -3, -3);
    case Verdict::Rejected:
        return QStringLiteral("scartata: ") + row.reason;
    }
    return {};
}

// Headings match regardless of case and dots ("COGNOME", "C.A.P.", "Prov."). Each field goes only
// to the first heading that asks for it, so the second "Cognome" gets None, as do the unrecognised
// "Via" and "Professione".
TEST(PatientImport, GuessesTheColumnsFromTheirHeadings) {
    const QStringList header = {"CF",        "COGNOME", "Nome",  "Nato il", "Tel.",
                                "Cellulare", "E-mail",  "Via",   "C.A.P.",  "Città",
                                "Prov.",     "Note",    "Saldo", "Cognome", "Professione"};
    const QList<Field> expected = {
        Field::TaxCode,  Field::Surname, Field::Name,    Field::BirthDate, Field::Phone,
        Field::Mobile,   Field::Email,   Field::None,    Field::PostCode,  Field::Town,
        Field::Province, Field::Notes,   Field::Balance, Field::None,      Field::None};
    EXPECT_EQ(patientimport::guessMapping(header), expected);
}

TEST(PatientImport, TheDryRunJudgesEveryRow) {
    // The new database already holds card 1, which the "Esempio" row of the first case matches by
    // name and birth date.
    TempDatabase temp(kToday);
    const QString rossi = validCode("RSSMRA85T10A562");
    temp.db().exec("INSERT INTO Pazienti (ID, cognome, Nome, CodFiscalePaz) VALUES (3, 'Rossi', "
                   "'Mario', ?)",
                   {rossi});
    // The control character is replaced by A, or by B when it is A already, so the code always
    // fails its check.
    const QChar control = taxcode::personalControlCharacter("VRDNNA70A41H501");
    const QString wrongCode = QStringLiteral("VRDNNA70A41H501") + (control == 'A' ? 'B' : 'A');
    // In the first case, the lowercased tax code finds card 3 despite a different first name. Rows
    // are numbered with the heading as row 1, so the second Anna Neri, with her birth date written
    // as 1990-02-01, points at row 4, while the one born a day later is new. The second case gives
    // one reason per rejected row, and "1.234,50" is accepted as a balance. In the third case
    // there is no name or birth date column, so "verdi" matches "Verdi" by surname alone, ignoring
    // case.
    const struct {
        const char* what;
        QString file;
        QStringList verdicts;
    } cases[] = {
        {"columns in another order, matched by tax code, by name and birth date, in the file",
         "Nato il;Codice fiscale;Nome;Cognome\n"
         ";" +
             rossi.toLower() +
             ";Marco;Rossi\n"                 // same code, other name: present
             "14/05/1970;;paziente;Esempio\n" // the example card, case ignored
             "01/02/1990;;Anna;Neri\n"
             "1990-02-01;;ANNA;neri\n"  // the row above again
             "02/02/1990;;Anna;Neri\n", // another birth date
         {"presente 3", "presente 1", "nuova", "presente riga 4", "nuova"}},
        {"rejected rows and why",
         "Cognome;Nome;Data di nascita;Email;Saldo\n"
         ";Ugo;;;\n"
         "Bassi;Ugo;31/02/1980;;\n"
         "Bassi;Ugo;;ugo.bassi.con.un.indirizzo@lungo.it;\n"
         "Bassi;Ugo;;;dieci\n"
         "Bassi;Ugo;;ugo@bassi.it;1.234,50\n",
         {"scartata: manca il cognome",
          "scartata: la data di nascita \"31/02/1980\" non è una data",
          "scartata: Email di 35 caratteri, la casella ne tiene 25",
          "scartata: il saldo \"dieci\" non è un importo", "nuova"}},
        {"a missing column: no name, no birth date",
         "Codice fiscale;Cognome\n" + wrongCode + ";Verdi\n;Gialli\n;verdi\n",
         {"nuova", "nuova", "presente riga 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const csv::Table table = tableOf(c.file);
        const patientimport::Plan plan =
            patientimport::plan(temp.db(), table, patientimport::guessMapping(table.header));
        // An empty problem means the mapping was accepted; the verdicts are then compared in file
        // order.
        ASSERT_TRUE(plan.problem.isEmpty()) << plan.problem.toStdString();
        QStringList verdicts;
        for (const patientimport::RowPlan& row : plan.rows)
            verdicts << verdictOf(row);
        EXPECT_EQ(verdicts, c.verdicts);
    }
    // A tax code that fails its check is kept, with a warning listed.
    const csv::Table table = tableOf("Codice fiscale;Cognome\n" + wrongCode + ";Verdi\n");
    const patientimport::Plan plan =
        patientimport::plan(temp.db(), table, patientimport::guessMapping(table.header));
    ASSERT_EQ(plan.rows.size(), 1);
    EXPECT_EQ(plan.rows[0].card.taxCode, wrongCode);
    const QStringList details = plan.details();
    ASSERT_EQ(details.size(), 2);
    EXPECT_EQ(details[0], "Riga 2 (Verdi): nuova scheda");
    EXPECT_TRUE(details[1].startsWith("Riga 2 (Verdi): attenzione: Il codice fiscale"))
        << details[1].toStdString();
    // Nothing goes in without a column for the surname.
    EXPECT_FALSE(
        patientimport::plan(temp.db(), table, {Field::TaxCode, Field::Name}).problem.isEmpty());
}

TEST(PatientImport, StoresNewCardsOnceWithTheirBalances) {
    TempDatabase temp(kToday);
    Database& db = temp.db();
    const QString code = validCode("BNCLGU60C12F205");
    // Bianchi carries every field and a quoted Italian-format balance, Conti carries only a
    // negative balance, and the last row has no surname, so it is rejected.
    const csv::Table table = tableOf("Cognome;Nome;CF;Data di nascita;Indirizzo;CAP;Comune;"
                                     "Provincia;Telefono;Saldo;Note\n"
                                     "Bianchi;Luigi;" +
                                     code +
                                     ";12/03/1960;Via Po 3;20100;"
                                     "Milano;MI;02 123;\"1.234,50\";paga a rate\n"
                                     "Conti;Ada;;;;;;;;-20;\n"
                                     ";senza cognome;;;;;;;;;\n");
    const QList<Field> mapping = patientimport::guessMapping(table.header);
    // The starting database already has cards, so the count is checked as a difference.
    const qint64 cardsBefore = db.scalar("SELECT COUNT(*) FROM Pazienti").toLongLong();

    const patientimport::Plan first = patientimport::run(db, table, mapping, kToday);
    EXPECT_EQ(first.summary(), "Importati: 2 pazienti, 0 già presenti, 1 scartati");
    Statement card(db, "SELECT ID, cognome, Nome, \"Data di nascita\", Indirizzo, PHone, "
                       "CodFiscalePaz, ContenzBite, \"Data tracciato\", MedicoOperatore, motiv, "
                       "spee, BOLLO, Fumatore, Foto2 FROM Pazienti WHERE cognome = 'Bianchi'");
    card.bind({});
    ASSERT_TRUE(card.step());
    const qint64 id = card.int64(0);
    // The new card's ID comes after those already in the starting database.
    EXPECT_GT(id, 2);
    // These are the expected texts of the columns after ID. They are the birth date in ISO form,
    // then the address built from street, post code, town and province. Next come the notes in
    // ContenzBite, today's date and day number, then the fixed status and label. Last is DEVE, for
    // a card whose balance is owed.
    const QStringList expected = {"Bianchi",
                                  "Luigi",
                                  "1960-03-12",
                                  "Via Po 3, 20100 Milano (MI)",
                                  "02 123",
                                  code,
                                  "paga a rate",
                                  "2026-03-05",
                                  fmt::dayNumberText(kToday),
                                  "In corso",
                                  "(Scheda Corrente)",
                                  "DEVE"};
    // The column index is shifted by one because column 0 is the ID.
    for (int c = 0; c < expected.size(); ++c)
        EXPECT_EQ(card.text(c + 1), expected[c]) << c;
    EXPECT_EQ(card.int64(13), 0);
    // The picture of the row as it came, the mark of a card moved in.
    EXPECT_FALSE(QImage::fromData(card.value(14).toByteArray()).isNull());

    Statement rows(db, "SELECT CodicePaziente, Data, \"Prestazione eseguita\", Dovuto, Pagato, "
                       "DateDiffer FROM Fatti ORDER BY ID");
    rows.bind({});
    QStringList ledger;
    while (rows.step())
        ledger << QStringList{rows.text(0), rows.text(1), rows.text(2),
                              rows.text(3), rows.text(4), rows.text(5)}
                      .join('|');
    const QString today = fmt::dayNumberText(kToday);
    const qint64 conti = db.scalar("SELECT ID FROM Pazienti WHERE cognome = 'Conti'").toLongLong();
    // Each imported balance becomes one ledger row dated today. The 1.234,50 owed is stored in
    // Dovuto as 12345000, that is 10000 units to the euro. Conti's -20 becomes 200000 in Pagato,
    // as a payment.
    EXPECT_EQ(
        ledger,
        QStringList({QStringLiteral("%1|2026-03-05|Saldo dal programma precedente|12345000|0|%2")
                         .arg(id)
                         .arg(today),
                     QStringLiteral("%1|2026-03-05|Saldo dal programma precedente|0|200000|%2")
                         .arg(conti)
                         .arg(today)}));
    // Conti is in credit, so no debtor mark is set.
    EXPECT_TRUE(db.scalar("SELECT BOLLO FROM Pazienti WHERE ID = ?", {conti}).isNull());

    // The same file again adds nothing.
    const patientimport::Plan second = patientimport::run(db, table, mapping, kToday);
    // On the second run both stored cards are found present and the row without a surname is
    // rejected again. No card and no ledger row is added.
    EXPECT_EQ(second.summary(), "Importati: 0 pazienti, 2 già presenti, 1 scartati");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Pazienti").toLongLong(), cardsBefore + 2);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Fatti").toLongLong(), 2);
}

TEST(PatientImport, AFailureStoresNothing) {
    TempDatabase temp(kToday);
    Database& db = temp.db();
    const TableDef& cards = *schema::table("Pazienti");
    // Room for one card only: the second new card cannot have an ID.
    db.connection().setCounter(cards, cards.maxId - 1);
    // With the counter one below the maximum, only one ID is left, so the first card can get one
    // but the second cannot.
    const csv::Table table = tableOf("Cognome;Saldo\nPrimo;10\nSecondo;20\n");
    EXPECT_THROW(patientimport::run(db, table, patientimport::guessMapping(table.header), kToday),
                 StoreError);
    // The error undoes the whole run: neither the first card nor any ledger row remains, only the
    // two cards the database starts with.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Pazienti").toLongLong(), 2);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Fatti").toLongLong(), 0);
}

} // namespace
