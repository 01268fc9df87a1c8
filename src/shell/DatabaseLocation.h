// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

class QLineEdit;

// "Localizza DataBase": settles which database the program uses. Its path field is the one place
// every screen reads the database path from.
class DatabaseLocation : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormDB");
    explicit DatabaseLocation(App& app);

    QString databasePath() const;
    void activated() override;

    // "OK", or the automatic confirmation when the remember-position flag is set.
    void confirm();
    // "Memorizza posizione DataBase": set the remember-position flag.
    void rememberPosition();
    // "Sfoglia".
    void browse();

protected:
    void closeBoxClicked() override;

private:
    // Opens the practice at the location, or makes a new one there when the user agrees; false
    // when the user does not.
    bool openOrCreate(const QString& location);
    void readLocation();
    bool rememberFlagSet();

    QLineEdit* m_path;
    bool m_rememberRequested = false;
};
