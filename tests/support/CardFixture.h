// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/Database.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>
#include <memory>

class MainMenu;
class PatientCard;

// The program on the main menu over a new practice with two cards of our own besides the example
// cards: 3 ROSSI Mario (born 14/05/1970) and 4 BIANCHI Anna (born 31/01/2000). Today is
// 05/03/2026.
class CardFixture : public ::testing::Test {
protected:
    void SetUp() override;

    PatientCard& card();
    // Shows the card on the row with this ID, as the search and the list do.
    PatientCard& openCard(qint64 id);
    QVariant stored(const QString& column, qint64 id);

    TestApp t;
    std::shared_ptr<Database> db;
    MainMenu* menu = nullptr;
};
