#pragma once

#include <QString>
#include <gtest/gtest.h>

// The engine the suite runs on: the file engine, or (CORVELLA_TEST_ENGINE=postgres) the test
// server scripts/test starts, with a schema of its own for every practice a test makes.
namespace testengine {

bool onServer();
// A new empty place for a practice database: a file in `folder`, or a new schema on the server.
QString newLocation(const QString& folder);

} // namespace testengine

// For tests of what only a database file has (its journal, copies, permissions, the header).
#define SKIP_ON_SERVER()                                                                           \
    do {                                                                                           \
        if (testengine::onServer())                                                                \
            GTEST_SKIP() << "riguarda solo i database su file";                                    \
    } while (false)
