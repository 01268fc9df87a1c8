// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/StoreError.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QStringList>
#include <memory>
#include <optional>

class Database;
class Statement;

// The pages of the appointment book in the store (AgendaGiorni): one row per date, a column per
// line of the page, so two workstations editing different lines of one day both keep their edits.
namespace agendadays {

// Column of the page's line `index` (0-based, the line of the day file): "Riga1".."Riga124".
QString lineColumn(int index);

struct StoredDay {
    bool exists = false;
    // schema::kDayLines lines; nothing where the day holds no line, which shows the weekday's
    // template there (an imported file with fewer lines, a day never written).
    QList<std::optional<QString>> lines;
    // The bytes of the file the day was imported from, while the day was not written since.
    std::optional<QByteArray> original;
    // The imported file held more lines than a page, or bytes that are not text: the page shows
    // what could be read, and the file's bytes stay until the day is written.
    bool damaged() const;
    // The lines up to the last one held, one not held empty: what the day's file holds.
    QStringList heldLines() const;
    // The page shown: the stored lines over the template page (the weekday's times in their
    // lines, empty elsewhere).
    QStringList page(const QStringList& templatePage) const;
};

// One indexed read. Throws StoreError.
StoredDay read(Database& db, const QDate& date);

struct WriteResult {
    // Lines typed whose stored line another workstation changed since it was shown: not stored.
    // The column is lineColumn(index), the value as typed.
    QList<RefusedEdit> refused;
    // The day as stored now.
    StoredDay stored;
};

// Stores the lines where `typed` differs from `shown` (the page as shown: `page` of what `read`
// gave), each only where the stored line still shows what was shown; the other lines (other
// workstations' edits) stay, and lines the day did not hold yet get what was shown, so a written
// day holds its whole page as a day file does. One transaction; any line stored drops the
// imported file's bytes. Throws StoreError.
WriteResult write(Database& db, const QDate& date, const QStringList& shown,
                  const QStringList& typed);

// Stores days as they came from their files, where the store holds none (the import), through
// one prepared statement. Throws StoreError.
class ImportedDays {
public:
    explicit ImportedDays(Database& db);
    ~ImportedDays();
    // False, storing nothing, where the store already holds the day.
    bool insert(const QDate& date, const QStringList& lines, const QByteArray& original);

private:
    Database& m_db;
    std::unique_ptr<Statement> m_insert;
};

// The dates of every stored day, in order.
QList<QDate> storedDates(Database& db);

} // namespace agendadays
