// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

class Binder;
class QLineEdit;
class Recordset;

// "Chi mi ha chiamato?": finds the cards whose mobile or home number holds a typed number.
class CallerLookup : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormTelefono");
    explicit CallerLookup(App& app);

    void load() override;
    void closing() override;

    // "Start" under the mobile box, or under the home box.
    void findByMobile();
    void findByHome();
    void leave(); // "ESCI"

    Recordset& records() const { return *m_found; }

protected:
    void closeBoxClicked() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void find(const QString& column, const QString& number);

    Recordset* m_found;
    Binder* m_binder;
    QLineEdit* m_firstName;
    QLineEdit* m_mobileEntry;
    QLineEdit* m_homeEntry;
};
