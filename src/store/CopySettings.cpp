// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/CopySettings.h"

#include "store/Connection.h"
#include "store/Database.h"
#include "store/Schema.h"

namespace copysettings {

namespace {

// The moment of the last good copy, kept to the second and without a time zone.
const QString kMoment = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// The five copy settings columns arrive in one upgrade step, so one of them, in lower case, stands
// for all.
bool hasSettings(Database& db) {
    return db.connection()
        .columnsOf(QStringLiteral("Setup"))
        .contains(QStringLiteral("copiesecondoluogo"));
}

void write(Database& db, const QString& column, const QString& value) {
    // The copy made before an upgrade is of a practice without these settings yet.
    if (!hasSettings(db))
        return;
    Transaction tx(db);
    const qint64 row = settingsRow(db);
    // Only the column name is put into the SQL text, quoted; the value and row are bound as
    // parameters.
    db.exec(QStringLiteral("UPDATE Setup SET %1 = ? WHERE ID = ?").arg(schema::quoted(column)),
            {value, row});
    tx.commit();
}

} // namespace

qint64 settingsRow(Database& db) {
    // MIN(ID) is null only when Setup has no row at all; then a bare row is inserted and its
    // reserved ID returned.
    const QVariant id = db.scalar(QStringLiteral("SELECT MIN(ID) FROM Setup"));
    if (!id.isNull())
        return id.toLongLong();
    const qint64 made = db.reserveId(*schema::table(QStringLiteral("Setup")));
    db.exec(QStringLiteral("INSERT INTO Setup (ID) VALUES (?)"), {made});
    return made;
}

State read(Database& db) {
    if (!hasSettings(db))
        return {};
    Statement st(db, QStringLiteral("SELECT CopieSecondoLuogo, CopieAvvisoSecondo, "
                                    "CopieUltimaBuona, CopieDal, CopiePostazione FROM Setup "
                                    "ORDER BY ID LIMIT 1"));
    if (!st.step())
        return {};
    // The fields follow State's order; text that does not parse as a date gives an invalid QDate
    // or QDateTime, read as "never".
    return {st.text(0).trimmed(), QDate::fromString(st.text(1), Qt::ISODate),
            QDateTime::fromString(st.text(2), kMoment), QDate::fromString(st.text(3), Qt::ISODate),
            st.text(4).trimmed()};
}

void setSecondFolderTold(Database& db, const QDate& day) {
    write(db, QStringLiteral("CopieAvvisoSecondo"), day.toString(Qt::ISODate));
}

void setLastGood(Database& db, const QDateTime& moment) {
    write(db, QStringLiteral("CopieUltimaBuona"), moment.toString(kMoment));
}

void setWatchedSince(Database& db, const QDate& day) {
    write(db, QStringLiteral("CopieDal"), day.toString(Qt::ISODate));
}

bool serverCopyDue(const State& state, const QString& hostName, const QDate& today) {
    // An empty workstation name is never due; with no good copy at all, lastGood's invalid date
    // never equals today, so the copy is due.
    return !state.copyingWorkstation.isEmpty() &&
           state.copyingWorkstation.compare(hostName, Qt::CaseInsensitive) == 0 &&
           state.lastGood.date() != today;
}

bool overdue(const State& state, const QDate& today) {
    // With lastGood seven days before today, daysTo gives 7, which reaches kOverdueDays, so the
    // copy is overdue; six days is not. With neither date valid it is never overdue.
    const QDate since = state.lastGood.isValid() ? state.lastGood.date() : state.watchedSince;
    return since.isValid() && since.daysTo(today) >= kOverdueDays;
}

} // namespace copysettings
