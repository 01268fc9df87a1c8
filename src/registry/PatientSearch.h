// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

class QComboBox;
class QListView;
class QRadioButton;
class QStringListModel;

// "Cerca paziente": finds cards by a fragment of the surname or of the first name and opens the
// chosen one.
class PatientSearch : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("frmCerca");
    explicit PatientSearch(App& app);

    void activated() override;

    // Runs the search for the search box's text.
    void search();
    // Opens the card of the selected line ("Scheda", a double-click, Enter or F1).
    void openSelected();
    void goToMenu();

    QComboBox* searchBox() const { return m_box; }
    QListView* results() const { return m_results; }
    QStringList lines() const;

    // One result line; its last five characters hold the ID.
    static QString resultLine(const QString& surname, const QString& name, const QString& status,
                              qint64 id);

protected:
    void closeBoxClicked() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void typed(const QString& text);

    QComboBox* m_box;
    QRadioButton* m_bySurname;
    QRadioButton* m_byName;
    QListView* m_results;
    QStringListModel* m_model;
    QWidget* m_frame;
    bool m_searching = false;
};
