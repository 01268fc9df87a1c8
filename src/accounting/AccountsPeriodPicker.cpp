// SPDX-License-Identifier: GPL-3.0-or-later

#include "accounting/AccountsPeriodPicker.h"

#include "accounting/GeneralAccounts.h"
#include "app/App.h"

// A period picker under kName whose result is the general accounting.
AccountsPeriodPicker::AccountsPeriodPicker(App& app)
    : PeriodPicker(app, kName, QStringLiteral("SQL"),
                   Form{90, QStringLiteral("Ultimi trenta giorni"), 30, true, true}) {}

void AccountsPeriodPicker::openResult() {
    // Once a period is chosen, the general accounting screen is shown.
    app().show(ScreenId::GeneralAccounts);
}
