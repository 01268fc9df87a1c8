// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/GuardedApplication.h"
#include "store/CopyCipher.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The test server's password reaches every connection through the standard variable.
    if (const QByteArray password = qgetenv("CORVELLA_TEST_PG_PASSWORD"); !password.isEmpty())
        qputenv("PGPASSWORD", password);
    // Copy keys are locked at the least cost: the program's own takes a second and 256 MiB.
    copycipher::setDefaultCost(copycipher::Cost::Least);
    GuardedApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
