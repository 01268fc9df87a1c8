// SPDX-License-Identifier: GPL-3.0-or-later

// The one file that knows every screen's class: the table from ScreenId to class, and the few
// answers of App that need a screen's own class (the location window's path, the card standing on
// a patient, the settings' switch).
#include "app/App.h"

#include "accounting/AccountantExports.h"
#include "accounting/AccountingHub.h"
#include "accounting/AccountsPeriodPicker.h"
#include "accounting/CashEntry.h"
#include "accounting/GeneralAccounts.h"
#include "agenda/AppointmentBook.h"
#include "chart/WorksChart.h"
#include "clinical/ClinicalRecord.h"
#include "clinical/PeriodontalChart.h"
#include "clinical/PhotoArchive.h"
#include "documents/ConsentForms.h"
#include "documents/Estimate.h"
#include "documents/Invoice.h"
#include "documents/Prescriptions.h"
#include "documents/PriceListCategories.h"
#include "documents/PriceListEditor.h"
#include "ledger/Cleanup.h"
#include "ledger/PatientDiary.h"
#include "ledger/Summaries.h"
#include "ledger/SummaryPeriodPicker.h"
#include "ledger/TreatmentEntry.h"
#include "queries/PatientQueries.h"
#include "queries/QueryPeriodPicker.h"
#include "queries/RecallList.h"
#include "queries/RecallSettings.h"
#include "registry/CallerLookup.h"
#include "registry/CardConsents.h"
#include "registry/CardNotes.h"
#include "registry/PatientCard.h"
#include "registry/PatientList.h"
#include "registry/PatientSearch.h"
#include "shell/AccessList.h"
#include "shell/BackupRestore.h"
#include "shell/DatabaseLocation.h"
#include "shell/Login.h"
#include "shell/MainMenu.h"
#include "shell/ManualViewer.h"
#include "shell/PatientImporter.h"
#include "shell/PracticeRegisters.h"
#include "shell/PracticeSettings.h"
#include "shell/Splash.h"
#include "shell/UserAccounts.h"
#include "shell/WorkstationLock.h"
#include "tools/EuroConverter.h"

namespace {

// One entry per screen: how to reach it made (and loaded) or only when loaded.
template <class T> struct Entry {
    // Returns the screen through its Screen base; `app.screen<T>()` does the work, so asking here
    // can build the screen when it does not exist yet.
    static Screen& made(App& app) { return app.screen<T>(); }
    // Callable on a const App, which is what lets the const `App::loaded(ScreenId)` below use it;
    // the typed pointer becomes a `Screen*`.
    static Screen* loaded(const App& app) { return app.loaded<T>(); }
};

// Turns a runtime ScreenId into a compile-time class by calling `f` with an empty `Entry<T>` tag.
// `decltype(auto)` keeps `f`'s result exactly, references included, so `screen()` returns a
// reference rather than a copy. Every case of one call must give the same return type. A new
// screen needs its header included above and a case here.
template <class F> decltype(auto) visit(ScreenId id, F&& f) {
    // There is no default label, so compilers that warn on unhandled enumerators will flag a
    // ScreenId that has no case here.
    switch (id) {
    case ScreenId::DatabaseLocation:
        return f(Entry<DatabaseLocation>{});
    case ScreenId::Login:
        return f(Entry<Login>{});
    case ScreenId::WorkstationLock:
        return f(Entry<WorkstationLock>{});
    case ScreenId::Splash:
        return f(Entry<Splash>{});
    case ScreenId::MainMenu:
        return f(Entry<MainMenu>{});
    case ScreenId::PracticeSettings:
        return f(Entry<PracticeSettings>{});
    case ScreenId::UserAccounts:
        return f(Entry<UserAccounts>{});
    case ScreenId::PatientAccesses:
        return f(Entry<PatientAccesses>{});
    case ScreenId::AccessRegister:
        return f(Entry<AccessRegister>{});
    case ScreenId::BackupRestore:
        return f(Entry<BackupRestore>{});
    case ScreenId::PatientImport:
        return f(Entry<PatientImporter>{});
    case ScreenId::PracticeRegisters:
        return f(Entry<PracticeRegisters>{});
    case ScreenId::ManualViewer:
        return f(Entry<ManualViewer>{});
    case ScreenId::PatientCard:
        return f(Entry<PatientCard>{});
    case ScreenId::PatientSearch:
        return f(Entry<PatientSearch>{});
    case ScreenId::PatientList:
        return f(Entry<PatientList>{});
    case ScreenId::CardNotes:
        return f(Entry<CardNotes>{});
    case ScreenId::CallerLookup:
        return f(Entry<CallerLookup>{});
    case ScreenId::ClinicalRecord:
        return f(Entry<ClinicalRecord>{});
    case ScreenId::PhotoArchive:
        return f(Entry<PhotoArchive>{});
    case ScreenId::PeriodontalChart:
        return f(Entry<PeriodontalChart>{});
    case ScreenId::WorksChart:
        return f(Entry<WorksChart>{});
    case ScreenId::PatientDiary:
        return f(Entry<PatientDiary>{});
    case ScreenId::TreatmentEntry:
        return f(Entry<TreatmentEntry>{});
    case ScreenId::Summaries:
        return f(Entry<Summaries>{});
    case ScreenId::SummaryPeriodPicker:
        return f(Entry<SummaryPeriodPicker>{});
    case ScreenId::Cleanup:
        return f(Entry<Cleanup>{});
    case ScreenId::AccountingHub:
        return f(Entry<AccountingHub>{});
    case ScreenId::CashEntry:
        return f(Entry<CashEntry>{});
    case ScreenId::GeneralAccounts:
        return f(Entry<GeneralAccounts>{});
    case ScreenId::AccountantExports:
        return f(Entry<AccountantExports>{});
    case ScreenId::AccountsPeriodPicker:
        return f(Entry<AccountsPeriodPicker>{});
    case ScreenId::Estimate:
        return f(Entry<Estimate>{});
    case ScreenId::Invoice:
        return f(Entry<Invoice>{});
    case ScreenId::Prescriptions:
        return f(Entry<Prescriptions>{});
    case ScreenId::PriceListEditor:
        return f(Entry<PriceListEditor>{});
    case ScreenId::PatientQueries:
        return f(Entry<PatientQueries>{});
    case ScreenId::QueryPeriodPicker:
        return f(Entry<QueryPeriodPicker>{});
    case ScreenId::RecallList:
        return f(Entry<RecallList>{});
    case ScreenId::RecallSettings:
        return f(Entry<RecallSettings>{});
    case ScreenId::AppointmentBook:
        return f(Entry<AppointmentBook>{});
    case ScreenId::ConsentForms:
        return f(Entry<ConsentForms>{});
    case ScreenId::CardConsents:
        return f(Entry<CardConsents>{});
    case ScreenId::PriceListCategories:
        return f(Entry<PriceListCategories>{});
    case ScreenId::EuroConverter:
        return f(Entry<EuroConverter>{});
    }
    // Reached only by a value that matches no enumerator, for example an integer cast to ScreenId.
    // It also stands in for the return a non-void function needs at its end.
    Q_UNREACHABLE();
}

} // namespace

Screen& App::screen(ScreenId id) {
    // The trailing `-> Screen&` is required: without it the lambda would deduce a plain `Screen`
    // and try to copy the screen.
    return visit(id, [this](auto entry) -> Screen& { return entry.made(*this); });
}

Screen* App::loaded(ScreenId id) const {
    // Every `Entry::loaded` returns `Screen*`, so each case deduces the same type and no trailing
    // return type is needed.
    return visit(id, [this](auto entry) { return entry.loaded(*this); });
}

QString App::databasePath() {
    // Goes through `screen<T>()`, so asking for the path makes the location window when it is not
    // there yet.
    return screen<DatabaseLocation>().databasePath();
}

bool App::standOnPatient(qint64 id) {
    // The card's own answer is returned unchanged; App adds nothing to it.
    return screen<PatientCard>().standOn(id);
}

bool App::deletionDisabled() {
    // Read from the settings screen, which is made on demand like the others.
    return screen<PracticeSettings>().deletionDisabled();
}
