// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/SummaryPeriodPicker.h"

#include "app/App.h"
#include "ledger/Summaries.h"

SummaryPeriodPicker::SummaryPeriodPicker(App& app)
    : PeriodPicker(app, kName, QStringLiteral("SQL"),
                   Form{30, QStringLiteral("Ultimi tre mesi"), 90, true, false}) {}

// Opening Summaries is enough here, because its activated() reads period() from this picker.
void SummaryPeriodPicker::openResult() {
    app().show(ScreenId::Summaries);
}
