// SPDX-License-Identifier: GPL-3.0-or-later
#include "practice/HealthExpenseExport.h"

#include "common/TaxCode.h"
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdio>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <zip.h>

namespace healthexpense {

namespace {

// The format takes amounts of 0.01 to 99999.99 and dates from 2015 on.
constexpr qint64 kCent = Amount::kScale / 100;
constexpr qint64 kLargestAmount = 9999999 * kCent;
const QDate kFirstDate(2015, 1, 1);

QString amountText(Amount a) {
    // Adding half a cent before dividing rounds a remainder of half a cent or more up; the cents
    // then print with two padded digits, so 5 cents gives "0.05" and 12345 gives "123.45".
    const qint64 cents = (a.units + kCent / 2) / kCent;
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

class RsaEncryptor : public Encryptor {
public:
    explicit RsaEncryptor(EVP_PKEY* key)
        : m_key(key) {}
    ~RsaEncryptor() override { EVP_PKEY_free(m_key); }

    QString encrypt(const QString& taxCode) override {
        const QByteArray plain = taxCode.toUtf8();
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(m_key, nullptr);
        QByteArray out;
        size_t length = 0;
        // The first EVP_PKEY_encrypt call, with no output buffer, only sets length to the largest
        // size the result can have; the second writes the ciphertext and sets length to its real
        // size, to which out is cut.
        if (ctx && EVP_PKEY_encrypt_init(ctx) > 0 &&
            EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0 &&
            EVP_PKEY_encrypt(ctx, nullptr, &length,
                             reinterpret_cast<const unsigned char*>(plain.constData()),
                             size_t(plain.size())) > 0) {
            out.resize(qsizetype(length));
            if (EVP_PKEY_encrypt(ctx, reinterpret_cast<unsigned char*>(out.data()), &length,
                                 reinterpret_cast<const unsigned char*>(plain.constData()),
                                 size_t(plain.size())) > 0)
                out.resize(qsizetype(length));
            else
                out.clear();
        }
        // The context is freed on every path, before any throw; a failure at any step leaves out
        // empty.
        EVP_PKEY_CTX_free(ctx);
        if (out.isEmpty())
            throw ExportError{QStringLiteral("La cifratura del codice fiscale non è riuscita.")};
        // PKCS#1 v1.5 padding is random, so the same code encrypts to different text on each call.
        return QString::fromLatin1(out.toBase64());
    }

private:
    EVP_PKEY* m_key;
};

// Reads a certificate as PEM first and, failing that, as DER; gives null when neither parses, and
// the caller frees the result.
X509* readCertificate(const QByteArray& bytes) {
    BIO* bio = BIO_new_mem_buf(bytes.constData(), int(bytes.size()));
    X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    if (!cert) {
        BIO_free(bio);
        // A fresh BIO restarts the DER read at the first byte, whatever the PEM attempt consumed.
        bio = BIO_new_mem_buf(bytes.constData(), int(bytes.size()));
        cert = d2i_X509_bio(bio, nullptr);
    }
    BIO_free(bio);
    // Clears the errors a failed PEM or DER attempt left on OpenSSL's error queue, so they are not
    // taken for later failures.
    ERR_clear_error();
    return cert;
}

} // namespace

// Gives null, with a message in *error when error is not null, for a missing or unreadable file, a
// non-RSA key, or a key too long for the format.
std::unique_ptr<Encryptor> encryptorFor(const QString& certificatePath, QString* error) {
    QFile file(certificatePath);
    if (certificatePath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Il certificato del Sistema TS non si può leggere: %1")
                         .arg(certificatePath.isEmpty() ? QStringLiteral("nessun file scelto")
                                                        : certificatePath);
        return nullptr;
    }
    X509* cert = readCertificate(file.readAll());
    // X509_get_pubkey returns its own reference to the key, so freeing the certificate on the next
    // line leaves key alive.
    EVP_PKEY* key = cert ? X509_get_pubkey(cert) : nullptr;
    X509_free(cert);
    if (!key || EVP_PKEY_base_id(key) != EVP_PKEY_RSA) {
        EVP_PKEY_free(key);
        if (error)
            *error = QStringLiteral("Il file %1 non è un certificato con una chiave RSA.")
                         .arg(certificatePath);
        return nullptr;
    }
    // An encrypted code, in base64, must fit the format's 256 characters.
    if (EVP_PKEY_get_size(key) > 192) {
        // A 192-byte (1536-bit) key encrypts to 192 bytes, which base64 writes as exactly 256
        // characters; a 2048-bit key would give 256 bytes and 344 characters.
        EVP_PKEY_free(key);
        if (error)
            *error = QStringLiteral(
                         "Il certificato %1 non è quello del Sistema TS: la sua chiave è troppo "
                         "lunga per il formato del file.")
                         .arg(certificatePath);
        return nullptr;
    }
    // The encryptor takes ownership of key and frees it when destroyed.
    return std::make_unique<RsaEncryptor>(key);
}

Practice readPractice(Database& db) {
    Practice practice;
    // Reads the first Setup row by ID; with no row every field keeps its default.
    Statement st(db, QStringLiteral("SELECT partitaiva, codicefisc, DispositivoTS, "
                                    "BolloVoceSeparata, CertificatoTS FROM Setup ORDER BY ID"));
    st.bind({});
    if (st.step()) {
        practice.vatNumber = taxcode::normalized(st.text(0));
        practice.practitionerCode = taxcode::normalized(st.text(1));
        // A null device means 1; a stored value is clamped to 0..1000 before the int cast, so a
        // figure such as 5000 becomes 1000 and still fails the 1 to 999 check instead of wrapping.
        const qint64 device = st.isNull(2) ? 1 : st.value(2).toLongLong();
        practice.device = int(std::clamp<qint64>(device, 0, 1000));
        practice.stampDutyOwnLine = st.value(3).toLongLong() != 0;
        practice.certificatePath = st.text(4).trimmed();
    }
    return practice;
}

QStringList blockingProblems(const Practice& p, const QDate& from, const QDate& to) {
    // Collects every problem rather than stopping at the first; only an empty list lets exportTo
    // go on.
    QStringList problems;
    // The VAT number must have exactly 11 characters besides passing taxcode::isValid.
    if (p.vatNumber.size() != 11 || !taxcode::isValid(p.vatNumber))
        problems << QStringLiteral(
                        "La partita IVA dello studio nelle impostazioni non è valida: %1")
                        .arg(p.vatNumber.isEmpty() ? QStringLiteral("manca") : p.vatNumber);
    if (!taxcode::isValid(p.practitionerCode))
        problems << QStringLiteral(
                        "Il codice fiscale dello studio nelle impostazioni non è valido: %1")
                        .arg(p.practitionerCode.isEmpty() ? QStringLiteral("manca")
                                                          : p.practitionerCode);
    if (p.device < 1 || p.device > 999)
        problems << QStringLiteral(
            "Il numero dispositivo nelle impostazioni deve essere tra 1 e 999.");
    if (p.certificatePath.isEmpty())
        problems << QStringLiteral("Nelle impostazioni manca il certificato del Sistema TS.");
    if (!from.isValid() || !to.isValid() || from > to)
        problems << QStringLiteral("Il periodo non è valido.");
    return problems;
}

std::optional<QString> exclusionReason(const invoiceregister::IssuedInvoice& inv,
                                       const PatientCode& pc, int sameNumberInYear,
                                       bool stampDutyOwnLine) {
    // The first check that fails names the reason, so an invoice gets one reason even when several
    // apply.
    if (inv.number < 1)
        return QStringLiteral("numero di fattura non ammesso");
    // sameNumberInYear counts the invoices anywhere in the same year that carry this number; 1
    // means this invoice alone.
    if (sameNumberInYear > 1)
        return QStringLiteral("lo stesso numero è su più fatture dello stesso anno");
    if (inv.date < kFirstDate)
        return QStringLiteral("data anteriore al 2015");
    if (!pc.found)
        return QStringLiteral("la scheda del paziente non c'è più");
    // When the patient refused, the code is not checked at all, as it is never sent.
    if (!pc.refused) {
        if (pc.code.isEmpty())
            return QStringLiteral("manca il codice fiscale del paziente (e non c'è opposizione)");
        if (const QString problem = taxcode::problem(pc.code); !problem.isEmpty())
            return problem;
        if (pc.code.size() != 16)
            return QStringLiteral(
                "il codice del paziente è una partita IVA, non un codice fiscale");
    }
    // With the stamp duty on its own line only the fee is sent as the expense, otherwise the whole
    // total; a negative duty is refused only under that option.
    const Amount sent = stampDutyOwnLine ? inv.fee : inv.total;
    if (sent.units < kCent || (stampDutyOwnLine && inv.stampDuty.units < 0))
        return QStringLiteral("importo zero o negativo");
    if (sent.units > kLargestAmount || inv.stampDuty.units > kLargestAmount)
        return QStringLiteral("importo oltre 99999.99");
    // An unknown traceability is a reason, so every invoice that reaches the XML has a known
    // value.
    if (!inv.traceable)
        return QStringLiteral(
            "non si sa se il pagamento è tracciabile (fattura ripresa dal diario)");
    return std::nullopt;
}

Plan prepare(Database& db, const QDate& from, const QDate& to) {
    Plan plan;
    plan.from = from;
    plan.to = to;
    plan.practice = readPractice(db);
    plan.blocking = blockingProblems(plan.practice, from, to);
    // Blocking problems do not stop the plan unless a date is invalid, so exclusions are still
    // listed beside them; without valid dates there is no period to read.
    if (!plan.blocking.isEmpty() && (!from.isValid() || !to.isValid()))
        return plan;

    QHash<qint64, PatientCode> patients;
    Statement patient(
        db, QStringLiteral("SELECT cognome, Nome, CodFiscalePaz, Opposizione730 FROM Pazienti "
                           "WHERE ID = ?"));
    // A number repeats within its whole year, not only within the period: a month sent on its
    // own must not carry a number another month of the year already used.
    QHash<QString, int> numbersOfYear; // "year/number" -> invoices carrying it
    const auto yearAndNumber = [](const invoiceregister::IssuedInvoice& inv) {
        return QStringLiteral("%1/%2").arg(inv.date.year()).arg(inv.number);
    };
    // Counts over whole calendar years: a period of one month reads the invoices of all of its
    // year, and a period spanning two years reads both years whole.
    for (const auto& inv :
         invoiceregister::issuedBetween(db, QDate(from.year(), 1, 1), QDate(to.year(), 12, 31)))
        ++numbersOfYear[yearAndNumber(inv)];

    for (const auto& inv : invoiceregister::issuedBetween(db, from, to)) {
        // Each patient's card is read once and kept, found or not, and the one prepared statement
        // is rebound for each new patient.
        auto it = patients.find(inv.patientId);
        if (it == patients.end()) {
            PatientCode pc;
            patient.bind({inv.patientId});
            if (patient.step()) {
                pc.found = true;
                pc.name = (patient.text(0) + u' ' + patient.text(1)).trimmed();
                pc.code = taxcode::normalized(patient.text(2));
                pc.refused = patient.value(3).toLongLong() != 0;
            }
            it = patients.insert(inv.patientId, pc);
        }
        const PatientCode& pc = *it;
        if (const std::optional<QString> reason = exclusionReason(
                inv, pc, numbersOfYear.value(yearAndNumber(inv)), plan.practice.stampDutyOwnLine))
            plan.excluded.append(
                {inv.date, QString::number(inv.number),
                 pc.found ? pc.name : QStringLiteral("(scheda %1 non trovata)").arg(inv.patientId),
                 *reason});
        else
            plan.expenses.append({inv, pc.name, pc.refused ? QString() : pc.code, pc.refused});
    }
    // Diary rows of invoices that could not be read are always excluded, with no number to show.
    for (const auto& row : invoiceregister::unrecoveredBetween(db, from, to))
        plan.excluded.append({row.date, QString(), row.patient,
                              QStringLiteral("riga del diario di una fattura non leggibile: \"%1\"")
                                  .arg(row.description)});
    return plan;
}

QStringList describe(const QList<Excluded>& excluded) {
    QStringList lines;
    // An empty number shows as "?".
    for (const Excluded& e : excluded)
        lines << QStringLiteral("%1 fattura %2 del %3: %4")
                     .arg(e.patient, e.number.isEmpty() ? QStringLiteral("?") : e.number,
                          e.date.toString(QStringLiteral("dd/MM/yyyy")), e.reason);
    return lines;
}

// The whole file is built in memory before anything is written, so an encryption that throws
// partway leaves no file behind.
QByteArray xml(const Plan& plan, Encryptor& encryptor) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("precompilata"));
    w.writeStartElement(QStringLiteral("proprietario"));
    w.writeTextElement(QStringLiteral("cfProprietario"),
                       encryptor.encrypt(plan.practice.practitionerCode));
    w.writeEndElement();
    for (const Expense& e : plan.expenses) {
        const auto& inv = e.invoice;
        const QString date = inv.date.toString(Qt::ISODate);
        w.writeStartElement(QStringLiteral("documentoSpesa"));
        w.writeStartElement(QStringLiteral("idSpesa"));
        w.writeTextElement(QStringLiteral("pIva"), plan.practice.vatNumber);
        w.writeTextElement(QStringLiteral("dataEmissione"), date);
        w.writeStartElement(QStringLiteral("numDocumentoFiscale"));
        w.writeTextElement(QStringLiteral("dispositivo"), QString::number(plan.practice.device));
        w.writeTextElement(QStringLiteral("numDocumento"), QString::number(inv.number));
        w.writeEndElement();
        w.writeEndElement();
        // The register keeps no separate payment date: an invoice is paid the day it is issued.
        w.writeTextElement(QStringLiteral("dataPagamento"), date);
        w.writeTextElement(QStringLiteral("flagOperazione"), QStringLiteral("I"));
        if (!e.refused)
            w.writeTextElement(QStringLiteral("cfCittadino"), encryptor.encrypt(e.taxCode));
        // value_or(false) is only a fallback: exclusionReason already kept out invoices with no
        // known payment.
        w.writeTextElement(QStringLiteral("pagamentoTracciato"), inv.traceable.value_or(false)
                                                                     ? QStringLiteral("SI")
                                                                     : QStringLiteral("NO"));
        w.writeTextElement(QStringLiteral("tipoDocumento"), QStringLiteral("F"));
        if (e.refused)
            w.writeTextElement(QStringLiteral("flagOpposizione"), QStringLiteral("1"));
        // The duty gets its own AA line only when the option is on and the duty is at least a
        // cent; a zero duty leaves the SR line with the fee alone.
        const bool ownLine = plan.practice.stampDutyOwnLine && inv.stampDuty.units >= kCent;
        w.writeStartElement(QStringLiteral("voceSpesa"));
        w.writeTextElement(QStringLiteral("tipoSpesa"), QStringLiteral("SR"));
        w.writeTextElement(QStringLiteral("importo"),
                           amountText(plan.practice.stampDutyOwnLine ? inv.fee : inv.total));
        // Dental care is exempt from VAT.
        w.writeTextElement(QStringLiteral("naturaIVA"), QStringLiteral("N4"));
        w.writeEndElement();
        if (ownLine) {
            w.writeStartElement(QStringLiteral("voceSpesa"));
            w.writeTextElement(QStringLiteral("tipoSpesa"), QStringLiteral("AA"));
            w.writeTextElement(QStringLiteral("importo"), amountText(inv.stampDuty));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Both period days are written as yyyyMMdd, so the entry name tells the period the archive covers.
QString entryName(const Plan& plan) {
    return QStringLiteral("spese_sanitarie_%1_%2.xml")
        .arg(plan.from.toString(QStringLiteral("yyyyMMdd")),
             plan.to.toString(QStringLiteral("yyyyMMdd")));
}

void writeZip(const QString& path, const QString& entry, const QByteArray& content,
              const QDate& day) {
    const QFileInfo target(path);
    // The scratch folder sits in the target's own folder, so the final std::rename stays within
    // one folder tree; QTemporaryDir removes it, with anything left in it, when the function ends.
    QTemporaryDir scratch(target.absolutePath() + QStringLiteral("/.corvella-730-XXXXXX"));
    if (!scratch.isValid())
        throw ExportError{
            QStringLiteral("Non si può scrivere nella cartella %1.").arg(target.absolutePath())};
    const QString partial = scratch.filePath(QStringLiteral("spese.zip"));
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    bool ok = archive != nullptr;
    if (ok) {
        zip_source_t* source =
            zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, entry.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8)
                   : -1;
        if (index < 0) {
            // When zip_file_add fails the source still belongs to the caller and is freed here.
            zip_source_free(source);
            ok = false;
        } else {
            // The entry's time is noon of the given day, the period's last day from exportTo, so
            // it does not depend on when the export runs.
            const time_t time = QDateTime(day, QTime(12, 0)).toSecsSinceEpoch();
            ok = zip_file_set_mtime(archive, zip_uint64_t(index), time, 0) == 0;
        }
        // zip_close writes the archive to disk; after an earlier failure zip_discard drops it
        // unwritten.
        if (ok)
            ok = zip_close(archive) == 0;
        else
            zip_discard(archive);
    }
    if (!ok || !QFile::exists(partial))
        throw ExportError{QStringLiteral("Il file %1 non è stato scritto.").arg(path)};
    // The archive is made beside the target and put in its place whole.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) !=
        0)
        throw ExportError{QStringLiteral("Il file %1 non è stato scritto.").arg(path)};
}

int exportTo(const Plan& plan, const QString& path) {
    // Refuses in this order: blocking problems, one per line, then no expense to send, then no
    // usable certificate; excluded invoices never stop an export.
    if (!plan.blocking.isEmpty())
        throw ExportError{plan.blocking.join(u'\n')};
    if (plan.expenses.isEmpty())
        throw ExportError{QStringLiteral("Nel periodo non c'è nessuna fattura da inviare.")};
    QString error;
    const std::unique_ptr<Encryptor> encryptor =
        encryptorFor(plan.practice.certificatePath, &error);
    if (!encryptor)
        throw ExportError{error};
    writeZip(path, entryName(plan), xml(plan, *encryptor), plan.to);
    // The count is of invoices written, one documentoSpesa each.
    return int(plan.expenses.size());
}

} // namespace healthexpense
