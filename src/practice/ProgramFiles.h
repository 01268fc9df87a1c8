// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/ProgramFolder.h"

#include <QList>
#include <QString>

class Database;

// The program folder's files that are moving into the store: the appointment book's day files
// (Agd), the per-patient lists (Prv) and the price list (Tariffario). Brought in once from a
// folder, and written back in their old formats for those who rely on the files.
namespace programfiles {

// A file the import or the export could not take, by its name under the folder, and why.
struct Problem {
    QString file;
    QString reason;
};

struct ImportReport {
    int days = 0;       // day files taken in
    int lists = 0;      // per-patient list files taken in
    int priceLines = 0; // lines of the price list taken in
    QList<Problem> problems;

    bool broughtIn() const { return days > 0 || lists > 0 || priceLines > 0; }
    // "Importati: N giorni dell'agenda, M elenchi dei pazienti, K righe del tariffario", then a
    // line per file not taken in.
    QString summary() const;
};

// Takes the folder's files into the store in one transaction, reading them as the screens did
// (cp1252, quoted items, the day-file names, the lists named by the card's ID and surname). A day,
// list or price list is taken only where the store holds none; where it holds a different one,
// the store's stays and the file is named. Every file looked at is recorded by name and content
// (FileImportati), so a file is never taken in twice, from any workstation; a file that could not
// be opened is named again next time. A file whose name, size and modification time are recorded
// is not read again: once the folder is in, the call lists it and reads nothing. Files are only
// read. Throws StoreError (nothing stored).
ImportReport importFrom(Database& db, const ProgramFolder& folder);

// Whether the folder holds files of these kinds (Agd, Prv, Tariffario).
bool hasFiles(const ProgramFolder& folder);

struct ExportReport {
    int days = 0;
    int lists = 0;
    int priceLines = 0;
    QList<Problem> problems;
};

// Writes Agd/, Prv/ and Tariffario under `folder` in the old formats: a day, list or price list
// imported and not written since as the bytes of its file, the others as the screens wrote them
// (a day's whole page, a line it does not hold empty). A list is named by its card's ID and
// present surname; a list whose card is gone and a file that cannot be written are named in the
// report. Throws StoreError.
ExportReport exportTo(Database& db, const ProgramFolder& folder);

// The date of a day file's name ("venerdì 3 marzo  2006"); an invalid date for any other name.
QDate dayFileDate(const QString& name);

} // namespace programfiles
