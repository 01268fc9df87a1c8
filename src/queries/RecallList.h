// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "practice/Recalls.h"
#include "ui/Screen.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableView;
template <class Row> class RowListModel;

// "Richiami": the cards whose recall falls in a period, filtered by kind and contact state, with
// their telephones, e-mail, last contact and consents. From here the front desk logs a telephone
// call, moves a recall, prints the letters and the address labels, and writes the SMS service's
// file; each way reaches only the lines whose consent allows it, the others listed with why.
class RecallList : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormRichiami");
    explicit RecallList(App& app);

    void activated() override;
    // "Aggiorna": reads the lines the filters ask for; false when a date typed is no date.
    bool refresh();
    const recalls::List& shown() const { return m_list; }
    // The lines selected in the grid, in the grid's order.
    QList<recalls::Line> selectedLines() const;
    void selectLines(const QList<int>& rows);

    // A telephone call with this answer, for each selected line.
    void logCall(const QString& outcome);
    // "Sposta richiamo": the selected lines' recall to the date typed in "Nuova data".
    void moveRecall();
    // "Lettere", "Etichette", "SMS": each for the selected lines that way may reach.
    void printLetters();
    void printLabels();
    void writeSms();
    // "Stampa": the list as shown.
    bool print();

protected:
    void closeBoxClicked() override;

private:
    void openCard(const QModelIndex& index);
    // The lines that way may reach among those selected; the others are told, with why. Nothing
    // when no line is selected.
    QList<recalls::Line> reachable(recalls::Way way, const QString& what);
    // Logs a contact with each line (its text, if any, beside it) in the contacts log and the
    // access log together, then shows the list again.
    void logContacts(const QList<recalls::Line>& lines, recalls::Way way, const QStringList& texts,
                     const QString& outcome);
    QString userName() const;

    QComboBox* m_period;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QComboBox* m_kind;
    QComboBox* m_state;
    QLabel* m_heading;
    QTableView* m_grid;
    RowListModel<recalls::Line>* m_model;
    QLineEdit* m_newDate;
    QSpinBox* m_firstLabel;
    recalls::List m_list;
};
