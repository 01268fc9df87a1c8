// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "shell/MainMenu.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

// Two workstations on one practice, each with its own program (on the server, each with its
// own connection), both on the main menu.
class TwoWorkstations : public ::testing::Test {
protected:
    // What a workstation is told when another changed what it was writing.
    static inline const QString kChangedElsewhere =
        QStringLiteral("Questi dati sono stati modificati da un'altra postazione. Vengono "
                       "mostrati i dati aggiornati.");

    void SetUp() override {
        menuA = &a.startToMenu();
        b.shareDatabaseOf(a);
        menuB = &b.startToMenu();
        a.dialogs().clear();
        b.dialogs().clear();
    }

    TestApp a;
    TestApp b;
    MainMenu* menuA = nullptr;
    MainMenu* menuB = nullptr;
};
