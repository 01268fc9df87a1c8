// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

class QTimer;

// The splash: gives way to the main menu after 1500 ms, on "Menu", on any key or on a click on
// the logo, whichever comes first.
class Splash : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("frmSplash");
    static constexpr int kDelayMs = 1500;
    explicit Splash(App& app);

    void activated() override;
    void continueToMenu();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer* m_timer;
    QWidget* m_logo;
    bool m_done = false;
};
