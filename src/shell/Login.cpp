// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/Login.h"

#include "app/App.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QLineEdit>

// m_credentials builds its fields inside this window's client area; both fields are wired up
// below.
Login::Login(App& app)
    : Screen(app, kName, QStringLiteral("Accesso"))
    , m_credentials(centralWidget(), 240) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    twips::fixWindowSize(this, 6000, 2940);
    twips::centreOnScreen(this);
    // Enter in the name field moves the focus to the password field. Enter in the password field
    // confirms, just as OK does.
    connect(m_credentials.name(), &QLineEdit::returnPressed, m_credentials.password(),
            qOverload<>(&QWidget::setFocus));
    connect(m_credentials.password(), &QLineEdit::returnPressed, this, &Login::confirm);
    connect(addButton(QStringLiteral("OK"), 2280, 1500, 1500, 495), &QAbstractButton::clicked, this,
            &Login::confirm);
    connect(addButton(QStringLiteral("Esci"), 4000, 1500, 1500, 495), &QAbstractButton::clicked,
            this, [this] { this->app().closeAll(); });
}

// On each activation the password is wiped. The focus goes to the name field when it is empty,
// otherwise to the password.
void Login::activated() {
    m_credentials.password()->clear();
    QLineEdit* name = m_credentials.name();
    (name->text().isEmpty() ? name : m_credentials.password())->setFocus();
}

// An empty result from check leaves the window as it is; only a user who passed is logged in
// before the move to the splash.
void Login::confirm() {
    const std::optional<users::User> user = m_credentials.check(*this);
    if (!user)
        return;
    app().logIn(*user);
    leaveFor(ScreenId::Splash);
}

void Login::closeBoxClicked() {
    app().closeAll();
}
