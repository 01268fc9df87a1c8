// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/AppointmentDays.h"

#include "common/ItalianFormats.h"
#include "common/QuotedLineFile.h"
#include "store/Database.h"
#include "store/Schema.h"

namespace agendadays {

namespace {

// The quoted line columns in index order, so in a select that starts with them result column i is
// line i and the column after them is the next one selected.
QString lineColumns() {
    QStringList names;
    for (int i = 0; i < schema::kDayLines; ++i)
        names << schema::quoted(lineColumn(i));
    return names.join(u',');
}

} // namespace

// Index 0 gives "Riga1": columns are numbered from one, indices from zero.
QString lineColumn(int index) {
    return QStringLiteral("Riga%1").arg(index + 1);
}

// Only a day that still holds imported bytes can be damaged: parsing them gives more lines than a
// page holds, or they are not text.
bool StoredDay::damaged() const {
    return original && (quotedfile::parse(*original).size() > schema::kDayLines ||
                        !quotedfile::looksLikeText(*original));
}

// Drops trailing lines the day does not hold, then writes the inner missing ones as empty strings:
// lines a, none, b, none, none give "a", "", "b".
QStringList StoredDay::heldLines() const {
    qsizetype held = lines.size();
    while (held > 0 && !lines[held - 1])
        --held;
    QStringList file;
    for (qsizetype i = 0; i < held; ++i)
        file << lines[i].value_or(QString());
    return file;
}

// A held line wins even when it is empty, so a line cleared on purpose does not show the template
// again; QStringList::value gives an empty string past the template's end.
QStringList StoredDay::page(const QStringList& templatePage) const {
    QStringList shown;
    shown.reserve(schema::kDayLines);
    for (int i = 0; i < schema::kDayLines; ++i)
        shown << (lines.value(i) ? *lines.value(i) : templatePage.value(i));
    return shown;
}

// The lines are sized to a full page before the read, so a day with no row still comes back with
// kDayLines missing lines and exists false.
StoredDay read(Database& db, const QDate& date) {
    Statement st(db, QStringLiteral("SELECT %1, Originale FROM AgendaGiorni WHERE Giorno = ?")
                         .arg(lineColumns()));
    st.bind({fmt::dayNumberText(date)});
    StoredDay day;
    day.lines.resize(schema::kDayLines);
    if (!st.step())
        return day;
    day.exists = true;
    for (int i = 0; i < schema::kDayLines; ++i)
        if (!st.isNull(i))
            day.lines[i] = st.text(i);
    // The original bytes are the column after the last line column.
    if (!st.isNull(schema::kDayLines))
        day.original = st.value(schema::kDayLines).toByteArray();
    return day;
}

// QStringList::value makes a short list compare as empty lines, so `shown` and `typed` need not be
// a whole page long.
WriteResult write(Database& db, const QDate& date, const QStringList& shown,
                  const QStringList& typed) {
    const QString key = fmt::dayNumberText(date);
    QList<int> edited;
    for (int i = 0; i < schema::kDayLines; ++i)
        if (typed.value(i) != shown.value(i))
            edited << i;
    WriteResult result;
    // With nothing edited no transaction is opened and nothing is written; the result is just the
    // day as it is stored now.
    if (edited.isEmpty()) {
        result.stored = read(db, date);
        return result;
    }
    // Creating the row first, and doing nothing if another workstation already did, lets the
    // single UPDATE below apply whether or not the day existed.
    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO AgendaGiorni (Giorno) VALUES (?) "
                           "ON CONFLICT (Giorno) DO NOTHING"),
            {key});
    // A line is written where it still shows what was shown: it holds that text, or nothing
    // (the template, the same on every workstation). Lines not edited only fill what is missing.
    QStringList sets;
    QVariantList params;
    for (int i = 0; i < schema::kDayLines; ++i) {
        const QString column = schema::quoted(lineColumn(i));
        if (edited.contains(i)) {
            // An edited line takes the typed text only if the stored line is NULL or still equals
            // what was shown; if another workstation stored different text meanwhile, that text
            // stays. Its two parameters follow the placeholder order: shown, then typed.
            sets << QStringLiteral("%1 = CASE WHEN %1 IS NULL OR %1 = ? THEN ? ELSE %1 END")
                        .arg(column);
            params << shown.value(i) << typed.value(i);
        } else {
            // A line not edited keeps any stored text and takes what was shown only where it was
            // NULL, which fills the whole page once the day is written.
            sets << QStringLiteral("%1 = COALESCE(%1, ?)").arg(column);
            params << shown.value(i);
        }
    }
    // The day key is the last parameter, matching the WHERE placeholder after all the SET ones.
    params << key;
    db.exec(QStringLiteral("UPDATE AgendaGiorni SET %1, Originale = NULL WHERE Giorno = ?")
                .arg(sets.join(u',')),
            params);
    // Read back inside the transaction so the result is this write's outcome, before another
    // workstation can change it.
    result.stored = read(db, date);
    tx.commit();
    // An edited line whose stored text is not what was typed lost to another workstation: shown
    // "x", stored meanwhile "y", typed "z" leaves "y", so "z" is reported against that line's
    // column.
    for (int i : edited)
        if (result.stored.lines[i] != typed.value(i))
            result.refused.append({lineColumn(i), typed.value(i)});
    return result;
}

ImportedDays::ImportedDays(Database& db)
    : m_db(db) {
    // One placeholder for the day, one per line and one for the original bytes.
    const QStringList marks(schema::kDayLines + 2, QStringLiteral("?"));
    // Prepared once and rebound for each day, so a large import does not prepare the statement
    // again.
    m_insert = std::make_unique<Statement>(
        db, QStringLiteral("INSERT INTO AgendaGiorni (Giorno, %1, Originale) VALUES (%2) "
                           "ON CONFLICT (Giorno) DO NOTHING")
                .arg(lineColumns(), marks.join(u',')));
}

ImportedDays::~ImportedDays() = default;

// Lines past a page are ignored and missing ones are bound as NULL, so the template shows there;
// changes() is zero when the conflict clause left an existing day alone.
bool ImportedDays::insert(const QDate& date, const QStringList& lines, const QByteArray& original) {
    QVariantList params{fmt::dayNumberText(date)};
    for (int i = 0; i < schema::kDayLines; ++i)
        params << (i < lines.size() ? QVariant(lines[i]) : QVariant());
    params << original;
    m_insert->bind(params).run();
    return m_db.changes() > 0;
}

// Sorted through schema::dayNumberExpr rather than by the raw column text, then each stored day
// number is turned back into a date.
QList<QDate> storedDates(Database& db) {
    Statement st(db, QStringLiteral("SELECT Giorno FROM AgendaGiorni ORDER BY %1")
                         .arg(schema::dayNumberExpr(QStringLiteral("Giorno"))));
    st.bind({});
    QList<QDate> dates;
    while (st.step())
        dates << fmt::dateOfDayNumber(st.text(0).toLongLong());
    return dates;
}

} // namespace agendadays
