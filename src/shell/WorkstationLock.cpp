// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/WorkstationLock.h"

#include "app/App.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

WorkstationLock::WorkstationLock(App& app)
    : Screen(app, kName, QStringLiteral("Postazione bloccata"))
    , m_text(new QLabel(centralWidget()))
    , m_credentials(centralWidget(), 840) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    twips::fixWindowSize(this, 6000, 3360);
    twips::centreOnScreen(this);
    m_text->setObjectName(QStringLiteral("lblBlocco"));
    m_text->setWordWrap(true);
    twips::place(m_text, 345, 60, 5300, 720);
    // Enter in the password box and the "Sblocca" button both lead to the same unlock.
    connect(m_credentials.password(), &QLineEdit::returnPressed, this, &WorkstationLock::unlock);
    connect(addButton(QStringLiteral("Sblocca"), 4000, 2040, 1500, 495), &QAbstractButton::clicked,
            this, &WorkstationLock::unlock);
}

void WorkstationLock::activated() {
    // With nobody logged in, the name is empty both in the message and in the name box.
    const QString user = app().user() ? app().user()->name : QString();
    m_text->setText(QStringLiteral("Postazione bloccata da %1. Per continuare, inserire la "
                                   "password; un altro utente può entrare con la propria.")
                        .arg(user));
    m_credentials.name()->setText(user);
    // Each activation clears the previous password and puts focus on its box, so the user who was
    // working only has to type their password.
    m_credentials.password()->clear();
    m_credentials.password()->setFocus();
}

void WorkstationLock::unlock() {
    // Only a user returned by the credentials check unlocks the workstation; otherwise unlock does
    // nothing more here.
    if (const std::optional<users::User> user = m_credentials.check(*this))
        app().unlock(*user);
}
