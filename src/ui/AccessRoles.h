// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "practice/PracticeUsers.h"
#include "ui/ScreenId.h"

#include <QList>
#include <QString>

// Who may open which window: the one table of the roles, consulted by every road to a window (a
// command, a shortcut, a double-click, another window opening it) and shown in "Utenti e
// accessi". A practice without users lets everyone open everything.
namespace accessroles {

struct Row {
    ScreenId id;
    QString window; // the window's caption as the table shows it
    // The roles that may open it; empty: every user.
    QList<users::Role> roles;
};

const QList<Row>& table();

bool allows(users::Role role, ScreenId id);
// Whether the role may change the practice's texts (the consent forms): the owner only. Every
// role that may open a card chooses, prints and signs them.
bool mayEditPracticeTexts(users::Role role);
// "Accesso non consentito: <finestra> richiede il ruolo Titolare o Odontoiatra."
QString refusal(ScreenId id);
// The tooltip of a command leading to a window the role may not open.
QString disabledTip(ScreenId id);

} // namespace accessroles
