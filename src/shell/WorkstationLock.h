// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "shell/Credentials.h"
#include "ui/Screen.h"

class QLabel;

// "Postazione bloccata": covers the workstation after the idle minutes the owner set. The user
// who was working unlocks it with their password and finds every window as it was, typed text
// included; another user logs in once the windows' pending edits are stored (while they cannot
// be, the lock says so and stays for the user who typed them).
class WorkstationLock : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormBlocco");
    explicit WorkstationLock(App& app);

    void activated() override;
    // "Sblocca".
    void unlock();

protected:
    // The lock stays until someone unlocks it.
    void closeBoxClicked() override {}

private:
    QLabel* m_text;
    Credentials m_credentials;
};
