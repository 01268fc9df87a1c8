// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "practice/PracticeUsers.h"

#include <optional>

class QLineEdit;
class QWidget;
class Screen;

// The "Utente" and "Password" boxes of the login and of the workstation's lock, and their check:
// the growing wait after failures at this workstation, one message for a wrong name or password,
// the failure logged with the name typed (never the password).
class Credentials {
public:
    // The boxes on `client`, their top at `top` twips.
    Credentials(QWidget* client, int top);

    QLineEdit* name() const { return m_name; }
    QLineEdit* password() const { return m_password; }

    // The user the boxes name, or nothing (the user told why); the password box is emptied.
    std::optional<users::User> check(Screen& screen);

private:
    QLineEdit* m_name;
    QLineEdit* m_password;
};
