// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <optional>

class Database;

// The per-patient lists in the store (ElenchiPazienti): a card's works-to-do list, which makes
// up its estimate, and its memo, kept by the card's ID (a corrected surname keeps them). A list
// is one value: read whole, written whole, and refused whole when another workstation changed it
// since it was read.
namespace patientlists {

enum class Kind { WorksToDo, Memo };

// "Lavori", "Memo": the list's kind as stored.
QString kindName(Kind kind);
// The suffix of the list's file in Prv: "" and "Memo".
QString fileSuffix(Kind kind);

struct StoredList {
    bool exists = false;
    QStringList items;
    // The bytes of the file the list was imported from, while it was not written since.
    std::optional<QByteArray> original;
};

// One indexed read; a list never written reads empty. Throws StoreError.
StoredList read(Database& db, qint64 patientId, Kind kind);

// Replaces the list, in one transaction. With `asRead` (the items `read` gave), the list is
// written only while it still holds them: otherwise nothing is written and ChangedElsewhere is
// thrown, naming the list's items as typed, one a line. An item cannot carry a line break (a
// CR or LF becomes a blank, as in the file) nor a double quote (an apostrophe). Drops the
// imported file's bytes. Throws StoreError.
void write(Database& db, qint64 patientId, Kind kind, const QStringList& items,
           const std::optional<QStringList>& asRead = std::nullopt);

// A list as it came from a file, stored when the card has none of that kind (the import); false,
// storing nothing, when it has one.
bool insertImported(Database& db, qint64 patientId, Kind kind, const QStringList& items,
                    const QByteArray& original);

// Deleting a card deletes its lists (erasures and the card's own deletion, in their transaction).
void removeOf(Database& db, qint64 patientId);

struct ListKey {
    qint64 patientId = 0;
    Kind kind = Kind::WorksToDo;
};
// Every stored list, by card and kind.
QList<ListKey> storedLists(Database& db);

// The items as stored in one text, and back: a line each; no items is NULL.
QVariant joined(const QStringList& items);
QStringList split(const QVariant& stored);

} // namespace patientlists
