// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/Credentials.h"

#include "app/App.h"
#include "common/Clock.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "ui/Dialogs.h"
#include "ui/Twips.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// The caption sits 60 twips lower than the box so their text lines up; every box starts at 1800
// twips, 3700 wide.
QLineEdit* field(QWidget* client, const QString& caption, const QString& name, int top) {
    auto* label = new QLabel(caption, client);
    twips::place(label, 345, top + 60, 1400, 300);
    auto* edit = new QLineEdit(client);
    edit->setObjectName(name);
    edit->setAccessibleName(caption);
    label->setBuddy(edit);
    twips::place(edit, 1800, top, 3700, 375);
    return edit;
}

} // namespace

// The password box is placed 540 twips below the name box.
Credentials::Credentials(QWidget* client, int top)
    : m_name(field(client, QStringLiteral("Utente"), QStringLiteral("txtUtente"), top))
    , m_password(
          field(client, QStringLiteral("Password"), QStringLiteral("txtPassword"), top + 540)) {
    m_name->setMaxLength(users::kMaxNameLength);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(users::kMaxPasswordLength);
}

std::optional<users::User> Credentials::check(Screen& screen) {
    App& app = screen.app();
    Dialogs& dialogs = app.dialogs();
    users::LoginThrottle& throttle = app.loginThrottle();
    const QDateTime now = app.clock().now();
    // The wait is checked before the database is touched, so an attempt made during the wait is
    // neither tried nor counted as a failure.
    if (const int wait = throttle.secondsLeft(now); wait > 0) {
        dialogs.inform(&screen,
                       QStringLiteral("Troppi tentativi non riusciti: riprovare tra %1.")
                           .arg(wait == 1 ? QStringLiteral("un secondo")
                                          : QStringLiteral("%1 secondi").arg(wait)),
                       Dialogs::Icon::Warning);
        return std::nullopt;
    }
    std::optional<users::User> user;
    try {
        // The name is passed as typed, without trimming, and authenticate decides how to match it.
        user = users::authenticate(*Database::open(app.databasePath()), m_name->text(),
                                   m_password->text());
    } catch (const StoreError& error) {
        screen.reportStoreError(error);
        return std::nullopt;
    }
    // The password is cleared only once authentication has run, whatever its result; it is kept
    // after a wait message or a store error.
    m_password->clear();
    if (!user) {
        // The failure is counted at the same moment used for the wait check. The logged name is
        // trimmed and cut to the longest allowed name.
        throttle.failed(now);
        app.recordEvent(QStringLiteral("Accesso non riuscito"), std::nullopt,
                        QStringLiteral("Utente indicato: %1")
                            .arg(m_name->text().trimmed().left(users::kMaxNameLength)));
        dialogs.inform(&screen, QStringLiteral("Utente o password non corretti."),
                       Dialogs::Icon::Warning);
        m_password->setFocus();
    }
    return user;
}
