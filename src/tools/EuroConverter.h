// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

class QLineEdit;

// "Euroconvertitore": converts lire to euro and euro to lire as they are typed.
class EuroConverter : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormEuroconv");
    explicit EuroConverter(App& app);

    QLineEdit* lireInput() const { return m_lireInput; }
    QLineEdit* euroResult() const { return m_euroResult; }
    QLineEdit* euroInput() const { return m_euroInput; }
    QLineEdit* lireResult() const { return m_lireResult; }

    // "&Esci" and the close box.
    void leave();

protected:
    void closeBoxClicked() override;

private:
    QLineEdit* m_lireInput;
    QLineEdit* m_euroResult;
    QLineEdit* m_euroInput;
    QLineEdit* m_lireResult;
};
