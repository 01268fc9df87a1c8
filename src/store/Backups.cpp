// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/Backups.h"

#include "common/OwnerOnly.h"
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

struct Named {
    Backups::Copy copy;
    int sequence; // 1 for the first copy of its minute, then the "-2", "-3", ... added
};

QList<Named> copiesIn(const QString& folder) {
    static const QRegularExpression pattern(
        QStringLiteral("^%1-(\\d{4}-\\d{2}-\\d{2}-\\d{4})(?:-(\\d{1,6}))?\\.mdb$").arg(kStem));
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
        found.append({{file.absoluteFilePath(), made, file.size()}, sequence});
    }
    std::sort(found.begin(), found.end(), [](const Named& a, const Named& b) {
        return a.copy.made != b.copy.made ? a.copy.made > b.copy.made : a.sequence > b.sequence;
    });
    return found;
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

QString Backups::make(Database& db, const QDateTime& now) const {
    if (!m_folder.ensureSubfolder(QStringLiteral("Backup")))
        throw StoreError(StoreErrorCode::CannotCreate,
                         QStringLiteral("impossibile creare la cartella %1")
                             .arg(QDir::toNativeSeparators(folderPath())));
    // Named as the clean-up names its copies, here in the Backup folder.
    const QString path = copyPath(QDir(folderPath()).filePath(kStem + ".mdb"), now);
    try {
        db.backupTo(path);
    } catch (const StoreError& error) {
        throw StoreError(
            StoreErrorCode::CannotCreate,
            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), error.detail()));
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

void Backups::restore(Database& db, const QString& copyPath, const QDate& today) const {
    db.restoreFrom(copyPath);
    rotate(today);
}
