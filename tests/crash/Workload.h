// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QtGlobal>

// The writer run in the child process: card and ledger transactions on the database one after
// another (new cards with their ledger rows, edits of a card and its rows, rows added and
// deleted, cards deleted, the clean-up's bulk erasures), each recorded in the journal, until the
// process is killed. Returns only on a failure, with a non-zero exit code.
int runWorkload(const QString& databasePath, const QString& journalPath, quint64 seed,
                qint64 firstTx);
