// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

class QLineEdit;
class QListView;
class QStringListModel;

// "Tariffario - Elenco delle voci": the price list editor. The file is the only store: the list
// is read again on every activation and every change is written at once.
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
    void writeFile(const QStringList& entries);
    bool fileReadOrSay();

    QLineEdit* m_description;
    QLineEdit* m_fee;
    QListView* m_list;
    QStringListModel* m_model;
    bool m_checking = false;
    bool m_fileRead = false;
};
