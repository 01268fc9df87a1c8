// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/WorkstationLock.h"

#include "app/App.h"
#include "common/Clock.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "ui/Dialogs.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

WorkstationLock::WorkstationLock(App& app)
    : Screen(app, kName, QStringLiteral("Postazione bloccata")) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    twips::fixWindowSize(this, 6000, 3360);
    twips::centreOnScreen(this);
    QWidget* client = centralWidget();
    m_text = new QLabel(client);
    m_text->setObjectName(QStringLiteral("lblBlocco"));
    m_text->setWordWrap(true);
    twips::place(m_text, 345, 120, 5300, 600);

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
    m_name = field(QStringLiteral("Utente"), QStringLiteral("txtUtente"), 840);
    m_name->setMaxLength(users::kMaxNameLength);
    m_password = field(QStringLiteral("Password"), QStringLiteral("txtPassword"), 1380);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(users::kMaxPasswordLength);
    connect(m_password, &QLineEdit::returnPressed, this, &WorkstationLock::unlock);
    connect(addButton(QStringLiteral("Sblocca"), 4000, 2040, 1500, 495), &QAbstractButton::clicked,
            this, &WorkstationLock::unlock);
}

void WorkstationLock::activated() {
    const QString user = app().user() ? app().user()->name : QString();
    m_text->setText(QStringLiteral("Postazione bloccata da %1. Per continuare, inserire la "
                                   "password; un altro utente può entrare con la propria.")
                        .arg(user));
    m_name->setText(user);
    m_password->clear();
    m_password->setFocus();
}

void WorkstationLock::unlock() {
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
        app().recordEvent(QStringLiteral("Accesso non riuscito"), std::nullopt,
                          QStringLiteral("Utente indicato: %1")
                              .arg(m_name->text().trimmed().left(users::kMaxNameLength)));
        dialogs.inform(this, QStringLiteral("Utente o password non corretti."),
                       Dialogs::Icon::Warning);
        return;
    }
    app().unlock(*user);
}

void WorkstationLock::closeBoxClicked() {
    // The lock stays until someone unlocks it.
}
