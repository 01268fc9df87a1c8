// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

#include <QStringList>

class QLineEdit;
class QListView;
class QStringListModel;

// "Tariffario - Elenco delle voci": the price list editor. The list is read from the store again
// on every activation and every change is written at once, whole; a list another workstation
// changed since it was read is not overwritten.
class PriceListEditor : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FrmAutori");
    explicit PriceListEditor(App& app);

    void activated() override;

    void add();              // "Aggiungi"
    void removeSelected();   // "Elimina"
    void clearDescription(); // "Cancella"
    void leave();            // "OK"
    void pickRow(int row);   // double-click on a row
    // The fee check run when the pointer moves over the window.
    // False, after its message, when the fee box holds more than digits and one ".".
    bool checkFee();

    QStringList entries() const;
    QListView* list() const { return m_list; }

protected:
    void closeBoxClicked() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // False, after the message, when the store cannot be read: the rows on screen stay.
    bool readList();
    // Stores the list and shows it; on a failure the rows stay as they were, or show the store's
    // list when another workstation changed it meanwhile.
    bool writeList(const QStringList& entries);
    bool listReadOrSay();

    QLineEdit* m_description;
    QLineEdit* m_fee;
    QListView* m_list;
    QStringListModel* m_model;
    bool m_checking = false;
    bool m_listRead = false;
    QStringList m_asRead; // as stored, in the store's order
};
