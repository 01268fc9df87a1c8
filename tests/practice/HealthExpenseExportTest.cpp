// SPDX-License-Identifier: GPL-3.0-or-later
#include "practice/HealthExpenseExport.h"
#include "store/Database.h"
#include "support/TempDatabase.h"

#include "support/Printers.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <zip.h>

namespace {

// Tests the export of invoices to the health-expense XML file. prepare reads the invoice register,
// settings and patient cards for a period into a Plan of blocking problems, excluded invoices and
// expenses, describe turns exclusions into readable lines, and exportTo writes the XML as the
// single entry of a zip; bad settings raise ExportError. The helpers undo the export for checking:
// unzipOnly takes the entry out, documentsOf flattens each documentoSpesa into a map, and decrypt
// recovers the encrypted tax codes with the private key matching the test certificate. kData is
// the folder holding that key, the certificate and the schema.
const QString kData = QStringLiteral(CORVELLA_TEST_DATA "/sistemats");

// Decrypts with the test key what the export encrypted with the test certificate.
QString decrypt(const QString& base64) {
    QFile keyFile(kData + "/test-key.pem");
    EXPECT_TRUE(keyFile.open(QIODevice::ReadOnly));
    const QByteArray pem = keyFile.readAll();
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    const QByteArray cipher = QByteArray::fromBase64(base64.toLatin1());
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
    // 512 bytes is room for the plaintext of an RSA key of up to 4096 bits. length goes in as that
    // room and comes back as the number of bytes actually written.
    QByteArray plain(512, '\0');
    size_t length = size_t(plain.size());
    // PKCS#1 v1.5 padding is set, so decryption only succeeds if the export used the same. If any
    // step fails, the chain stops and the marker text comes back, which makes a comparison fail
    // with that text shown.
    const bool ok = EVP_PKEY_decrypt_init(ctx) > 0 &&
                    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0 &&
                    EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char*>(plain.data()), &length,
                                     reinterpret_cast<const unsigned char*>(cipher.constData()),
                                     size_t(cipher.size())) > 0;
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok ? QString::fromUtf8(plain.left(qsizetype(length)))
              : QStringLiteral("<non decifrato>");
}

QByteArray unzipOnly(const QString& path, QString* name) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    EXPECT_NE(archive, nullptr);
    if (!archive)
        return {};
    // The archive must hold exactly one file. Entry 0 is read in full, using the size recorded in
    // the zip directory.
    EXPECT_EQ(zip_get_num_entries(archive, 0), 1);
    zip_stat_t st;
    zip_stat_index(archive, 0, 0, &st);
    *name = QString::fromUtf8(st.name);
    QByteArray bytes(qsizetype(st.size), '\0');
    zip_file_t* file = zip_fopen_index(archive, 0, 0);
    zip_fread(file, bytes.data(), st.size);
    zip_fclose(file);
    zip_close(archive);
    return bytes;
}

// Every documentoSpesa as "path=value" lines, in order; encrypted codes decrypted.
QList<QMap<QString, QString>> documentsOf(const QByteArray& xml, QString* owner) {
    QList<QMap<QString, QString>> docs;
    QXmlStreamReader r(xml);
    // path is a stack of the open element names, so its last item is the element whose text is
    // being read.
    QStringList path;
    // voce numbers the voceSpesa items of the current document from 1, giving keys such as
    // voce2/importo.
    int voce = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            path << r.name().toString();
            if (r.name() == u"documentoSpesa") {
                docs.append(QMap<QString, QString>());
                voce = 0;
            } else if (r.name() == u"voceSpesa") {
                ++voce;
            }
        } else if (r.isEndElement()) {
            path.removeLast();
        } else if (r.isCharacters() && !r.isWhitespace()) {
            const QString leaf = path.last();
            QString text = r.text().toString();
            // Both tax-code fields arrive encrypted. cfProprietario is set aside in owner rather
            // than stored in any document map.
            if (leaf == u"cfCittadino" || leaf == u"cfProprietario")
                text = decrypt(text);
            // Fields outside a voceSpesa are keyed by their own name alone, so the elements around
            // them are not part of the key.
            if (leaf == u"cfProprietario")
                *owner = text;
            else if (path.contains(u"voceSpesa"_qs))
                docs.last().insert(QStringLiteral("voce%1/%2").arg(voce).arg(leaf), text);
            else
                docs.last().insert(leaf, text);
        }
    }
    // A malformed document fails the test with the reader's message.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return docs;
}

// Fixture with settings that pass every check, five patient cards, seven register invoices and one
// ledger row. dir receives the zip files the tests write.
class HealthExpenseExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        Database& db = t.db();
        // BolloVoceSeparata = 1 puts the stamp duty on a line of its own, and DispositivoTS shows
        // up as dispositivo in each document.
        db.exec("UPDATE Setup SET partitaiva = '12345678903', codicefisc = 'rssmra80a01h501u', "
                "CertificatoTS = ?, BolloVoceSeparata = 1, DispositivoTS = 2",
                {kData + "/test-certificate.pem"});
        addPatient(10, "VERDI", "Lucia", "VRDLCU75M45F205U", false);
        addPatient(11, "BIANCHI", "Giuseppe", "", true);
        addPatient(12, "NERI", "Carla", "", false);
        addPatient(13, "GIALLI", "Piero", "BNCGPP90T10L219X", false);
        addPatient(14, "ROSA", "Omonimo", "RSSMRAULALMH5LMI", false);
        // March: a traceable payment with a stamp duty; a cash payment by a patient who refused;
        // one with no code; one with a wrong code; one of nothing; a homonym's code.
        issue(1, "2026-03-04", 10, 1000000, 20000, true);
        // Amounts are in ten-thousandths of a euro, so invoice 1 is a 100.00 fee plus a 2.00 stamp
        // duty, 102.00 in all. Invoice 2 is untraceable and its patient has refused.
        issue(2, "2026-03-10", 11, 500000, 0, false);
        issue(3, "2026-03-11", 12, 300000, 0, true);
        issue(4, "2026-03-12", 13, 300000, 0, true);
        issue(5, "2026-03-13", 10, 0, 0, true);
        issue(6, "2026-03-31", 14, 123456, 0, true);
        // April: outside the period.
        issue(7, "2026-04-01", 10, 800000, 20000, true);
        // A ledger row that reads as an invoice but whose number is a question mark; prepare lists
        // it among the exclusions, quoting its text.
        db.exec(
            "INSERT INTO Fatti (ID, Cognome, Nome, CodicePaziente, Data, \"Prestazione eseguita\") "
            "VALUES (500, 'NERI', 'Carla', '12', '2026-03-20', 'Emessa fattura - num.: ?')");
    }

    void addPatient(qint64 id, const char* surname, const char* name, const char* code,
                    bool refused) {
        // Opposizione730 holds the refusal as 1 or 0.
        t.db().exec("INSERT INTO Pazienti (ID, cognome, Nome, CodFiscalePaz, Opposizione730) "
                    "VALUES (?, ?, ?, ?, ?)",
                    {id, surname, name, code, refused ? 1 : 0});
    }

    void issue(qint64 number, const char* date, qint64 patient, qint64 fee, qint64 stamp,
               bool traceable) {
        // The total is the fee plus the stamp duty, and no ledger row is linked.
        invoiceregister::add(t.db(),
                             {number, QDate::fromString(date, Qt::ISODate), patient, Amount{fee},
                              Amount{stamp}, Amount{fee + stamp}, traceable, std::nullopt});
    }

    TempDatabase t;
    QTemporaryDir dir;
};

TEST_F(HealthExpenseExportTest, AMonthIsWrittenAsTheSchemaWantsAndTheRestIsListed) {
    const healthexpense::Plan plan =
        healthexpense::prepare(t.db(), QDate(2026, 3, 1), QDate(2026, 3, 31));
    // Blocking problems would stop the export; if any appear, their text is printed.
    EXPECT_TRUE(plan.blocking.isEmpty()) << plan.blocking.join("\n").toStdString();
    // Invoices 3, 4 and 5 and the unreadable ledger row are left out. Invoices 1, 2 and 6 are
    // kept, and April's invoice 7 lies outside the period.
    EXPECT_EQ(
        healthexpense::describe(plan.excluded),
        QStringList({"NERI Carla fattura 3 del 11/03/2026: manca il codice fiscale del paziente (e "
                     "non c'è opposizione)",
                     "GIALLI Piero fattura 4 del 12/03/2026: Il codice fiscale non è valido: il "
                     "carattere di controllo dovrebbe essere N.",
                     "VERDI Lucia fattura 5 del 13/03/2026: importo zero o negativo",
                     "NERI Carla fattura ? del 20/03/2026: riga del diario di una fattura non "
                     "leggibile: \"Emessa fattura - num.: ?\""}));

    const QString zipPath = dir.filePath("marzo.zip");
    // exportTo returns the number of documents written: invoices 1, 2 and 6.
    EXPECT_EQ(healthexpense::exportTo(plan, zipPath), 3);
    QString entry;
    const QByteArray xml = unzipOnly(zipPath, &entry);
    // The entry is named after the first and last day of the period.
    EXPECT_EQ(entry, "spese_sanitarie_20260301_20260331.xml");

    const QString xmlPath = dir.filePath(entry);
    QFile out(xmlPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xml);
    out.close();
    QProcess lint;
    // xmllint must be on the path. The XML is checked against the schema kept with the test data,
    // and a nonzero exit code fails the test with the tool's messages.
    lint.start("xmllint", {"--noout", "--schema", kData + "/730_precompilata.xsd", xmlPath});
    // The wait lasts up to 20 seconds.
    ASSERT_TRUE(lint.waitForFinished(20000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();

    QString owner;
    const auto docs = documentsOf(xml, &owner);
    // The office code, stored in lower case in the settings, comes out upper case.
    EXPECT_EQ(owner, "RSSMRA80A01H501U");
    ASSERT_EQ(docs.size(), 3);
    // Invoice 1: its fee is a line of type SR, and the 2.00 stamp duty is a line of its own of
    // type AA, as BolloVoceSeparata asks.
    const QMap<QString, QString> traced{{"pIva", "12345678903"},
                                        {"dataEmissione", "2026-03-04"},
                                        {"dispositivo", "2"},
                                        {"numDocumento", "1"},
                                        {"dataPagamento", "2026-03-04"},
                                        {"flagOperazione", "I"},
                                        {"cfCittadino", "VRDLCU75M45F205U"},
                                        {"pagamentoTracciato", "SI"},
                                        {"tipoDocumento", "F"},
                                        {"voce1/tipoSpesa", "SR"},
                                        {"voce1/importo", "100.00"},
                                        {"voce1/naturaIVA", "N4"},
                                        {"voce2/tipoSpesa", "AA"},
                                        {"voce2/importo", "2.00"}};
    EXPECT_EQ(docs[0], traced);
    // Invoice 2: the patient refused, so no cfCittadino is sent and flagOpposizione is set. Being
    // paid in cash, it is not traced.
    const QMap<QString, QString> refusedInCash{
        {"pIva", "12345678903"},      {"dataEmissione", "2026-03-10"}, {"dispositivo", "2"},
        {"numDocumento", "2"},        {"dataPagamento", "2026-03-10"}, {"flagOperazione", "I"},
        {"pagamentoTracciato", "NO"}, {"tipoDocumento", "F"},          {"flagOpposizione", "1"},
        {"voce1/tipoSpesa", "SR"},    {"voce1/importo", "50.00"},      {"voce1/naturaIVA", "N4"}};
    EXPECT_EQ(docs[1], refusedInCash);
    // Invoice 6 keeps the homonym's code as written and rounds its 12.3456 to 12.35.
    EXPECT_EQ(docs[2].value("cfCittadino"), "RSSMRAULALMH5LMI");
    EXPECT_EQ(docs[2].value("voce1/importo"), "12.35");

    // The same period again: the same documents and fields; only the encryption, which is
    // randomised, gives other bytes.
    const QString again = dir.filePath("ancora.zip");
    healthexpense::exportTo(healthexpense::prepare(t.db(), QDate(2026, 3, 1), QDate(2026, 3, 31)),
                            again);
    QString owner2;
    // Decrypted fields are compared rather than bytes, so the check does not depend on the
    // encryption.
    EXPECT_EQ(documentsOf(unzipOnly(again, &entry), &owner2), docs);
}

TEST_F(HealthExpenseExportTest, StampDutyInTheFeeWhenNotItsOwnLine) {
    // With the stamp duty not on its own line, April's invoice 7 becomes a single line of 80.00 +
    // 2.00 = 82.00.
    t.db().exec("UPDATE Setup SET BolloVoceSeparata = 0");
    const healthexpense::Plan plan =
        healthexpense::prepare(t.db(), QDate(2026, 4, 1), QDate(2026, 4, 30));
    ASSERT_EQ(plan.expenses.size(), 1);
    QString entry, owner;
    healthexpense::exportTo(plan, dir.filePath("aprile.zip"));
    const auto docs = documentsOf(unzipOnly(dir.filePath("aprile.zip"), &entry), &owner);
    ASSERT_EQ(docs.size(), 1);
    EXPECT_EQ(docs[0].value("voce1/importo"), "82.00");
    EXPECT_FALSE(docs[0].contains("voce2/tipoSpesa"));
}

TEST_F(HealthExpenseExportTest, WrongSettingsStopTheExportAndLeaveTheFileAsItWas) {
    const QString zipPath = dir.filePath("marzo.zip");
    QFile existing(zipPath);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("precedente");
    existing.close();
    // Each case breaks one setting. The export must then raise ExportError with exactly that
    // message and leave the earlier zip, which holds the text precedente, untouched.
    const struct {
        const char* sql;
        const char* message;
    } cases[] = {
        {"UPDATE Setup SET partitaiva = '12345678901'",
         "La partita IVA dello studio nelle impostazioni non è valida: 12345678901"},
        {"UPDATE Setup SET codicefisc = ''",
         "Il codice fiscale dello studio nelle impostazioni non è valido: manca"},
        {"UPDATE Setup SET CertificatoTS = ''",
         "Nelle impostazioni manca il certificato del Sistema TS."},
        {"UPDATE Setup SET CertificatoTS = 'Cartella inesistente/cert.pem'",
         "Il certificato del Sistema TS non si può leggere: Cartella inesistente/cert.pem"},
    };
    for (const auto& c : cases) {
        // The settings are reset before each case, so only the setting under test is wrong.
        t.db().exec("UPDATE Setup SET partitaiva = '12345678903', codicefisc = 'RSSMRA80A01H501U', "
                    "CertificatoTS = ?",
                    {kData + "/test-certificate.pem"});
        t.db().exec(QString::fromUtf8(c.sql));
        try {
            // prepare and exportTo both sit inside the try, so either may raise the error.
            // Reaching the next line means nothing was thrown.
            healthexpense::exportTo(
                healthexpense::prepare(t.db(), QDate(2026, 3, 1), QDate(2026, 3, 31)), zipPath);
            ADD_FAILURE() << c.sql;
        } catch (const healthexpense::ExportError& e) {
            EXPECT_EQ(e.message, QString::fromUtf8(c.message));
        }
        ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
        EXPECT_EQ(existing.readAll(), "precedente") << c.sql;
        existing.close();
    }
}

// Why an invoice stays out of the file, rule by rule, in the order they are tried.
TEST(HealthExpenseRules, AnInvoiceIsLeftOutForTheFirstReasonThatHolds) {
    using healthexpense::PatientCode;
    // An invoice that passes every rule. Each case below changes one thing in it or pairs it with
    // another patient.
    const invoiceregister::IssuedInvoice good{.number = 5,
                                              .date = QDate(2026, 3, 5),
                                              .patientId = 3,
                                              .fee = Amount::fromEuro(100),
                                              .stampDuty = Amount::fromEuro(2),
                                              .total = Amount::fromEuro(102),
                                              .traceable = true,
                                              .ledgerRow = std::nullopt};
    const PatientCode patient{
        .name = "ROSSI Mario", .code = "RSSMRA80A01H501U", .refused = false, .found = true};
    // Copies good and applies one change to the copy.
    const auto with = [&](auto change) {
        invoiceregister::IssuedInvoice inv = good;
        change(inv);
        return inv;
    };
    // sameNumber is how many invoices of the year share the number, and stampOwnLine says whether
    // the stamp duty is a separate line.
    const struct {
        const char* what;
        invoiceregister::IssuedInvoice invoice;
        PatientCode patient;
        int sameNumber;
        bool stampOwnLine;
        const char* reason; // nullptr: carried
    } cases[] = {
        {"carried", good, patient, 1, false, nullptr},
        {"refused, no code needed",
         good,
         {.name = "X", .code = "", .refused = true, .found = true},
         1,
         false,
         nullptr},
        {"number 0", with([](auto& i) { i.number = 0; }), patient, 1, false,
         "numero di fattura non ammesso"},
        {"number twice in the year", good, patient, 2, false,
         "lo stesso numero è su più fatture dello stesso anno"},
        {"before 2015", with([](auto& i) { i.date = QDate(2014, 12, 31); }), patient, 1, false,
         "data anteriore al 2015"},
        {"card gone", good, {}, 1, false, "la scheda del paziente non c'è più"},
        {"no code",
         good,
         {.name = "X", .code = "", .refused = false, .found = true},
         1,
         false,
         "manca il codice fiscale del paziente (e non c'è opposizione)"},
        {"a VAT number",
         good,
         {.name = "X", .code = "12345678903", .refused = false, .found = true},
         1,
         false,
         "il codice del paziente è una partita IVA, non un codice fiscale"},
        {"zero", with([](auto& i) { i.total = Amount{}; }), patient, 1, false,
         "importo zero o negativo"},
        {"zero fee, stamp duty apart", with([](auto& i) { i.fee = Amount{}; }), patient, 1, true,
         "importo zero o negativo"},
        {"too large", with([](auto& i) { i.total = Amount::fromEuro(100000); }), patient, 1, false,
         "importo oltre 99999.99"},
        {"traceability unknown", with([](auto& i) { i.traceable.reset(); }), patient, 1, false,
         "non si sa se il pagamento è tracciabile (fattura ripresa dal diario)"},
    };
    // The zero-fee case is excluded even though its total stays 102.00, because its stamp duty is
    // a line of its own. A refusing patient is carried with no code at all.
    for (const auto& c : cases) {
        const std::optional<QString> reason =
            healthexpense::exclusionReason(c.invoice, c.patient, c.sameNumber, c.stampOwnLine);
        if (c.reason)
            EXPECT_EQ(reason.value_or("(carried)").toStdString(), c.reason) << c.what;
        else
            EXPECT_FALSE(reason) << c.what << ": " << reason.value_or("").toStdString();
    }
}

} // namespace
