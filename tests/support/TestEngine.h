// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class Database;
#include <gtest/gtest.h>

// The engine the suite runs on: the file engine, or (CORVELLA_TEST_ENGINE=postgres) the test
// server scripts/test starts, with a schema of its own for every practice a test makes.
namespace testengine {

bool onServer();
// A new empty place for a practice database: a file in `folder`, or a new schema on the server.
QString newLocation(const QString& folder);

// Makes every update of the table fail with "scrittura rifiutata", as a refusing engine does,
// and lets updates through again.
void refuseUpdates(Database& db, const QString& table);
void allowUpdates(Database& db, const QString& table);
// SQL joining an expression's values of all rows with commas, in ID order.
QString joinedInIdOrder(const QString& expression);

} // namespace testengine

// For tests of what only a database file has (its journal, copies, permissions, the header).
#define SKIP_ON_SERVER()                                                                           \
    do {                                                                                           \
        if (testengine::onServer())                                                                \
            GTEST_SKIP() << "riguarda solo i database su file";                                    \
    } while (false)
