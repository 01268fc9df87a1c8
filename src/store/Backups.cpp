// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/Backups.h"

#include "common/OwnerOnly.h"
#include "store/CopyKeys.h"
#include "store/Database.h"
#include "store/DatabaseCopy.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <algorithm>
#include <fcntl.h>
#include <numeric>
#include <unistd.h>

namespace {

// The stem starts every copy's name; named() and pathIn both build their names from it.
const QString kStem = QStringLiteral("Corvella");
const QString kEncryptedSuffix = QStringLiteral("cifrata");
// A plain copy on its way to being encrypted; one left by a run that stopped is removed.
const QString kInProgress = QStringLiteral(".in-corso");
// A copy on its way into a second folder, which other programs may share.
const QString kWriting = QStringLiteral(".Corvella.in-corso");

// A scratch file removed on every way out.
class Scratch {
public:
    // Removes any file already at the path, for instance one left by a run that stopped, before
    // the scratch file is written.
    explicit Scratch(QString path)
        : m_path(std::move(path)) {
        QFile::remove(m_path);
    }
    // Removal in the destructor also covers leaving by an exception.
    ~Scratch() { QFile::remove(m_path); }
    // Not copyable, so no second object can remove the same file while the first still uses it.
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

const QString kUpgradeTag = QStringLiteral("aggiornamento-");

// A copy's name read back; nothing for a file the program did not name.
std::optional<Named> named(const QFileInfo& file) {
    // Captures the optional upgrade tag (1), the time as yyyy-MM-dd-HHmm (2), an optional sequence
    // number (3) and the extension, either mdb or the encrypted suffix (4).
    static const QRegularExpression pattern(
        QStringLiteral("^%1-(%2)?(\\d{4}-\\d{2}-\\d{2}-\\d{4})(?:-(\\d{1,6}))?\\.(mdb|%3)$")
            .arg(kStem, kUpgradeTag, kEncryptedSuffix));
    const QRegularExpressionMatch match = pattern.match(file.fileName());
    if (!match.hasMatch())
        return std::nullopt;
    const QDateTime made =
        QDateTime::fromString(match.captured(2), QStringLiteral("yyyy-MM-dd-HHmm"));
    // The pattern only checks digits; a time that does not exist is rejected here, so that file is
    // not taken for a copy.
    if (!made.isValid())
        return std::nullopt;
    // A copy with no number is the first of its minute, matching copyPath, which adds "-2", "-3"
    // and so on only when the name is taken.
    const int sequence = match.capturedLength(3) ? match.captured(3).toInt() : 1;
    return Named{
        {file.absoluteFilePath(), made, file.size(), match.captured(4) != u"mdb",
         match.capturedLength(1) ? Backups::Occasion::BeforeUpgrade : Backups::Occasion::Usual},
        sequence};
}

QList<Named> copiesIn(const QString& folder) {
    QList<Named> found;
    // Hidden files are listed too; only names that named() reads back become copies.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : files)
        if (const std::optional<Named> copy = named(file))
            found.append(*copy);
    // Newest first; copies of the same minute go from the highest sequence number down.
    std::sort(found.begin(), found.end(), [](const Named& a, const Named& b) {
        return a.copy.made != b.copy.made ? a.copy.made > b.copy.made : a.sequence > b.sequence;
    });
    return found;
}

// Where a copy made at `made` goes in `folder`.
QString pathIn(const QString& folder, Backups::Occasion occasion, bool encrypted,
               const QDateTime& made) {
    // The tag's trailing dash is dropped because copyPath adds a dash before the time, which gives
    // the stem, the tag, then the time, the form named() reads back.
    const QString stem = occasion == Backups::Occasion::BeforeUpgrade
                             ? kStem + u'-' + kUpgradeTag.chopped(1)
                             : kStem;
    // copyPath appends the time and, if that name is taken, a sequence number.
    return Backups::copyPath(
        QDir(folder).filePath(stem + u'.' + (encrypted ? kEncryptedSuffix : QStringLiteral("mdb"))),
        made);
}

[[noreturn]] void cannotWrite(const QString& why) {
    throw StoreError(StoreErrorCode::CannotCreate, why);
}

// Copies `source` into the new file `target`, flushed to the disk. Throws CannotCreate.
void writeFlushed(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        cannotWrite(QStringLiteral("impossibile leggere %1").arg(QDir::toNativeSeparators(source)));
    QString reason;
    // The target is made by owneronly::createFile before it is opened; on failure its reason goes
    // into the error.
    if (!owneronly::createFile(target, &reason))
        cannotWrite(QStringLiteral("impossibile scrivere %1: %2")
                        .arg(QDir::toNativeSeparators(target), reason));
    QFile out(target);
    const auto failed = [&target, &out] {
        cannotWrite(QStringLiteral("impossibile scrivere %1: %2")
                        .arg(QDir::toNativeSeparators(target), out.errorString()));
    };
    if (!out.open(QIODevice::WriteOnly))
        failed();
    while (!in.atEnd()) {
        // Copied in blocks of 1 << 20 bytes (1 MiB).
        const QByteArray block = in.read(1 << 20);
        // An empty block with an error set is a read failure; an empty block without one lets the
        // loop end at atEnd.
        if (block.isEmpty() && in.error() != QFileDevice::NoError)
            cannotWrite(
                QStringLiteral("impossibile leggere %1").arg(QDir::toNativeSeparators(source)));
        if (out.write(block) != block.size())
            failed();
    }
    // Qt's buffer is flushed and then fsync runs, so the data is on the disk before writeInto
    // renames the file.
    if (!out.flush() || ::fsync(out.handle()) != 0)
        failed();
}

// The folder's entries made lasting too: a rename is only on the disk once its folder is.
void flushFolder(const QString& folder) {
    // A folder that cannot be opened is left unflushed, with no error.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The engine's online backup into `path` (a server's snapshot), a failure said with the path.
void backupTo(Database& db, const QString& path) {
    try {
        // A server database is copied by a snapshot, a file database by the engine's own backup.
        if (db.isServer())
            databasecopy::snapshot(db, path);
        else
            db.backupTo(path);
    } catch (const StoreError& error) {
        // Any store failure becomes CannotCreate, with the target path placed before its detail.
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
        // A server's snapshot compared its rows and totals within its transaction; other
        // workstations may have written since.
        if (const std::optional<QString> table =
                Database::checkCopy(path, db.isServer() ? nullptr : &db))
            throw unusable(QStringLiteral("righe di %1 diverse dall'originale").arg(*table));
    } catch (const StoreError& error) {
        // The errors made by unusable are already CannotCreate and pass unchanged; any other store
        // error is wrapped with its detail.
        if (error.code() == StoreErrorCode::CannotCreate)
            throw;
        throw unusable(error.detail());
    }
}

} // namespace

// Builds the name from the base name, a dash, the time to the minute and the old suffix, then
// tries "-2", "-3" and so on while that name is taken. The symlink test also catches a link whose
// target is missing, for which exists() is false.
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
                      const std::optional<copycipher::PracticeKey>& key, Occasion occasion) const {
    // The Backup subfolder must exist before a copy can be placed in it.
    if (!m_folder.ensureSubfolder(QStringLiteral("Backup")))
        throw StoreError(StoreErrorCode::CannotCreate,
                         QStringLiteral("impossibile creare la cartella %1")
                             .arg(QDir::toNativeSeparators(folderPath())));
    // Named as the clean-up names its copies, here in the Backup folder.
    const QString path = pathIn(folderPath(), occasion, key.has_value(), now);
    // Without a key, the engine's copy goes straight to its final name, and it is removed again if
    // the check fails.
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
    // With a key, the plain copy is made and checked in a scratch file first, so only a sound copy
    // is encrypted; the scratch file is removed on every way out.
    const Scratch plain(QDir(folderPath()).filePath(kInProgress));
    backupTo(db, plain.path());
    checkCopy(db, plain.path());
    try {
        copycipher::encrypt(plain.path(), path, *key);
    } catch (const copycipher::CopyError& error) {
        // A cipher failure is reported as a store failure, like the other failures here.
        throw StoreError(StoreErrorCode::CannotCreate, error.message());
    }
    return path;
}

QString Backups::writeInto(const QString& folder, const QString& copyPath, const QDate& today) {
    // The source must carry a copy's name, because its time, occasion and encryption give the
    // target's name.
    const std::optional<Named> copy = named(QFileInfo(copyPath));
    if (!copy)
        cannotWrite(QStringLiteral("%1 non è una copia di sicurezza")
                        .arg(QDir::toNativeSeparators(copyPath)));
    const QFileInfo place(folder);
    if (folder.isEmpty() || !place.isDir())
        cannotWrite(QStringLiteral("la cartella %1 non esiste o non è raggiungibile")
                        .arg(QDir::toNativeSeparators(folder)));
    const QStorageInfo disk(folder);
    // The space check is skipped when the free space cannot be read (an invalid volume or a
    // negative count).
    if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < copy->copy.size)
        cannotWrite(QStringLiteral("spazio insufficiente nella cartella %1")
                        .arg(QDir::toNativeSeparators(folder)));
    // Not a copy's name: one left by a run that stopped halfway is never taken for a copy, and is
    // replaced by the next.
    const Scratch written(QDir(folder).filePath(kWriting));
    // The copy is written under the scratch name and renamed only once complete, so a name that
    // looks like a copy never holds half a file.
    writeFlushed(copyPath, written.path());
    const QString target =
        pathIn(folder, copy->copy.occasion, copy->copy.encrypted, copy->copy.made);
    if (!QFile::rename(written.path(), target))
        cannotWrite(
            QStringLiteral("impossibile scrivere %1").arg(QDir::toNativeSeparators(target)));
    // The rename is made lasting before older copies in that folder are thinned out.
    flushFolder(folder);
    rotate(folder, today);
    return target;
}

// Decides for each copy whether it is kept: copies dated after today are always kept;
// before-upgrade copies are kept while fewer than kUpgradeDays days old and count toward no day,
// week or month; any other copy is kept if it is the newest of its day within the last kDays days,
// of its Monday-based week within the last kWeeks weeks, or of its month within the last kMonths
// months.
QList<bool> Backups::keptOn(const QList<Copy>& copies, const QDate& today) {
    const auto monday = [](const QDate& d) { return d.addDays(1 - d.dayOfWeek()); };
    // Months are counted as year * 12 + month - 1, so December of one year and January of the next
    // differ by exactly 1.
    const auto month = [](const QDate& d) { return d.year() * 12 + d.month() - 1; };
    // Today counts as the first of the kDays days, so the window starts kDays - 1 days back.
    const QDate firstDay = today.addDays(1 - kDays);
    const QDate firstWeek = monday(today).addDays(-7 * (kWeeks - 1));
    const int firstMonth = month(today) - (kMonths - 1);
    // Newest first, so the first copy met of a day, week or month is its newest.
    QList<qsizetype> order(copies.size());
    std::iota(order.begin(), order.end(), 0);
    // A stable sort keeps copies of the same minute in the order they were given; from copiesIn
    // that puts the highest sequence first.
    std::stable_sort(order.begin(), order.end(), [&copies](qsizetype a, qsizetype b) {
        return copies[a].made > copies[b].made;
    });
    QSet<QDate> days;
    QSet<QDate> weeks;
    QSet<int> months;
    QList<bool> kept(copies.size(), false);
    for (const qsizetype i : order) {
        const QDate day = copies[i].made.date();
        if (day > today) {
            kept[i] = true;
            continue;
        }
        if (copies[i].occasion == Occasion::BeforeUpgrade) {
            kept[i] = day.daysTo(today) < kUpgradeDays;
            continue;
        }
        bool keep = false;
        if (day >= firstDay && !days.contains(day))
            keep = true;
        if (monday(day) >= firstWeek && !weeks.contains(monday(day)))
            keep = true;
        if (month(day) >= firstMonth && !months.contains(month(day)))
            keep = true;
        // Marked as seen even when the copy is not kept, so an older copy of the same day, week or
        // month is never taken for the newest.
        days.insert(day);
        weeks.insert(monday(day));
        months.insert(month(day));
        kept[i] = keep;
    }
    return kept;
}

void Backups::rotate(const QDate& today) const {
    rotate(folderPath(), today);
}

// Works on any folder, so writeInto can thin out a second folder by the same rules.
void Backups::rotate(const QString& folder, const QDate& today) {
    const QList<Named> copies = copiesIn(folder);
    QList<Copy> found;
    for (const Named& named : copies)
        found.append(named.copy);
    const QList<bool> kept = keptOn(found, today);
    // kept lines up with copies index by index, because found was built in the same order.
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
    // The restore comes first; the Backup folder is thinned out only after it.
    restoreInto(db, copyPath, passphrase);
    rotate(today);
}

void Backups::restoreInto(Database& db, const QString& copyPath, const QByteArray& passphrase) {
    if (!copycipher::isEncrypted(copyPath)) {
        db.restoreFrom(copyPath);
    } else {
        std::optional<QByteArray> practice;
        // The practice id read from the database's own key, when one exists, is passed to decrypt.
        if (const std::optional<copycipher::PracticeKey> own = copykeys::read(db))
            practice = own->practiceId;
        // The decrypted copy sits beside the database under the ".decifrata" name and is removed
        // after the restore, or after a failure.
        const Scratch plain(db.path() + QStringLiteral(".decifrata"));
        copycipher::decrypt(copyPath, plain.path(), passphrase, practice);
        db.restoreFrom(plain.path());
    }
}
