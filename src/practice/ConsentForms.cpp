// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/ConsentForms.h"

#include "practice/PracticeTexts.h"
#include "practice/TextFields.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/StoreError.h"

#include <QBuffer>
#include <QImageReader>
#include <QSet>
#include <openssl/evp.h>

namespace consentforms {

namespace {

// The column order that formFrom reads by index 0 to 5.
const QString kFormColumns = QStringLiteral("ID, Nome, Tipo, Categorie, Tutore, RifirmaDa");

// The words stored in Tipo; kindFrom reads them back, and any text it does not know becomes
// Treatment.
QString kindText(Kind kind) {
    switch (kind) {
    case Kind::Treatment:
        return QStringLiteral("trattamento");
    case Kind::Privacy:
        return QStringLiteral("privacy");
    case Kind::Contacts:
        return QStringLiteral("contatti");
    }
    return {};
}

Kind kindFrom(const QString& text) {
    if (text == u"privacy")
        return Kind::Privacy;
    if (text == u"contatti")
        return Kind::Contacts;
    return Kind::Treatment;
}

QString sourceText(Source source) {
    switch (source) {
    case Source::Screen:
        return QStringLiteral("schermo");
    case Source::File:
        return QStringLiteral("file");
    case Source::Scanner:
        return QStringLiteral("scanner");
    }
    return {};
}

// Any source text not known reads as Screen.
Source sourceFrom(const QString& text) {
    if (text == u"file")
        return Source::File;
    if (text == u"scanner")
        return Source::Scanner;
    return Source::Screen;
}

// One category per line, trimmed; blank lines are dropped and a repeat differing only in case
// keeps its first spelling: "Impianti", " impianti ", "" and "Ortodonzia" give "Impianti" and
// "Ortodonzia".
QStringList categoryList(const QString& stored) {
    QStringList categories;
    for (const QString& line : stored.split(u'\n')) {
        const QString category = line.trimmed();
        if (!category.isEmpty() && !categories.contains(category, Qt::CaseInsensitive))
            categories << category;
    }
    return categories;
}

// NULL numbers read as zero; the version is that of the form's current text under textKey, zero
// when it has none.
Form formFrom(Database& db, const Statement& st) {
    Form f;
    f.id = st.wholeNumber(0).value_or(0);
    f.name = st.text(1);
    f.kind = kindFrom(st.text(2));
    f.categories = categoryList(st.text(3));
    f.guardian = st.wholeNumber(4).value_or(0) != 0;
    f.resignFrom = int(st.wholeNumber(5).value_or(0));
    const std::optional<practicetexts::Version> text = practicetexts::current(db, textKey(f.id));
    f.version = text ? text->number : 0;
    return f;
}

// An empty or malformed withdrawal date reads as not withdrawn.
std::optional<QDate> storedDate(const QString& text) {
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// The log entry is optional; callers pass nothing when there is no entry to append.
void appendLog(Database& db, const std::optional<accesslog::Entry>& log) {
    if (log)
        accesslog::append(db, *log);
}

} // namespace

QString kindName(Kind kind) {
    switch (kind) {
    case Kind::Treatment:
        return QStringLiteral("Consenso a un trattamento");
    case Kind::Privacy:
        return QStringLiteral("Informativa privacy");
    case Kind::Contacts:
        return QStringLiteral("Consenso ai contatti");
    }
    return {};
}

QString sourceName(Source source) {
    switch (source) {
    case Source::Screen:
        return QStringLiteral("firmato a schermo");
    case Source::File:
        return QStringLiteral("da file");
    case Source::Scanner:
        return QStringLiteral("da scanner");
    }
    return {};
}

// The key under which practicetexts keeps a form's text, e.g. form 7 gives "modulo/7".
QString textKey(qint64 formId) {
    return QStringLiteral("modulo/%1").arg(formId);
}

// Each form also costs a lookup of its current text version through formFrom.
QList<Form> forms(Database& db) {
    Statement st(db, QStringLiteral("SELECT %1 FROM ModuliConsenso ORDER BY ID").arg(kFormColumns));
    QList<Form> all;
    while (st.step())
        all << formFrom(db, st);
    return all;
}

std::optional<Form> form(Database& db, qint64 id) {
    Statement st(db,
                 QStringLiteral("SELECT %1 FROM ModuliConsenso WHERE ID = ?").arg(kFormColumns));
    st.bind({id});
    if (!st.step())
        return std::nullopt;
    return formFrom(db, st);
}

// Merges every form's categories, keeping the first spelling met of each and sorting them without
// regard to case.
QStringList knownCategories(Database& db) {
    Statement st(db, QStringLiteral("SELECT Categorie FROM ModuliConsenso"));
    QStringList all;
    while (st.step())
        for (const QString& category : categoryList(st.text(0)))
            if (!all.contains(category, Qt::CaseInsensitive))
                all << category;
    all.sort(Qt::CaseInsensitive);
    return all;
}

// All checks come before the transaction: a trimmed name of 1 to 100 characters, a text textfields
// accepts, and categories whose joined length is at most 1000.
Form save(Database& db, Form f, const QString& text, const QString& user, const QDateTime& now) {
    f.name = f.name.trimmed();
    if (f.name.isEmpty())
        throw Refused(QStringLiteral("Dare un nome al modulo prima di salvarlo."));
    if (f.name.size() > 100)
        throw Refused(
            QStringLiteral("Il nome del modulo è troppo lungo: al massimo 100 caratteri."));
    if (const std::optional<QString> problem = textfields::textProblem(text))
        throw Refused(*problem);
    // Only treatment forms keep categories; the others store an empty list whatever the form
    // holds.
    const QString categories = f.kind == Kind::Treatment ? f.categories.join(u'\n') : QString();
    if (categories.size() > 1000)
        throw Refused(QStringLiteral("Troppe categorie per un modulo."));
    Transaction tx(db);
    // One value list serves both statements, the ID appended last to match each one's final
    // placeholder; a negative RifirmaDa is stored as 0.
    const QVariantList values{f.name, kindText(f.kind), categories, f.guardian ? 1 : 0,
                              qMax(0, f.resignFrom)};
    // ID 0 marks a new form, which reserves its ID before the insert.
    if (f.id == 0) {
        f.id = db.reserveId(*schema::table(QStringLiteral("ModuliConsenso")));
        db.exec(QStringLiteral("INSERT INTO ModuliConsenso (Nome, Tipo, Categorie, Tutore, "
                               "RifirmaDa, ID) VALUES (?, ?, ?, ?, ?, ?)"),
                values + QVariantList{f.id});
    } else {
        db.exec(QStringLiteral("UPDATE ModuliConsenso SET Nome = ?, Tipo = ?, Categorie = ?, "
                               "Tutore = ?, RifirmaDa = ? WHERE ID = ?"),
                values + QVariantList{f.id});
        // An update that matched no row means the form was removed elsewhere; throwing before
        // commit leaves the transaction uncommitted.
        if (db.changes() == 0)
            throw StoreError(StoreErrorCode::RowMissing, QStringLiteral("ModuliConsenso"));
    }
    // The form's text is saved in the same transaction, and the form is read back before commit so
    // the returned version is the one just saved.
    practicetexts::save(db, textKey(f.id), text, user, now);
    const std::optional<Form> stored = form(db, f.id);
    tx.commit();
    return *stored;
}

// SHA-256 of the document, as lowercase hex: 64 characters.
QString documentHash(const QByteArray& document) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(document.constData(), static_cast<size_t>(document.size()), digest, &size,
                   EVP_sha256(), nullptr) != 1)
        throw StoreError(StoreErrorCode::SetupFailed,
                         QStringLiteral("Impossibile calcolare l'impronta del documento."));
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(size)).toHex());
}

// A PDF is known by its leading "%PDF-"; anything else is offered to QImageReader, which
// recognises an image format from its content, so PNG bytes give "image/png". Unrecognised bytes
// give nothing.
std::optional<QString> documentType(const QByteArray& document) {
    if (document.startsWith("%PDF-"))
        return QStringLiteral("application/pdf");
    QByteArray bytes(document);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format.isEmpty())
        return std::nullopt;
    return QStringLiteral("image/") + QString::fromLatin1(format);
}

// Checked in this order: empty, too large, neither PDF nor image. The size is shown in MB with one
// decimal, the limit in whole MB.
std::optional<QString> documentProblem(const QByteArray& document) {
    if (document.isEmpty())
        return QStringLiteral("Il documento è vuoto.");
    if (document.size() > kMaxDocumentBytes)
        return QStringLiteral("Il documento è troppo grande: %1 MB, al massimo %2 MB.")
            .arg(QString::number(document.size() / (1024.0 * 1024.0), 'f', 1))
            .arg(kMaxDocumentBytes / (1024 * 1024));
    if (!documentType(document))
        return QStringLiteral("Il documento non è un PDF né un'immagine.");
    return std::nullopt;
}

// Checks run before the transaction; the guardian's name is limited to 100 characters even when
// the patient signs, though it is stored only for a guardian.
qint64 sign(Database& db, const Signing& s, const std::optional<accesslog::Entry>& log) {
    if (const std::optional<QString> problem = documentProblem(s.document))
        throw Refused(*problem);
    if (s.signer == Signer::Guardian && s.guardianName.trimmed().isEmpty())
        throw Refused(QStringLiteral("Scrivere il nome del genitore o tutore che firma."));
    if (s.guardianName.trimmed().size() > 100)
        throw Refused(QStringLiteral("Il nome del genitore o tutore è troppo lungo."));
    if (!s.date.isValid())
        throw Refused(QStringLiteral("La data della firma non è valida."));
    Transaction tx(db);
    // Checked inside the transaction, so the form and the signed text version must still exist
    // when the row is written.
    if (!form(db, s.form) || !practicetexts::version(db, textKey(s.form), s.version))
        throw Refused(QStringLiteral("Il modulo firmato non è più tra i moduli dello studio."));
    // documentType has a value here because documentProblem already passed; the hash and type are
    // computed from the same bytes that are stored.
    const qint64 id = db.reserveId(*schema::table(QStringLiteral("ConsensiFirmati")));
    db.exec(QStringLiteral("INSERT INTO ConsensiFirmati (ID, IDPaziente, IDModulo, Versione, Data, "
                           "Firmatario, NomeTutore, Provenienza, TipoDocumento, Documento, "
                           "Impronta, Utente) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, s.patient, s.form, s.version, s.date.toString(Qt::ISODate),
             s.signer == Signer::Guardian ? QStringLiteral("tutore") : QStringLiteral("paziente"),
             s.signer == Signer::Guardian ? s.guardianName.trimmed() : QString(),
             sourceText(s.source), *documentType(s.document), s.document, documentHash(s.document),
             s.user});
    // The log entry is written in the same transaction as the consent, before it is committed.
    appendLog(db, log);
    tx.commit();
    return id;
}

// The LEFT JOIN keeps consents whose form was removed, with an empty form name; newest first, and
// the document bytes are not read.
QList<Signed> signedBy(Database& db, qint64 patient) {
    Statement st(db, QStringLiteral("SELECT c.ID, c.IDPaziente, c.IDModulo, m.Nome, c.Versione, "
                                    "c.Data, c.Firmatario, c.NomeTutore, c.Provenienza, "
                                    "c.TipoDocumento, c.Impronta, c.Utente, c.DataRevoca, "
                                    "c.NotaRevoca FROM ConsensiFirmati c LEFT JOIN ModuliConsenso "
                                    "m ON m.ID = c.IDModulo WHERE c.IDPaziente = ? "
                                    "ORDER BY c.Data DESC, c.ID DESC"));
    st.bind({patient});
    QList<Signed> all;
    while (st.step()) {
        Signed s;
        s.id = st.wholeNumber(0).value_or(0);
        s.patient = st.wholeNumber(1).value_or(0);
        s.form = st.wholeNumber(2).value_or(0);
        s.formName = st.text(3);
        s.version = int(st.wholeNumber(4).value_or(0));
        s.date = QDate::fromString(st.text(5), Qt::ISODate);
        s.signer = st.text(6) == u"tutore" ? Signer::Guardian : Signer::Patient;
        s.guardianName = st.text(7);
        s.source = sourceFrom(st.text(8));
        s.documentType = st.text(9);
        s.hash = st.text(10);
        s.user = st.text(11);
        s.withdrawn = storedDate(st.text(12));
        s.withdrawalNote = st.text(13);
        all << s;
    }
    return all;
}

// An unknown ID gives an empty byte array.
QByteArray document(Database& db, qint64 consentId) {
    Statement st(db, QStringLiteral("SELECT Documento FROM ConsensiFirmati WHERE ID = ?"));
    st.bind({consentId});
    return st.step() ? st.value(0).toByteArray() : QByteArray();
}

void withdraw(Database& db, qint64 consentId, const QDate& date, const QString& note,
              const std::optional<accesslog::Entry>& log) {
    if (!date.isValid())
        throw Refused(QStringLiteral("La data della revoca non è valida."));
    if (note.size() > 255)
        throw Refused(QStringLiteral("La nota della revoca è troppo lunga: al massimo 255 "
                                     "caratteri."));
    Transaction tx(db);
    // Only a consent not withdrawn yet takes a withdrawal: its date and note are written once.
    db.exec(QStringLiteral("UPDATE ConsensiFirmati SET DataRevoca = ?, NotaRevoca = ? "
                           "WHERE ID = ? AND (DataRevoca IS NULL OR DataRevoca = '')"),
            {date.toString(Qt::ISODate), note, consentId});
    // No changed row covers both an ID with no row and a consent already withdrawn; both get this
    // refusal.
    if (db.changes() == 0)
        throw Refused(QStringLiteral("Il consenso è già stato revocato."));
    appendLog(db, log);
    tx.commit();
}

// Description to category; a repeated description keeps the last row read.
CategoryMap categoryMap(Database& db) {
    Statement st(db, QStringLiteral("SELECT Descrizione, Categoria FROM CategorieTariffario"));
    CategoryMap map;
    while (st.step())
        map.insert(st.text(0), st.text(1));
    return map;
}

// Replaces the whole table: an entry whose category is blank is not written, which is how a
// mapping is removed; descriptions are cut to 100 characters, categories trimmed and cut to 60.
void setCategoryMap(Database& db, const CategoryMap& map) {
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM CategorieTariffario"));
    const TableDef& table = *schema::table(QStringLiteral("CategorieTariffario"));
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (!it.value().trimmed().isEmpty())
            db.exec(QStringLiteral("INSERT INTO CategorieTariffario (ID, Descrizione, Categoria) "
                                   "VALUES (?, ?, ?)"),
                    {db.reserveId(table), it.key().left(100), it.value().trimmed().left(60)});
    tx.commit();
}

// The description is cut as setCategoryMap cuts it, so a long description still finds its row; no
// row gives an empty string.
QString categoryOf(Database& db, const QString& description) {
    return db
        .scalar(QStringLiteral("SELECT Categoria FROM CategorieTariffario WHERE Descrizione = ?"),
                {description.left(100)})
        .toString();
}

// The wanted categories are trimmed and deduplicated as typed, but matched without regard to case;
// the answer keeps the request's order.
QStringList lackingConsent(Database& db, qint64 patient, const QStringList& categories) {
    QStringList wanted;
    for (const QString& category : categories)
        if (!category.trimmed().isEmpty() && !wanted.contains(category.trimmed()))
            wanted << category.trimmed();
    if (wanted.isEmpty())
        return {};
    // One read of the patient's valid consents with their forms' categories (not the documents).
    Statement st(db, QStringLiteral("SELECT m.Categorie FROM ConsensiFirmati c JOIN "
                                    "ModuliConsenso m ON m.ID = c.IDModulo WHERE c.IDPaziente = ? "
                                    "AND m.Tipo = 'trattamento' AND (c.DataRevoca IS NULL OR "
                                    "c.DataRevoca = '') AND c.Versione >= COALESCE(m.RifirmaDa, "
                                    "0)"));
    // A consent counts only for a treatment form, when not withdrawn, and when its version is at
    // least the form's RifirmaDa: with RifirmaDa 3, a signature on version 2 covers nothing.
    st.bind({patient});
    QSet<QString> covered;
    while (st.step())
        for (const QString& category : categoryList(st.text(0)))
            covered.insert(category.toLower());
    QStringList lacking;
    for (const QString& category : wanted)
        if (!covered.contains(category.toLower()))
            lacking << category;
    return lacking;
}

// Any privacy consent ever signed counts: the query has no condition on withdrawal or version.
bool privacyNoticeSigned(Database& db, qint64 patient) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ConsensiFirmati c JOIN ModuliConsenso "
                                    "m ON m.ID = c.IDModulo WHERE c.IDPaziente = ? AND m.Tipo = "
                                    "'privacy'"),
                     {patient})
               .toLongLong() > 0;
}

} // namespace consentforms
