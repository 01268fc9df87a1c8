// SPDX-License-Identifier: GPL-3.0-or-later

// The health-expense file of a whole year on the large practice: the register's invoices of the
// ledger's last year sorted against the patients' tax codes, every code encrypted and the XML
// zipped, beside the bare engine reading the same invoices with their patients; and the same
// year's register written as a spreadsheet file for the accountant. The practice
// holds neither tax codes nor a register: the setup, outside the timing, gives every card a code
// and fills the register from the year's "Emessa fattura" ledger rows on a copy of the practice,
// with a certificate made for the run. Run through scripts/bench (a release build).
#include "BareEngine.h"
#include "BenchSupport.h"
#include "PracticeGenerator.h"
#include "common/TaxCode.h"
#include "practice/AccountantExport.h"
#include "practice/HealthExpenseExport.h"
#include "store/Database.h"
#include "store/InvoiceRegister.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace {

QString g_path;
QString g_work;
QDate g_from;
QDate g_to;
BareEngine* g_bare = nullptr;

[[noreturn]] void giveUp(const char* what) {
    std::fprintf(stderr, "health_expense_bench: %s\n", what);
    std::exit(1);
}

// A self-signed certificate over a new 1024-bit RSA key, as long as the Sistema TS's own; it
// belongs to nobody and exists only for this run. The key is thrown away: nothing is decrypted.
void writeRunCertificate(const QString& path) {
    EVP_PKEY* key = EVP_RSA_gen(1024);
    X509* cert = X509_new();
    if (!key || !cert)
        giveUp("cannot make the run's key");
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_UTF8,
        reinterpret_cast<const unsigned char*>("Certificato di prova del benchmark Corvella"), -1,
        -1, 0);
    X509_set_issuer_name(cert, name);
    if (X509_sign(cert, key, EVP_sha256()) <= 0)
        giveUp("cannot sign the run's certificate");
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* bytes = nullptr;
    const long length = BIO_get_mem_data(bio, &bytes);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes, length) != length)
        giveUp("cannot write the run's certificate");
    BIO_free(bio);
    X509_free(cert);
    EVP_PKEY_free(key);
}

// A valid personal code of its own for every card: the card's ID in letters, a fixed birth and
// place, the control character worked out.
QString taxCodeOf(qint64 id) {
    QString letters;
    for (int i = 0; i < 4; ++i, id /= 26)
        letters.prepend(QChar(u'A' + int(id % 26)));
    const QString first15 = QStringLiteral("RS") + letters + QStringLiteral("80A01H501");
    return first15 + taxcode::personalControlCharacter(first15);
}

// The practice's settings for the export, every card's code (one patient in twenty-five
// refused), and the register of the year's invoices as the program writes it: the fee, the
// stamp duty over 77.47 euro, the payment traceable for four invoices in five.
void prepareCopy(Database& db, const QString& certificate) {
    Transaction tx(db);
    db.exec("UPDATE Setup SET partitaiva = '12345678903', codicefisc = 'RSSMRA80A01H501U', "
            "CertificatoTS = ?, BolloVoceSeparata = 1, DispositivoTS = 1",
            {certificate});
    QList<qint64> cards;
    {
        Statement ids(db, QStringLiteral("SELECT ID FROM Pazienti ORDER BY ID"));
        ids.bind({});
        while (ids.step())
            cards.append(ids.int64(0));
    }
    Statement code(
        db,
        QStringLiteral("UPDATE Pazienti SET CodFiscalePaz = ?, Opposizione730 = ? WHERE ID = ?"));
    for (const qint64 id : cards)
        code.bind({taxCodeOf(id), id % 25 == 0 ? 1 : 0, id}).run();

    QList<invoiceregister::IssuedInvoice> issued;
    {
        Statement rows(
            db, QStringLiteral("SELECT ID, Data, CodicePaziente, Fatturato, "
                               "\"Prestazione eseguita\" FROM Fatti WHERE Data >= ? AND Data <= ? "
                               "AND \"Prestazione eseguita\" LIKE 'Emessa fattura%' ORDER BY ID"));
        rows.bind({g_from.toString(Qt::ISODate), g_to.toString(Qt::ISODate)});
        const Amount stampDuty = Amount::fromEuro(2);
        const Amount stampFrom{7747 * (Amount::kScale / 100)};
        while (rows.step()) {
            const invoiceregister::IssuedLine line = invoiceregister::readIssuedLine(rows.text(4));
            if (!line.number)
                giveUp("a ledger row of an invoice the generator did not write");
            invoiceregister::IssuedInvoice invoice;
            invoice.number = *line.number;
            invoice.date = QDate::fromString(rows.text(1), Qt::ISODate);
            invoice.patientId = rows.text(2).toLongLong();
            invoice.fee = Amount{rows.int64(3)};
            invoice.stampDuty = invoice.fee > stampFrom ? stampDuty : Amount{};
            invoice.total = invoice.fee + invoice.stampDuty;
            invoice.traceable = rows.int64(0) % 5 != 0;
            invoice.ledgerRow = rows.int64(0);
            issued.append(invoice);
        }
    }
    for (const auto& invoice : issued)
        invoiceregister::add(db, invoice);
    tx.commit();
}

// What the hub's "Spese sanitarie 730" and corvella --export-730 do for a year: the practice
// opened, the year's invoices sorted, the file written.
void BM_ExportYear(benchmark::State& state) {
    const QString zip = QDir(g_work).filePath(QStringLiteral("spese_sanitarie.zip"));
    for (auto _ : state) {
        auto db = Database::open(g_path);
        const healthexpense::Plan plan = healthexpense::prepare(*db, g_from, g_to);
        if (!plan.blocking.isEmpty() || !plan.excluded.isEmpty()) {
            state.SkipWithError("the year's invoices should all be sendable");
            break;
        }
        const int written = healthexpense::exportTo(plan, zip);
        state.counters["documents"] = written;
    }
    state.counters["zipBytes"] = double(QFileInfo(zip).size());
}
BENCHMARK(BM_ExportYear)->Unit(benchmark::kMillisecond);

// The same year's register of issued invoices as a spreadsheet file for the accountant
// ("Esporta per il commercialista", corvella --export-csv ... fatture).
void BM_AccountantRegisterYear(benchmark::State& state) {
    const QString file = QDir(g_work).filePath(QStringLiteral("fatture.csv"));
    for (auto _ : state) {
        auto db = Database::open(g_path);
        QString error;
        const std::optional<int> written = accountantexport::write(
            *db, accountantexport::Kind::Invoices, g_from, g_to, file, &error);
        if (!written) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        state.counters["invoices"] = *written;
    }
    state.counters["fileBytes"] = double(QFileInfo(file).size());
}
BENCHMARK(BM_AccountantRegisterYear)->Unit(benchmark::kMillisecond);

// The bare engine reading the year's register with each invoice's patient.
void BM_ExportYearBare(benchmark::State& state) {
    const int read = g_bare->prepare(QStringLiteral(
        "SELECT r.Numero, r.DataFattura, r.IDPaziente, r.Onorario, r.Bollo, r.Totale, "
        "r.Tracciabile, r.RigaFatti, p.cognome, p.Nome, p.CodFiscalePaz, p.Opposizione730 "
        "FROM FattureEmesse r LEFT JOIN Pazienti p ON p.ID = r.IDPaziente "
        "WHERE r.DataFattura >= ? AND r.DataFattura <= ? ORDER BY r.DataFattura, r.Numero, r.ID"));
    for (auto _ : state) {
        const BareEngine::Read rows =
            g_bare->run(read, {g_from.toString(Qt::ISODate), g_to.toString(Qt::ISODate)});
        state.counters["rows"] = double(rows.rows);
    }
}
BENCHMARK(BM_ExportYearBare)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    const ScratchPractice practice;
    g_work = practice.folder().path();
    g_path = practice.databasePath();
    const int year = practice.size().firstYear + 9; // the ledger's last year
    g_from = QDate(year, 1, 1);
    g_to = QDate(year, 12, 31);
    const QString certificate = QDir(g_work).filePath(QStringLiteral("certificato-prova.pem"));
    writeRunCertificate(certificate);
    prepareCopy(*Database::open(g_path), certificate);
    BareEngine bare(g_path);
    g_bare = &bare;
    const bool ran = runBenchmarks(argc, argv,
                                   {{"BM_ExportYear", "BM_ExportYearBare"},
                                    {"BM_AccountantRegisterYear", "BM_ExportYearBare"}});
    std::printf("peak memory: %.1f MB\n", peakMemoryMb());
    return ran ? 0 : 1;
}
