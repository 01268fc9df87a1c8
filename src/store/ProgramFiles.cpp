// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/ProgramFiles.h"

#include "common/ItalianFormats.h"
#include "common/QuotedLineFile.h"
#include "store/AppointmentDays.h"
#include "store/Database.h"
#include "store/PatientFiles.h"
#include "store/PatientLists.h"
#include "store/PriceList.h"
#include "store/Schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace programfiles {

namespace {

// Names of the program folder's entries, also used as prefixes of the names recorded in
// FileImportati and in problem reports.
const QString kAgd = QStringLiteral("Agd");
const QString kPrv = QStringLiteral("Prv");
const QString kTariffario = QStringLiteral("Tariffario");

// Hidden and system files are listed too, so none is passed over; sorting by name fixes the order
// of import. A missing folder lists nothing.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The import's bookkeeping within its transaction.
class Import {
public:
    // Everything the import compares against is read once, up front; the sets are then kept
    // current as files go in, so a second file that names the same day or list in one run is
    // compared, not inserted twice.
    Import(Database& db, const ProgramFolder& folder)
        : m_db(db)
        , m_folder(folder)
        , m_days(db)
        , m_record(db, QStringLiteral("INSERT INTO FileImportati (Nome, Impronta, Esito) "
                                      "VALUES (?, ?, ?)")) {
        // A file counts as seen only by name and content together: the key is the name, a line
        // feed, and the SHA-256 hex of its bytes.
        Statement seen(db, QStringLiteral("SELECT Nome, Impronta FROM FileImportati"));
        seen.bind({});
        while (seen.step())
            m_seen.insert(seen.text(0) + u'\n' + seen.text(1));
        Statement cards(db, QStringLiteral("SELECT ID, cognome FROM Pazienti"));
        cards.bind({});
        while (cards.step())
            m_surnames.insert(cards.int64(0), cards.text(1));
        m_storedDays = agendadays::storedDayNumbers(db);
        for (const patientlists::ListKey& key : patientlists::storedLists(db))
            m_storedLists.insert(listKey(key));
    }

    // A day not yet stored is inserted; a day already stored stays as it is, and the file is
    // marked present when it matches and reported otherwise.
    void days() {
        for (const QString& name : filesIn(m_folder.agdPath())) {
            const auto bytes = take(kAgd + u'/' + name);
            if (!bytes)
                continue;
            const QDate date = dayFileDate(name);
            if (!date.isValid()) {
                skip(QStringLiteral("il nome non è una data dell'agenda"));
                continue;
            }
            // Lines beyond schema::kDayLines are dropped before comparing or storing.
            const QStringList lines = quotedfile::parse(*bytes).mid(0, schema::kDayLines);
            if (!m_storedDays.contains(fmt::dayNumberText(date))) {
                m_days.insert(date, lines, *bytes);
                m_storedDays.insert(fmt::dayNumberText(date));
                ++m_report.days;
                record(QStringLiteral("importato"));
                continue;
            }
            const agendadays::StoredDay stored = agendadays::read(m_db, date);
            // Either the exact bytes or the held lines matching counts as the same day, so a file
            // with a different byte form but the same lines is not reported.
            if (stored.original == *bytes || stored.heldLines() == lines) {
                record(QStringLiteral("già presente"));
            } else {
                skip(QStringLiteral("l'agenda del database ha per questo giorno dati diversi, "
                                    "che restano"));
            }
        }
    }

    // Each Prv file is matched to a card and list kind by its name; a list not yet stored is
    // inserted, a stored one is kept and compared as the days are.
    void lists() {
        for (const QString& name : filesIn(m_folder.prvPath())) {
            const auto bytes = take(kPrv + u'/' + name);
            if (!bytes)
                continue;
            const auto owner = ownerOf(name);
            if (!owner) {
                skip(QStringLiteral("il nome non corrisponde al codice e al cognome di nessuna "
                                    "scheda"));
                continue;
            }
            const QStringList items = quotedfile::parse(*bytes);
            if (!m_storedLists.contains(listKey(*owner))) {
                patientlists::insertImported(m_db, owner->patientId, owner->kind, items, *bytes);
                m_storedLists.insert(listKey(*owner));
                ++m_report.lists;
                record(QStringLiteral("importato"));
                continue;
            }
            const patientlists::StoredList stored =
                patientlists::read(m_db, owner->patientId, owner->kind);
            if (stored.original == *bytes || stored.items == items) {
                record(QStringLiteral("già presente"));
            } else {
                skip(QStringLiteral("l'elenco del database per questa scheda è diverso, e "
                                    "resta"));
            }
        }
    }

    // Only a regular file named Tariffario is read. The stored price list is filled only while it
    // is empty; a different non-empty list in the database is kept and the file reported.
    void priceList() {
        if (!QFileInfo(m_folder.tariffarioPath()).isFile())
            return;
        const auto bytes = take(kTariffario);
        if (!bytes)
            return;
        const QStringList entries = quotedfile::parse(*bytes);
        const QStringList stored = pricelist::readStored(m_db);
        if (stored.isEmpty()) {
            pricelist::writeStored(m_db, entries, std::nullopt, *bytes);
            // Counts lines, not files, so the report adds the entries taken in.
            m_report.priceLines += int(entries.size());
            record(QStringLiteral("importato"));
        } else if (stored == entries) {
            record(QStringLiteral("già presente"));
        } else {
            skip(QStringLiteral("il tariffario del database è diverso, e resta"));
        }
    }

    ImportReport report() const { return m_report; }

private:
    // The file's bytes, or nothing when it was taken in before or cannot be read (then named).
    // An empty file carries nothing: it is recorded and left.
    std::optional<QByteArray> take(const QString& name) {
        // Set before anything else so that record() and skip() name this file.
        m_name = name;
        const std::optional<QByteArray> bytes = quotedfile::readBytes(m_folder.file(name));
        if (!bytes) {
            m_report.problems.append({name, QStringLiteral("il file non si può leggere")});
            return std::nullopt;
        }
        // Hashing happens before the empty check, so an empty file is also recorded by name and
        // hash.
        m_hash = QString::fromLatin1(
            QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex());
        // A file already recorded with the same content is passed over silently: neither counted
        // nor reported again.
        if (m_seen.contains(name + u'\n' + m_hash))
            return std::nullopt;
        // Checked after the seen test, so an empty file already recorded is not recorded a second
        // time.
        if (bytes->isEmpty()) {
            record(QStringLiteral("vuoto"));
            return std::nullopt;
        }
        return bytes;
    }

    // The row goes into FileImportati inside the import's transaction, and the key is added at
    // once so the same file cannot be recorded twice in one run.
    void record(const QString& outcome) {
        m_record.bind({m_name, m_hash, outcome}).run();
        m_seen.insert(m_name + u'\n' + m_hash);
    }

    // A refused file is both reported and recorded, so a later import passes over it until its
    // content changes.
    void skip(const QString& reason) {
        m_report.problems.append({m_name, reason});
        record(reason);
    }

    // For example patient 42 with a list kind gives "42/" followed by that kind's name, the same
    // form m_storedLists was filled with.
    static QString listKey(const patientlists::ListKey& key) {
        return QString::number(key.patientId) + u'/' + patientlists::kindName(key.kind);
    }

    // The card and list a Prv name belongs to: the ID in front, then exactly the name the
    // program gives that card's list of that kind (its present surname).
    std::optional<patientlists::ListKey> ownerOf(const QString& name) const {
        // At most 18 leading ASCII digits are taken: any 18-digit number stays below the qint64
        // maximum, so toLongLong cannot overflow.
        qsizetype digits = 0;
        while (digits < name.size() && digits < 18 && name[digits].isDigit() &&
               name[digits].unicode() < 128)
            ++digits;
        // Every digit prefix is tried as an ID, shortest first, since the digits may run on past
        // the ID; a prefix wins only when the name rebuilt for that card and a list kind equals
        // the file's name exactly.
        for (qsizetype length = 1; length <= digits; ++length) {
            const qint64 id = name.left(length).toLongLong();
            const auto surname = m_surnames.constFind(id);
            if (surname == m_surnames.cend())
                continue;
            for (const auto kind : {patientlists::Kind::WorksToDo, patientlists::Kind::Memo})
                if (PatientFiles::fileName(id, *surname, patientlists::fileSuffix(kind)) == name)
                    return patientlists::ListKey{id, kind};
        }
        return std::nullopt;
    }

    Database& m_db;
    const ProgramFolder& m_folder;
    QSet<QString> m_seen;
    QHash<qint64, QString> m_surnames;
    QSet<QString> m_storedDays;
    QSet<QString> m_storedLists; // "ID/kind"
    agendadays::ImportedDays m_days;
    Statement m_record;
    ImportReport m_report;
    QString m_name;
    QString m_hash;
};

QString exportFailure(const QString& reason) {
    return QStringLiteral("il file non si può scrivere: %1").arg(reason);
}

} // namespace

// The counts line always comes first; the heading and one "file: reason" line per problem follow
// only when there were problems.
QString ImportReport::summary() const {
    QString text = QStringLiteral("Importati: %1 giorni dell'agenda, %2 elenchi dei pazienti, %3 "
                                  "righe del tariffario")
                       .arg(days)
                       .arg(lists)
                       .arg(priceLines);
    if (!problems.isEmpty())
        text += QStringLiteral("\nFile non importati:");
    for (const Problem& problem : problems)
        text +=
            QStringLiteral("\n%1: %2").arg(QDir::toNativeSeparators(problem.file), problem.reason);
    return text;
}

// The name must be a weekday, a one- or two-digit day, a month name, two spaces and a four-digit
// year, and the month must be one of fmt::monthName's names; the date rebuilt with fmt::longDate
// must then equal the name, so a wrong weekday or "03" for the day gives an invalid date.
QDate dayFileDate(const QString& name) {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("\\S+ (\\d{1,2}) (\\S+)  (\\d{4})")));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return {};
    for (int month = 1; month <= 12; ++month) {
        if (fmt::monthName(month) != match.captured(2))
            continue;
        const QDate date(match.captured(3).toInt(), month, match.captured(1).toInt());
        // The weekday and the day's spelling too: only the name the agenda gives the date.
        return fmt::longDate(date) == name ? date : QDate();
    }
    return {};
}

// True when any of the three sources has something: a Tariffario file, or any entry in Agd or Prv.
bool hasFiles(const ProgramFolder& folder) {
    return QFileInfo(folder.tariffarioPath()).isFile() || !filesIn(folder.agdPath()).isEmpty() ||
           !filesIn(folder.prvPath()).isEmpty();
}

// Days, then lists, then the price list, all in one transaction; an exception from any step leaves
// commit() unreached, and the report is returned only after commit.
ImportReport importFrom(Database& db, const ProgramFolder& folder) {
    Transaction tx(db);
    Import import(db, folder);
    import.days();
    import.lists();
    import.priceList();
    tx.commit();
    return import.report();
}

ExportReport exportTo(Database& db, const ProgramFolder& folder) {
    ExportReport report;
    // One transaction: the files show the practice at one moment.
    Transaction snapshot(db);
    // The results are not checked: a folder that could not be made shows up as write failures in
    // the report.
    folder.ensureExists();
    folder.ensureSubfolder(kAgd);
    folder.ensureSubfolder(kPrv);
    // Stored original bytes are written back unchanged; otherwise the items are written as lines.
    // A failure is reported with its reason and returns false, so the caller's count is left as it
    // was.
    auto writeFile = [&](const QString& name, const std::optional<QByteArray>& original,
                         const QStringList& items) {
        QString reason;
        const QString path = folder.file(name);
        const bool written = original ? quotedfile::writeBytes(path, *original, &reason)
                                      : quotedfile::write(path, items, &reason);
        if (!written)
            report.problems.append({name, exportFailure(reason)});
        return written;
    };

    // Each stored day is written under its long-date name, the same name dayFileDate accepts on
    // import.
    for (const QDate& date : agendadays::storedDates(db)) {
        const agendadays::StoredDay day = agendadays::read(db, date);
        if (writeFile(kAgd + u'/' + fmt::longDate(date), day.original, day.heldLines()))
            ++report.days;
    }

    QHash<qint64, QString> surnames;
    Statement cards(db, QStringLiteral("SELECT ID, cognome FROM Pazienti"));
    cards.bind({});
    while (cards.step())
        surnames.insert(cards.int64(0), cards.text(1));
    // A list whose card no longer exists is reported under its ID and suffix and not written,
    // since its file name needs the surname.
    for (const patientlists::ListKey& key : patientlists::storedLists(db)) {
        const QString suffix = patientlists::fileSuffix(key.kind);
        if (!surnames.contains(key.patientId)) {
            report.problems.append(
                {kPrv + u'/' + QString::number(key.patientId) + suffix,
                 QStringLiteral("la scheda %1 non esiste più").arg(key.patientId)});
            continue;
        }
        const patientlists::StoredList list = patientlists::read(db, key.patientId, key.kind);
        const QString name =
            kPrv + u'/' + PatientFiles::fileName(key.patientId, surnames[key.patientId], suffix);
        if (writeFile(name, list.original, list.items))
            ++report.lists;
    }

    const QStringList entries = pricelist::readStored(db);
    const std::optional<QByteArray> original = pricelist::storedOriginal(db);
    // Nothing is written when the database holds neither original bytes nor entries, so an empty
    // price list does not create an empty Tariffario; the count is the number of entries even when
    // original bytes are written.
    if ((original || !entries.isEmpty()) && writeFile(kTariffario, original, entries))
        report.priceLines = int(entries.size());
    return report;
}

} // namespace programfiles
