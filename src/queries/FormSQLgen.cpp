// SPDX-License-Identifier: GPL-3.0-or-later

#include "queries/FormSQLgen.h"

#include "accounting/FormContab.h"
#include "app/App.h"

// The same PeriodPicker setup as FormSQL, with its own Form values and the general accounting as
// the result.
FormSQLgen::FormSQLgen(App& app)
    : PeriodPicker(app, kName, QStringLiteral("SQL"),
                   Form{90, QStringLiteral("Ultimi trenta giorni"), 30, true, true}) {}

// This shows App's FormContab screen, the general accounting that this picker serves.
void FormSQLgen::openResult() {
    app().show(app().screen<FormContab>());
}
