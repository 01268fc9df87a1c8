// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

class Binder;
class QTabWidget;
class Recordset;

// The practice registers: four formatted texts of the Setup row, one tab each.
class PracticeRegisters : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("formReg");
    explicit PracticeRegisters(App& app);

    void load() override;
    void closing() override;

    // "&Esci".
    void leave();
    // "&Stampa": the visible register as a document, its tab's caption as the title.
    void print();

    QTabWidget* tabs() const { return m_tabs; }

protected:
    void closeBoxClicked() override;

private:
    Recordset* m_setup;
    Binder* m_binder;
    QTabWidget* m_tabs;
};
