// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

class QComboBox;
class QLabel;
class QListView;
class QRadioButton;
class QStringListModel;
class Recordset;

// "Query": the ready-made patient queries (new patients of the period chosen on QueryPeriodPicker,
// debtors, pending debts, a treatment status). A double-click on a line opens that card.
class PatientQueries : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormNuovi");
    explicit PatientQueries(App& app);

    void load() override;
    void closing() override;

    void start();   // "Start" with the chosen kind of new patients
    void debtors(); // "Debitori "
    void pending(); // "Pendenze"
    void tag();     // "Tag" with the status list's text
    void clear();   // "Clear"
    void leave();   // "Esci"
    // Opens the card of the selected line.
    void openSelected();

    QStringListModel* lines() const { return m_lines; }
    QListView* list() const { return m_list; }
    QString countText() const;

protected:
    void closeBoxClicked() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Form { A, B };
    // Runs a query over the cards whose surname is not empty and lists one line per card;
    // `condition` is SQL with ? marks for `params`. Form A shows `third` as its third value.
    void run(const QString& condition, const QVariantList& params, Form form,
             const QString& third = {});
    // The period's condition on the card's day number, and its two bounds.
    QString inPeriod() const;
    QVariantList periodBounds() const;

    Recordset* m_found;
    QStringListModel* m_lines;
    QListView* m_list;
    QList<QRadioButton*> m_kinds;
    QComboBox* m_status;
    QLabel* m_count;
};
