// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/PatientRecord.h"

#include "common/TextLines.h"
#include "practice/PatientColumns.h"
#include "store/Recordset.h"
#include "store/Schema.h"
#include "store/StoreError.h"

namespace {

// Columns of the `Pazienti` card that the operations below read and write.
const QString kNotes = QStringLiteral("remember");
const QString kAttention = QStringLiteral("semaforoSI");
const QString kChartNotes = QStringLiteral("Odontotecnici");
const QString kEndOfCycle = QStringLiteral("trattamparodontale");
const QString kEstimateLog = QStringLiteral("abitviz");

} // namespace

// `practice` gives the store's path. It is called on every `open` and on every read or write of a
// card not in hand, so a change of path is picked up. The Recordset is a child of this object.
PatientRecord::PatientRecord(std::function<QString()> practice, QObject* parent)
    : QObject(parent)
    , m_practice(std::move(practice))
    , m_rows(new Recordset(this)) {
    m_rows->setRecordSource(QStringLiteral("Pazienti"));
}

PatientRecord::~PatientRecord() = default;

// Does nothing when already open on the current path. Otherwise it closes, points the cursor at
// the new path and reads its rows.
void PatientRecord::open() {
    const QString path = m_practice();
    if (m_rows->isOpen() && m_rows->databaseName() == path)
        return;
    m_rows->close();
    m_rows->setDatabaseName(path);
    m_rows->refresh();
}

void PatientRecord::close() {
    m_rows->close();
}

// 0 when the cursor is closed, has no row, or is adding a row not yet stored.
qint64 PatientRecord::idInHand() const {
    return m_rows->isOpen() && m_rows->hasCurrent() && !m_rows->isAdding() ? m_rows->id() : 0;
}

// Opens first, so a move works even before the record was shown; the result is the seek's.
bool PatientRecord::moveTo(qint64 id) {
    open();
    return m_rows->seek(Recordset::Index::PrimaryKey, id);
}

// With nothing in hand, every field is empty and the ID is 0.
PatientInHand PatientRecord::patientInHand() const {
    if (!idInHand())
        return {};
    return {m_rows->id(),
            m_rows->text(QStringLiteral("cognome")),
            m_rows->text(QStringLiteral("Nome")),
            m_rows->text(QStringLiteral("Data di nascita")),
            m_rows->text(QStringLiteral("Data tracciato")),
            m_rows->text(QStringLiteral("Data richiamo")),
            m_rows->text(QStringLiteral("motiv"))};
}

// `wasOpen` must be taken before `open()`. A refresh is needed only when the cursor was already
// open on this path, because a fresh `open()` has read its rows. A StoreError is swallowed.
void PatientRecord::reopen() {
    try {
        const bool wasOpen = m_rows->isOpen() && m_rows->databaseName() == m_practice();
        open();
        // A record just opened has read its rows already.
        if (wasOpen)
            m_rows->refresh();
    } catch (const StoreError&) {
        // The cursor stays on its row with its edits.
    }
}

// Does nothing unless a stored row is in hand.
void PatientRecord::reread() {
    if (const qint64 id = idInHand())
        m_rows->moveToId(id);
}

// For the card in hand, pending edits are collected first, so the value includes what is typed but
// not yet saved. `addLine` and `tickEndOfCycle` read an empty optional as no card with that ID.
std::optional<QString> PatientRecord::current(qint64 id, const QString& column) {
    if (inHand(id)) {
        m_rows->collectEdits();
        return m_rows->text(column);
    }
    return patientcolumns::read(m_practice(), id, column);
}

// Only the in-hand path emits `columnsChanged`; a write straight to the store moves no cursor and
// tells no view.
void PatientRecord::store(qint64 id, const QString& column, const QString& value) {
    if (inHand(id)) {
        m_rows->writeNow(column, value);
        emit columnsChanged({column});
    } else {
        patientcolumns::write(m_practice(), id, column, value);
    }
}

void PatientRecord::writeColumn(qint64 id, const QString& column, const QString& value) {
    store(id, column, value);
}

// Reads the whole text, adds the line at the front or the end, and writes the whole text back.
bool PatientRecord::addLine(qint64 id, const QString& column, const QString& line, bool inFront) {
    const std::optional<QString> stored = current(id, column);
    if (!stored)
        return false;
    store(id, column,
          inFront ? textlines::putInFront(*stored, line) : textlines::append(*stored, line));
    return true;
}

bool PatientRecord::addNote(qint64 id, const QString& line) {
    return addLine(id, kNotes, line, false);
}

QString PatientRecord::notesOf(qint64 id) {
    return textlines::plainText(current(id, kNotes).value_or(QString()));
}

bool PatientRecord::attentionNeeded(qint64 id) {
    if (inHand(id)) {
        m_rows->collectEdits();
        return m_rows->flag(kAttention);
    }
    return patientcolumns::flag(m_practice(), id, kAttention);
}

// The entry is refused when `fdi` does not parse as an integer or names no column of `Pazienti`:
// "11" is accepted only if a column named "11" exists.
bool PatientRecord::putToothEntry(qint64 id, const QString& fdi, const QString& entry) {
    // Each tooth's slot is the card's column named by its number.
    bool number = false;
    fdi.toInt(&number);
    const TableDef* cards = schema::table(QStringLiteral("Pazienti"));
    if (!number || cards->columnIndex(fdi) < 0)
        return false;
    return addLine(id, fdi, entry, true);
}

bool PatientRecord::addChartNote(qint64 id, const QString& line) {
    return addLine(id, kChartNotes, line, false);
}

// The current value is read only to check that the card exists; it is then overwritten with "Sì".
bool PatientRecord::tickEndOfCycle(qint64 id) {
    if (!current(id, kEndOfCycle))
        return false;
    store(id, kEndOfCycle, QStringLiteral("Sì"));
    return true;
}

bool PatientRecord::logToEstimate(qint64 id, const QString& entry) {
    return addLine(id, kEstimateLog, entry, false);
}
