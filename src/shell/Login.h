// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "shell/Credentials.h"
#include "ui/Screen.h"

// "Accesso": the user's name and password, asked after the database location whenever the
// practice has users, before any other window. A wrong answer never says which of the two was
// wrong, and each further failure at this workstation makes the next attempt wait longer.
class Login : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormAccesso");
    explicit Login(App& app);

    void activated() override;
    // "OK": logs in and goes on to the splash, or tells the user why not.
    void confirm();

protected:
    void closeBoxClicked() override;

private:
    Credentials m_credentials;
};
