#pragma once

#include "ui/Screen.h"

// The main menu: the hub every screen returns to.
class frmInizio : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("frmInizio");
    explicit frmInizio(App& app);

    // "Chiudi" and the close box end the program.
    void quit();

protected:
    void closeBoxClicked() override;
};
