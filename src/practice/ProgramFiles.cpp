// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/ProgramFiles.h"

#include "common/ItalianFormats.h"
#include "common/QuotedLineFile.h"
#include "practice/AppointmentDays.h"
#include "practice/PatientFiles.h"
#include "practice/PatientLists.h"
#include "practice/PriceList.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace programfiles {

namespace {

const QString kAgd = QStringLiteral("Agd");
const QString kPrv = QStringLiteral("Prv");
const QString kTariffario = QStringLiteral("Tariffario");

constexpr QDir::Filters kFiles = QDir::Files | QDir::Hidden | QDir::System;

// A file of the folder as its directory lists it, by its name under the folder.
struct Listed {
    QString name;
    qint64 size = 0;
    qint64 modified = 0; // milliseconds since the epoch

    bool operator==(const Listed&) const = default;
};

size_t qHash(const Listed& file, size_t seed = 0) {
    return qHashMulti(seed, file.name, file.size, file.modified);
}

// One stat a file: listing ten years of day files through QDir costs several times as much, at
// every opening. A file that cannot be looked at is listed all the same, so its read names it.
QList<Listed> filesIn(const QString& folder, const QString& sub) {
    QList<Listed> files;
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return files;
    const int fd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        struct stat info = {};
        const bool looked = fstatat(fd, entry->d_name, &info, 0) == 0;
        if (looked && !S_ISREG(info.st_mode))
            continue;
        files.append(
            {sub + u'/' + QFile::decodeName(entry->d_name), looked ? info.st_size : -1,
             looked ? qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000 : -1});
    }
    closedir(dir);
    return files;
}

// The folder's files of the three kinds whose name, size and modification time the import has
// not recorded: only these can bring anything in, so every later opening reads no file.
QList<Listed> unrecordedFiles(Database& db, const ProgramFolder& folder) {
    QList<Listed> files = filesIn(folder.agdPath(), kAgd) + filesIn(folder.prvPath(), kPrv);
    if (const QFileInfo tariffario(folder.tariffarioPath()); tariffario.isFile())
        files.append(
            {kTariffario, tariffario.size(), tariffario.lastModified().toMSecsSinceEpoch()});
    if (files.isEmpty())
        return files;
    QSet<Listed> recorded;
    Statement rows(db, QStringLiteral("SELECT Nome, Dimensione, Modificato FROM FileImportati "
                                      "WHERE Dimensione IS NOT NULL AND Modificato IS NOT NULL"));
    rows.bind({});
    while (rows.step())
        recorded.insert({rows.text(0), rows.int64(1), rows.int64(2)});
    files.removeIf([&](const Listed& file) { return recorded.contains(file); });
    // By name, which keeps the days first, then the lists, then the price list.
    std::sort(files.begin(), files.end(),
              [](const Listed& a, const Listed& b) { return a.name < b.name; });
    return files;
}

// The import's bookkeeping within its transaction.
class Import {
public:
    Import(Database& db, const ProgramFolder& folder)
        : m_db(db)
        , m_folder(folder)
        , m_days(db)
        , m_record(db, QStringLiteral("INSERT INTO FileImportati (Nome, Impronta, Esito, "
                                      "Dimensione, Modificato) VALUES (?, ?, ?, ?, ?) "
                                      "ON CONFLICT DO NOTHING")) {
        Statement seen(db, QStringLiteral("SELECT Nome, Impronta FROM FileImportati"));
        seen.bind({});
        while (seen.step())
            m_seen.insert(seen.text(0) + u'\n' + seen.text(1));
        Statement cards(db, QStringLiteral("SELECT ID, cognome FROM Pazienti"));
        cards.bind({});
        while (cards.step())
            m_surnames.insert(cards.int64(0), cards.text(1));
    }

    // The files are those of unrecordedFiles.
    void take(const QList<Listed>& files) {
        for (const Listed& file : files) {
            if (file.name == kTariffario)
                priceList(file);
            else if (file.name.startsWith(kAgd + u'/'))
                day(file);
            else
                list(file);
        }
    }

    ImportReport report() const { return m_report; }

private:
    void day(const Listed& file) {
        const auto bytes = take(file);
        if (!bytes)
            return;
        const QDate date = dayFileDate(file.name.mid(kAgd.size() + 1));
        if (!date.isValid()) {
            skip(QStringLiteral("il nome non è una data dell'agenda"));
            return;
        }
        const QStringList lines = quotedfile::parse(*bytes).mid(0, schema::kDayLines);
        // Stored only where the store holds no such day, as the store answers it at the insert:
        // another workstation importing the same day meanwhile leaves its day, compared below.
        if (m_days.insert(date, lines, *bytes)) {
            ++m_report.days;
            record(QStringLiteral("importato"));
            return;
        }
        const agendadays::StoredDay stored = agendadays::read(m_db, date);
        if (stored.original == *bytes || stored.heldLines() == lines) {
            record(QStringLiteral("già presente"));
        } else {
            skip(QStringLiteral("l'agenda del database ha per questo giorno dati diversi, "
                                "che restano"));
        }
    }

    void list(const Listed& file) {
        const auto bytes = take(file);
        if (!bytes)
            return;
        const auto owner = ownerOf(file.name.mid(kPrv.size() + 1));
        if (!owner) {
            skip(QStringLiteral("il nome non corrisponde al codice e al cognome di nessuna "
                                "scheda"));
            return;
        }
        const QStringList items = quotedfile::parse(*bytes);
        if (patientlists::insertImported(m_db, owner->patientId, owner->kind, items, *bytes)) {
            ++m_report.lists;
            record(QStringLiteral("importato"));
            return;
        }
        const patientlists::StoredList stored =
            patientlists::read(m_db, owner->patientId, owner->kind);
        if (stored.original == *bytes || stored.items == items) {
            record(QStringLiteral("già presente"));
        } else {
            skip(QStringLiteral("l'elenco del database per questa scheda è diverso, e resta"));
        }
    }

    void priceList(const Listed& file) {
        const auto bytes = take(file);
        if (!bytes)
            return;
        const QStringList entries = quotedfile::parse(*bytes);
        QStringList stored = pricelist::readStored(m_db);
        if (stored.isEmpty()) {
            try {
                // Only while the store still holds no price list: another workstation's import
                // may have stored one meanwhile.
                pricelist::writeStored(m_db, entries, QStringList(), *bytes);
                m_report.priceLines += int(entries.size());
                record(QStringLiteral("importato"));
                return;
            } catch (const StoreError& error) {
                if (error.code() != StoreErrorCode::ChangedElsewhere)
                    throw;
                stored = pricelist::readStored(m_db);
            }
        }
        if (stored == entries) {
            record(QStringLiteral("già presente"));
        } else {
            skip(QStringLiteral("il tariffario del database è diverso, e resta"));
        }
    }

    // The file's bytes, or nothing when it cannot be read (then named) or was looked at before
    // (then only its size and time are recorded, for the next opening). An empty file carries
    // nothing: it is recorded and left.
    std::optional<QByteArray> take(const Listed& file) {
        m_file = &file;
        const std::optional<QByteArray> bytes = quotedfile::readBytes(m_folder.file(file.name));
        if (!bytes) {
            m_report.problems.append({file.name, QStringLiteral("il file non si può leggere")});
            return std::nullopt;
        }
        m_hash = QString::fromLatin1(
            QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex());
        if (m_seen.contains(file.name + u'\n' + m_hash)) {
            record(QStringLiteral("già esaminato"));
            return std::nullopt;
        }
        if (bytes->isEmpty()) {
            record(QStringLiteral("vuoto"));
            return std::nullopt;
        }
        return bytes;
    }

    void record(const QString& outcome) {
        m_record.bind({m_file->name, m_hash, outcome, m_file->size, m_file->modified}).run();
        m_seen.insert(m_file->name + u'\n' + m_hash);
    }

    void skip(const QString& reason) {
        m_report.problems.append({m_file->name, reason});
        record(reason);
    }

    // The card and list a Prv name belongs to: the ID in front, then exactly the name the
    // program gives that card's list of that kind (its present surname).
    std::optional<patientlists::ListKey> ownerOf(const QString& name) const {
        qsizetype digits = 0;
        while (digits < name.size() && digits < 18 && name[digits].isDigit() &&
               name[digits].unicode() < 128)
            ++digits;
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
    agendadays::ImportedDays m_days;
    Statement m_record;
    ImportReport m_report;
    const Listed* m_file = nullptr;
    QString m_hash;
};

QString exportFailure(const QString& reason) {
    return QStringLiteral("il file non si può scrivere: %1").arg(reason);
}

} // namespace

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

bool hasFiles(const ProgramFolder& folder) {
    auto holdsAFile = [](const QString& path) { return QDirIterator(path, kFiles).hasNext(); };
    return QFileInfo(folder.tariffarioPath()).isFile() || holdsAFile(folder.agdPath()) ||
           holdsAFile(folder.prvPath());
}

ImportReport importFrom(Database& db, const ProgramFolder& folder) {
    if (unrecordedFiles(db, folder).isEmpty())
        return {};
    Transaction tx(db);
    // Listed again within the transaction: another workstation may have recorded some meanwhile.
    const QList<Listed> files = unrecordedFiles(db, folder);
    Import import(db, folder);
    import.take(files);
    tx.commit();
    return import.report();
}

ExportReport exportTo(Database& db, const ProgramFolder& folder) {
    ExportReport report;
    // One transaction: the files show the practice at one moment.
    Transaction snapshot(db);
    folder.ensureExists();
    folder.ensureSubfolder(kAgd);
    folder.ensureSubfolder(kPrv);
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
    if ((original || !entries.isEmpty()) && writeFile(kTariffario, original, entries))
        report.priceLines = int(entries.size());
    return report;
}

} // namespace programfiles
