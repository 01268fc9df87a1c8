// SPDX-License-Identifier: GPL-3.0-or-later

#include "queries/FormSQL.h"

#include "app/App.h"
#include "ledger/FormList.h"

// PeriodPicker gets this screen's name, the caption "SQL" and the Form values shown.
FormSQL::FormSQL(App& app)
    : PeriodPicker(app, kName, QStringLiteral("SQL"),
                   Form{30, QStringLiteral("Ultimi tre mesi"), 90, true, false}) {}

// Once the period is settled, this shows the FormList summary screen, obtained from App.
void FormSQL::openResult() {
    app().show(app().screen<FormList>());
}
