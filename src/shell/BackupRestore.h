// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/Backups.h"
#include "ui/Screen.h"

class QLabel;
class QStandardItemModel;
class QTableView;

// "Ripristina copia di sicurezza", from the settings window's menu: the safety copies of the
// database, newest first, with the date and size of each; the chosen one is restored after a
// question.
class BackupRestore : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormRipristino");
    explicit BackupRestore(App& app);

    void activated() override;

    QTableView* table() const { return m_table; }
    // The copies as listed, newest first.
    const QList<Backups::Copy>& copies() const { return m_copies; }

    // Reads the Backup folder again.
    void fill();
    // "&Ripristina" (and a double-click on a copy).
    void restoreSelected();
    // "&Esci": back to the settings.
    void leave();

protected:
    void closeBoxClicked() override;

private:
    QLabel* m_heading;
    QTableView* m_table;
    QStandardItemModel* m_model;
    QAbstractButton* m_restore;
    QList<Backups::Copy> m_copies;
};
