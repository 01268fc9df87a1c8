// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// The program run as a terminal command (CORVELLA_BINARY, defined for the test executables that
// start it): its exit status (-1 when it did not end normally) and what it printed.
struct ProgramRun {
    int status = -1;
    QString out;
    QString err;
};

inline ProgramRun runProgram(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(CORVELLA_BINARY), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    ProgramRun result;
    result.out = QString::fromUtf8(p.readAllStandardOutput());
    result.err = QString::fromUtf8(p.readAllStandardError());
    if (p.exitStatus() == QProcess::NormalExit)
        result.status = p.exitCode();
    return result;
}
