// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

class Binder;
class Recordset;

// "Consensi", from the card: whether the patient may be contacted by SMS, e-mail and post (yes or
// no, since when), the note on how it was given and "Non contattare", typed into the card's own
// row (signing the contact consent form sets them too).
class CardConsents : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormConsensi");
    explicit CardConsents(App& app);

    void load() override;
    bool takePatient(const PatientInHand& patient, Screen& from) override;
    void closing() override;
    // "&OK": the edits handed to the card's row, which stores them, and back to the card.
    void done();

protected:
    void closeBoxClicked() override;

private:
    Recordset* m_cards;
    Binder* m_binder;
};
