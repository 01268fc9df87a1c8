// SPDX-License-Identifier: GPL-3.0-or-later

#include "queries/SqlNuovi.h"

#include "app/App.h"
#include "queries/FormNuovi.h"

// A period picker whose preset is captioned "Ultimi trenta giorni"; openResult shows the FormNuovi
// screen.
SqlNuovi::SqlNuovi(App& app)
    : PeriodPicker(app, kName, QStringLiteral("FormSqlNuovi"),
                   Form{90, QStringLiteral("Ultimi trenta giorni"), 30, false, true}) {}

void SqlNuovi::openResult() {
    app().show(app().screen<FormNuovi>());
}
