// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "practice/PracticeUsers.h"
#include "ui/Screen.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStandardItemModel;
class QTableView;

// "Utenti e accessi", from the practice settings: turns users on (the first one made is the
// owner), adds users, disables and enables them again, and sets a user's password.
class UserAccounts : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormUtenti");
    explicit UserAccounts(App& app);

    void activated() override;

    // "Aggiungi": a new user from the boxes.
    void addUser();
    // "Reimposta password": the selected user's password from the boxes.
    void resetPassword();
    // "Disattiva" and "Riattiva" the selected user.
    void setSelectedActive(bool active);
    // Selects a user of the list by name; false when there is none.
    bool select(const QString& name);

private:
    void buildFields(QWidget* client);
    // The table of what each role may open, as the program enforces it.
    void buildRoleTable(QWidget* client);
    // Reads the users again and says whether access is protected.
    void refresh();
    std::optional<users::User> selected() const;
    // Reports a refusal (true) or a store failure; false when the change was made.
    bool refused(const std::function<std::optional<QString>(Database&)>& change);
    void clearPasswords();

    QLabel* m_state;
    QStandardItemModel* m_model;
    QTableView* m_list;
    QList<users::User> m_users;
    QLineEdit* m_name;
    QComboBox* m_role;
    QLineEdit* m_password;
    QLineEdit* m_confirmation;
    QSpinBox* m_idle;
};
