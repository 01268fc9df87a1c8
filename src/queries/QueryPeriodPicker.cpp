// SPDX-License-Identifier: GPL-3.0-or-later

#include "queries/QueryPeriodPicker.h"

#include "app/App.h"
#include "queries/PatientQueries.h"

// The caption "FormSqlNuovi" and the Form values shown are handed to PeriodPicker.
QueryPeriodPicker::QueryPeriodPicker(App& app)
    : PeriodPicker(app, kName, QStringLiteral("FormSqlNuovi"),
                   Form{90, QStringLiteral("Ultimi trenta giorni"), 30, false, true}) {}

// The result is shown by its ScreenId; PatientQueries::periodBounds() then reads this picker's
// period() when a query runs.
void QueryPeriodPicker::openResult() {
    app().show(ScreenId::PatientQueries);
}
