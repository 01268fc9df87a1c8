// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/TestApp.h"

#include <QSet>
#include <QString>
#include <functional>

class Screen;

// Every window of the program, reached as a user reaches it: from the start through the location
// window and the splash to the main menu, a patient found by the search, the card and every
// window a card or the diary opens, the accounting sub-menu with its pickers and results, the
// agenda, the settings, the registers and the rest of the menu. Each window is looked at once it
// is shown, and once more on each page of its tab sets.
class WindowTour {
public:
    // `state` names what is shown: the window's name, and the page after a slash.
    using Look = std::function<void(Screen& window, const QString& state)>;

    // Runs on a new practice in `t`, which must not have started yet: the cards 3 ROSSI Mario and
    // 4 BIANCHI Anna, ledger rows of patient 3 holding the largest amounts the store takes, and a
    // cash row, all dated today.
    static void run(TestApp& t, const Look& look);

    // The names of the windows the program defines: every class deriving from the screen class
    // in the sources, by the window name it declares.
    static QSet<QString> windowsInSources();
};
