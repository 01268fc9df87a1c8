// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Every window of the program, named by what it is. Screens name each other by these values
// through App, never by class, so no screen needs another screen's header.
enum class ScreenId {
    DatabaseLocation,
    Login,
    WorkstationLock,
    Splash,
    MainMenu,
    PracticeSettings,
    UserAccounts,
    PatientAccesses,
    AccessRegister,
    BackupRestore,
    PatientImport,
    PracticeRegisters,
    ManualViewer,
    PatientCard,
    PatientSearch,
    PatientList,
    CardNotes,
    CallerLookup,
    ClinicalRecord,
    PhotoArchive,
    PeriodontalChart,
    WorksChart,
    PatientDiary,
    TreatmentEntry,
    Summaries,
    SummaryPeriodPicker,
    Cleanup,
    AccountingHub,
    CashEntry,
    GeneralAccounts,
    AccountsPeriodPicker,
    AccountantExports,
    Estimate,
    Invoice,
    Prescriptions,
    PriceListEditor,
    PatientQueries,
    QueryPeriodPicker,
    RecallList,
    RecallSettings,
    AppointmentBook,
    ConsentForms,
    CardConsents,
    PriceListCategories,
    EuroConverter, // the last one: kScreenIds counts up to it
};
inline constexpr int kScreenIds = static_cast<int>(ScreenId::EuroConverter) + 1;
