// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/Backups.h"

#include "common/OwnerOnly.h"
#include "store/CopyKeys.h"
#include "store/Database.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <numeric>

namespace {

const QString kStem = QStringLiteral("Corvella");
const QString kEncryptedSuffix = QStringLiteral("cifrata");
// A plain copy on its way to being encrypted; one left by a run that stopped is removed.
const QString kInProgress = QStringLiteral(".in-corso");

// A scratch file removed on every way out.
class Scratch {
public:
    explicit Scratch(QString path)
        : m_path(std::move(path)) {
        QFile::remove(m_path);
    }
    ~Scratch() { QFile::remove(m_path); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

struct Named {
    Backups::Copy copy;
    int sequence; // 1 for the first copy of its minute, then the "-2", "-3", ... added
};

QList<Named> copiesIn(const QString& folder) {
    static const QRegularExpression pattern(
        QStringLiteral("^%1-(\\d{4}-\\d{2}-\\d{2}-\\d{4})(?:-(\\d{1,6}))?\\.(mdb|%2)$")
            .arg(kStem, kEncryptedSuffix));
    QList<Named> found;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : files) {
        const QRegularExpressionMatch match = pattern.match(file.fileName());
        if (!match.hasMatch())
            continue;
        const QDateTime made =
            QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd-HHmm"));
        if (!made.isValid())
            continue;
        const int sequence = match.capturedLength(2) ? match.captured(2).toInt() : 1;
        found.append(
            {{file.absoluteFilePath(), made, file.size(), match.captured(3) != u"mdb"}, sequence});
    }
    std::sort(found.begin(), found.end(), [](const Named& a, const Named& b) {
        return a.copy.made != b.copy.made ? a.copy.made > b.copy.made : a.sequence > b.sequence;
    });
    return found;
}

// The engine's online backup into `path`, a failure said with the path.
void backupTo(Database& db, const QString& path) {
    try {
        db.backupTo(path);
    } catch (const StoreError& error) {
        throw StoreError(
            StoreErrorCode::CannotCreate,
            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), error.detail()));
    }
}

// The copy just made is read back: a database the engine finds sound, holding as many rows in
// every table as the database it was made from.
void checkCopy(Database& db, const QString& path) {
    const auto unusable = [&path](const QString& why) {
        return StoreError(StoreErrorCode::CannotCreate,
                          QStringLiteral("la copia %1 non è utilizzabile (%2) ed è stata tolta")
                              .arg(QDir::toNativeSeparators(path), why));
    };
    try {
        if (const std::optional<QString> table = Database::checkCopy(path, &db))
            throw unusable(QStringLiteral("righe di %1 diverse dall'originale").arg(*table));
    } catch (const StoreError& error) {
        if (error.code() == StoreErrorCode::CannotCreate)
            throw;
        throw unusable(error.detail());
    }
}

} // namespace

QString Backups::copyPath(const QString& databasePath, const QDateTime& now) {
    const QFileInfo info(databasePath);
    const QString stem =
        info.completeBaseName() + u'-' + now.toString(QStringLiteral("yyyy-MM-dd-HHmm"));
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    QString path = info.dir().filePath(stem + suffix);
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = info.dir().filePath(QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(suffix));
    return path;
}

QString Backups::make(Database& db, const QDateTime& now,
                      const std::optional<copycipher::PracticeKey>& key) const {
    if (!m_folder.ensureSubfolder(QStringLiteral("Backup")))
        throw StoreError(StoreErrorCode::CannotCreate,
                         QStringLiteral("impossibile creare la cartella %1")
                             .arg(QDir::toNativeSeparators(folderPath())));
    // Named as the clean-up names its copies, here in the Backup folder.
    const QString suffix = key ? kEncryptedSuffix : QStringLiteral("mdb");
    const QString path = copyPath(QDir(folderPath()).filePath(kStem + u'.' + suffix), now);
    if (!key) {
        backupTo(db, path);
        try {
            checkCopy(db, path);
        } catch (const StoreError&) {
            QFile::remove(path);
            throw;
        }
        return path;
    }
    const Scratch plain(QDir(folderPath()).filePath(kInProgress));
    backupTo(db, plain.path());
    checkCopy(db, plain.path());
    try {
        copycipher::encrypt(plain.path(), path, *key);
    } catch (const copycipher::CopyError& error) {
        throw StoreError(StoreErrorCode::CannotCreate, error.message());
    }
    return path;
}

QList<bool> Backups::keptOn(const QList<QDateTime>& made, const QDate& today) {
    const auto monday = [](const QDate& d) { return d.addDays(1 - d.dayOfWeek()); };
    const auto month = [](const QDate& d) { return d.year() * 12 + d.month() - 1; };
    const QDate firstDay = today.addDays(1 - kDays);
    const QDate firstWeek = monday(today).addDays(-7 * (kWeeks - 1));
    const int firstMonth = month(today) - (kMonths - 1);
    // Newest first, so the first copy met of a day, week or month is its newest.
    QList<qsizetype> order(made.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&made](qsizetype a, qsizetype b) { return made[a] > made[b]; });
    QSet<QDate> days;
    QSet<QDate> weeks;
    QSet<int> months;
    QList<bool> kept(made.size(), false);
    for (const qsizetype i : order) {
        const QDate day = made[i].date();
        if (day > today) {
            kept[i] = true;
            continue;
        }
        bool keep = false;
        if (day >= firstDay && !days.contains(day))
            keep = true;
        if (monday(day) >= firstWeek && !weeks.contains(monday(day)))
            keep = true;
        if (month(day) >= firstMonth && !months.contains(month(day)))
            keep = true;
        days.insert(day);
        weeks.insert(monday(day));
        months.insert(month(day));
        kept[i] = keep;
    }
    return kept;
}

void Backups::rotate(const QDate& today) const {
    const QList<Named> copies = copiesIn(folderPath());
    QList<QDateTime> made;
    for (const Named& named : copies)
        made.append(named.copy.made);
    const QList<bool> kept = keptOn(made, today);
    for (qsizetype i = 0; i < copies.size(); ++i)
        if (!kept[i])
            QFile::remove(copies[i].copy.path);
}

QList<Backups::Copy> Backups::list() const {
    QList<Copy> copies;
    for (const Named& named : copiesIn(folderPath()))
        copies.append(named.copy);
    return copies;
}

void Backups::restore(Database& db, const QString& copyPath, const QDate& today,
                      const QByteArray& passphrase) const {
    if (!copycipher::isEncrypted(copyPath)) {
        db.restoreFrom(copyPath);
    } else {
        std::optional<QByteArray> practice;
        if (const std::optional<copycipher::PracticeKey> own = copykeys::read(db))
            practice = own->practiceId;
        const Scratch plain(db.path() + QStringLiteral(".decifrata"));
        copycipher::decrypt(copyPath, plain.path(), passphrase, practice);
        db.restoreFrom(plain.path());
    }
    rotate(today);
}
