// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/Login.h"

#include "app/App.h"
#include "common/Clock.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "ui/Dialogs.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

Login::Login(App& app)
    : Screen(app, kName, QStringLiteral("Accesso")) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    twips::fixWindowSize(this, 6000, 2940);
    twips::centreOnScreen(this);
    QWidget* client = centralWidget();

    const auto field = [client](const QString& caption, const QString& name, int top) {
        auto* label = new QLabel(caption, client);
        twips::place(label, 345, top + 60, 1400, 300);
        auto* edit = new QLineEdit(client);
        edit->setObjectName(name);
        edit->setAccessibleName(caption);
        label->setBuddy(edit);
        twips::place(edit, 1800, top, 3700, 375);
        return edit;
    };
    m_name = field(QStringLiteral("Utente"), QStringLiteral("txtUtente"), 240);
    m_name->setMaxLength(users::kMaxNameLength);
    m_password = field(QStringLiteral("Password"), QStringLiteral("txtPassword"), 780);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(users::kMaxPasswordLength);
    connect(m_name, &QLineEdit::returnPressed, m_password, qOverload<>(&QWidget::setFocus));
    connect(m_password, &QLineEdit::returnPressed, this, &Login::confirm);

    connect(addButton(QStringLiteral("OK"), 2280, 1500, 1500, 495), &QAbstractButton::clicked, this,
            &Login::confirm);
    connect(addButton(QStringLiteral("Esci"), 4000, 1500, 1500, 495), &QAbstractButton::clicked,
            this, [this] { this->app().closeAll(); });
}

void Login::activated() {
    m_password->clear();
    (m_name->text().isEmpty() ? m_name : m_password)->setFocus();
}

void Login::confirm() {
    Dialogs& dialogs = app().dialogs();
    users::LoginThrottle& throttle = app().loginThrottle();
    const QDateTime now = app().clock().now();
    if (const int wait = throttle.secondsLeft(now); wait > 0) {
        dialogs.inform(
            this,
            QStringLiteral("Troppi tentativi non riusciti: riprovare tra %1 secondi.").arg(wait),
            Dialogs::Icon::Warning);
        return;
    }
    std::optional<users::User> user;
    try {
        user = users::authenticate(*Database::open(app().databasePath()), m_name->text(),
                                   m_password->text());
    } catch (const StoreError& error) {
        reportStoreError(error);
        return;
    }
    m_password->clear();
    if (!user) {
        throttle.failed(now);
        // The name typed is kept, the password never.
        app().recordEvent(QStringLiteral("Accesso non riuscito"), std::nullopt,
                          QStringLiteral("Utente indicato: %1")
                              .arg(m_name->text().trimmed().left(users::kMaxNameLength)));
        dialogs.inform(this, QStringLiteral("Utente o password non corretti."),
                       Dialogs::Icon::Warning);
        m_password->setFocus();
        return;
    }
    app().logIn(*user);
    leaveFor(ScreenId::Splash);
}

void Login::closeBoxClicked() {
    app().closeAll();
}
