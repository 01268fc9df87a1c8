// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/UserAccounts.h"

#include "app/App.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "ui/AccessRoles.h"
#include "ui/Dialogs.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>

// The model starts with no rows and three columns (user, role, state); the rows are filled by
// refresh, which runs on every activation.
UserAccounts::UserAccounts(App& app)
    : Screen(app, kName, QStringLiteral("Utenti e accessi"))
    , m_model(new QStandardItemModel(0, 3, this)) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    twips::fixWindowSize(this, 9000, 10500);
    twips::centreOnScreen(this);
    QWidget* client = centralWidget();

    m_state = new QLabel(client);
    m_state->setObjectName(QStringLiteral("lblProtezione"));
    m_state->setWordWrap(true);
    twips::place(m_state, 240, 120, 8400, 900);

    m_model->setHorizontalHeaderLabels(
        {QStringLiteral("Utente"), QStringLiteral("Ruolo"), QStringLiteral("Stato")});
    m_list = new QTableView(client);
    m_list->setObjectName(QStringLiteral("grdUtenti"));
    m_list->setAccessibleName(QStringLiteral("Utenti"));
    m_list->setModel(m_model);
    // One whole row at a time and no editing in place: selected() reads the first selected row as
    // an index into m_users.
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    // The first two columns get fixed widths; the state column takes what remains through the
    // stretched last section.
    m_list->setColumnWidth(0, 240);
    m_list->setColumnWidth(1, 130);
    twips::place(m_list, 240, 1080, 8400, 2280);

    buildFields(client);
    buildRoleTable(client);
}

// Builds a read-only matrix once: column 0 holds each window's name and one column follows per
// role in users::allRoles() order, each cell "sì" or "no" from accessroles::allows. With three
// roles, for instance, the model has 1 + 3 = 4 columns. It is not rebuilt by refresh.
void UserAccounts::buildRoleTable(QWidget* client) {
    auto* caption = new QLabel(QStringLiteral("Che cosa può aprire ogni ruolo"), client);
    twips::place(caption, 240, 6480, 8400, 300);
    const QList<users::Role> roles = users::allRoles();
    // Parented to the screen, so the model lives as long as the screen does.
    auto* model = new QStandardItemModel(0, 1 + roles.size(), this);
    QStringList headers{QStringLiteral("Finestra")};
    for (users::Role role : roles)
        headers << users::roleName(role);
    model->setHorizontalHeaderLabels(headers);
    for (const accessroles::Row& row : accessroles::table()) {
        QList<QStandardItem*> cells{new QStandardItem(row.window)};
        for (users::Role role : roles)
            cells << new QStandardItem(accessroles::allows(role, row.id) ? QStringLiteral("sì")
                                                                         : QStringLiteral("no"));
        model->appendRow(cells);
    }
    auto* table = new QTableView(client);
    table->setObjectName(QStringLiteral("grdRuoli"));
    table->setAccessibleName(caption->text());
    // The caption is linked to the table as its buddy, and its text serves as the table's
    // accessible name.
    caption->setBuddy(table);
    table->setModel(model);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(20);
    // Every role's column in sight beside the window's name.
    table->setColumnWidth(0, 196);
    // Runs from 1 to roles.size() inclusive because column 0 is the window's name; with three
    // roles, columns 1, 2 and 3 get 84 each.
    for (int column = 1; column <= roles.size(); ++column)
        table->setColumnWidth(column, 84);
    twips::place(table, 240, 6840, 8400, 2880);
}

void UserAccounts::buildFields(QWidget* client) {
    // Places a caption and its input on one row: the caption sits 60 lower than the input's top,
    // and the input takes the caption as its accessible name. The four rows below start 480 apart
    // (3600, 4080, 4560, 5040).
    const auto label = [client](const QString& caption, QWidget* input, int top) {
        auto* l = new QLabel(caption, client);
        twips::place(l, 240, top + 60, 1900, 300);
        input->setAccessibleName(caption);
        l->setBuddy(input);
        twips::place(input, 2200, top, 3000, 375);
    };
    m_name = new QLineEdit(client);
    m_name->setObjectName(QStringLiteral("txtNomeUtente"));
    m_name->setMaxLength(users::kMaxNameLength);
    label(QStringLiteral("Nome utente"), m_name, 3600);
    m_role = new QComboBox(client);
    m_role->setObjectName(QStringLiteral("cboRuolo"));
    for (users::Role role : users::allRoles())
        m_role->addItem(users::roleName(role), static_cast<int>(role));
    label(QStringLiteral("Ruolo"), m_role, 4080);
    m_password = new QLineEdit(client);
    m_password->setObjectName(QStringLiteral("txtNuovaPassword"));
    label(QStringLiteral("Password"), m_password, 4560);
    m_confirmation = new QLineEdit(client);
    m_confirmation->setObjectName(QStringLiteral("txtConferma"));
    label(QStringLiteral("Conferma password"), m_confirmation, 5040);
    // Both boxes are masked and share the same length limit, so a password and its confirmation
    // can hold the same text.
    for (QLineEdit* box : {m_password, m_confirmation}) {
        box->setEchoMode(QLineEdit::Password);
        box->setMaxLength(users::kMaxPasswordLength);
    }
    auto* rule =
        new QLabel(QStringLiteral("Almeno %1 caratteri.").arg(users::kMinPasswordLength), client);
    twips::place(rule, 2200, 5520, 3000, 300);

    connect(addButton(QStringLiteral("Aggiungi"), 5640, 3600, 3000, 435), &QAbstractButton::clicked,
            this, &UserAccounts::addUser);
    connect(addButton(QStringLiteral("Reimposta password"), 5640, 4080, 3000, 435),
            &QAbstractButton::clicked, this, &UserAccounts::resetPassword);
    connect(addButton(QStringLiteral("Disattiva"), 5640, 4560, 1440, 435),
            &QAbstractButton::clicked, this, [this] { setSelectedActive(false); });
    connect(addButton(QStringLiteral("Riattiva"), 7200, 4560, 1440, 435), &QAbstractButton::clicked,
            this, [this] { setSelectedActive(true); });
    auto* idleLabel = new QLabel(QStringLiteral("Blocco dopo minuti (0 = mai):"), client);
    twips::place(idleLabel, 240, 5940, 3300, 300);
    m_idle = new QSpinBox(client);
    m_idle->setObjectName(QStringLiteral("MinutiBlocco"));
    m_idle->setAccessibleName(QStringLiteral("Minuti di inattività prima del blocco"));
    idleLabel->setBuddy(m_idle);
    // From 0 up to 24 * 60 = 1440 minutes; the caption says 0 means never.
    m_idle->setRange(0, 24 * 60);
    twips::place(m_idle, 3600, 5880, 900, 375);
    // Every change in the spin box is stored at once through refused, which reports a refusal or a
    // store error. refresh sets the value under a QSignalBlocker, so loading the stored value does
    // not write it back.
    connect(m_idle, &QSpinBox::valueChanged, this, [this](int minutes) {
        refused([minutes](Database& db) {
            users::setIdleMinutes(db, minutes);
            return std::optional<QString>();
        });
    });
    connect(addButton(QStringLiteral("Registro degli accessi"), 5640, 5160, 3000, 435),
            &QAbstractButton::clicked, this, [this] { leaveFor(ScreenId::AccessRegister); });
    connect(addButton(QStringLiteral("Esci"), 5640, 5880, 3000, 495), &QAbstractButton::clicked,
            this, [this] { leaveFor(ScreenId::PracticeSettings); });
}

void UserAccounts::activated() {
    // Reading everything again on each activation keeps the list and idle minutes in step with
    // changes made while the screen was away.
    refresh();
}

void UserAccounts::refresh() {
    try {
        // If the store fails, the error is reported and the list is emptied, so the screen then
        // shows the unprotected text and locks the role box to the owner.
        m_users = users::list(*Database::open(app().databasePath()));
    } catch (const StoreError& error) {
        reportStoreError(error);
        m_users.clear();
    }
    // Rows are appended in m_users order, so model row i is m_users[i]; selected() and select()
    // depend on that match.
    m_model->setRowCount(0);
    for (const users::User& user : m_users)
        m_model->appendRow({new QStandardItem(user.name),
                            new QStandardItem(users::roleName(user.role)),
                            new QStandardItem(user.active ? QStringLiteral("Attivo")
                                                          : QStringLiteral("Disattivato"))});
    const bool none = m_users.isEmpty();
    {
        // The blocker silences valueChanged only until the closing brace, so setting the loaded
        // value does not call setIdleMinutes.
        const QSignalBlocker quiet(m_idle);
        try {
            m_idle->setValue(users::idleMinutes(*Database::open(app().databasePath())));
        } catch (const StoreError&) {
            // An unreadable setting falls back to kDefaultIdleMinutes without a report; the list
            // read above has already reported any store failure.
            m_idle->setValue(users::kDefaultIdleMinutes);
        }
    }
    m_state->setText(
        none ? QStringLiteral("L'accesso non è protetto: chiunque usi il programma può aprire ogni "
                              "scheda. Aggiungere il primo utente, il titolare, per chiedere "
                              "utente e password a ogni avvio.")
             : QStringLiteral("L'accesso è protetto: a ogni avvio il programma chiede utente e "
                              "password."));
    // The first user is the owner.
    if (none)
        m_role->setCurrentIndex(m_role->findText(users::roleName(users::Role::Owner)));
    // With no users the role box stays on the owner and cannot be changed, so the first user added
    // is always the owner; once users exist, any role can be picked.
    m_role->setEnabled(!none);
}

std::optional<users::User> UserAccounts::selected() const {
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // Nothing is returned when no row is selected or when the selected row lies past m_users.
    if (rows.isEmpty() || rows.first().row() >= m_users.size())
        return std::nullopt;
    return m_users[rows.first().row()];
}

// A linear search by exact name; the first user with that name is selected.
bool UserAccounts::select(const QString& name) {
    for (int row = 0; row < m_users.size(); ++row)
        if (m_users[row].name == name) {
            m_list->selectRow(row);
            return true;
        }
    return false;
}

// Opens the database and runs the change. A returned message is a refusal shown as a warning, and
// a StoreError is reported; both return true. Only a change that returns no message gives false,
// for example a successful users::setActive.
bool UserAccounts::refused(const std::function<std::optional<QString>(Database&)>& change) {
    try {
        if (const std::optional<QString> problem = change(*Database::open(app().databasePath()))) {
            app().dialogs().inform(this, *problem, Dialogs::Icon::Warning);
            return true;
        }
    } catch (const StoreError& error) {
        reportStoreError(error);
        return true;
    }
    return false;
}

void UserAccounts::clearPasswords() {
    m_password->clear();
    m_confirmation->clear();
}

void UserAccounts::addUser() {
    // Read before the add, because the refresh that follows a successful add fills m_users.
    const bool first = m_users.isEmpty();
    const QString name = m_name->text().trimmed();
    const auto role = static_cast<users::Role>(m_role->currentData().toInt());
    const bool done = !refused([&](Database& db) {
        return users::add(db, name, role, m_password->text(), m_confirmation->text());
    });
    // The passwords are cleared whether or not the add succeeded, but the name is kept on a
    // refusal so it can be corrected.
    clearPasswords();
    if (!done)
        return;
    m_name->clear();
    refresh();
    // Only adding the very first user logs the current session in as that user and shows the
    // notice; later adds stop here.
    if (!first)
        return;
    // Whoever turned users on goes on working as the owner just made.
    for (const users::User& user : m_users)
        if (user.name == name)
            app().logIn(user);
    app().dialogs().inform(this, QStringLiteral("Utenti attivati: da ora ogni avvio chiede "
                                                "utente e password."));
}

void UserAccounts::resetPassword() {
    const std::optional<users::User> user = selected();
    if (!user) {
        app().dialogs().inform(this, QStringLiteral("Selezionare un utente nell'elenco."));
        return;
    }
    const bool done = !refused([&](Database& db) {
        // The user's id comes from the row selected when the button was pressed.
        return users::setPassword(db, user->id, m_password->text(), m_confirmation->text());
    });
    clearPasswords();
    // The confirmation appears only when the password was changed; a refusal has already been
    // shown by refused.
    if (done)
        app().dialogs().inform(
            this, QStringLiteral("La password di %1 è stata cambiata.").arg(user->name));
}

void UserAccounts::setSelectedActive(bool active) {
    const std::optional<users::User> user = selected();
    if (!user) {
        app().dialogs().inform(this, QStringLiteral("Selezionare un utente nell'elenco."));
        return;
    }
    // The list is read again only after a change succeeds, so the "Stato" column shows the new
    // state.
    if (!refused([&](Database& db) { return users::setActive(db, user->id, active); }))
        refresh();
}
