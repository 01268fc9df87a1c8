// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/AccessRoles.h"

namespace accessroles {

namespace {

using users::Role;
// One-letter aliases for the four roles, used only to keep the table's rows short.
constexpr Role T = Role::Owner;
constexpr Role O = Role::Dentist;
constexpr Role I = Role::Hygienist;
constexpr Role S = Role::Reception;

// A linear search of the table for the first row with that screen; it returns nullptr when the
// screen is not listed.
const Row* rowOf(ScreenId id) {
    for (const Row& row : table())
        if (row.id == id)
            return &row;
    return nullptr;
}

// Joins the role names of the screen's row with " o ", for example {T, O} gives the owner's name,
// " o ", then the dentist's name. It gives an empty text when the screen is not listed or its row
// names no role.
QString rolesText(ScreenId id) {
    QStringList names;
    if (const Row* row = rowOf(id))
        for (Role role : row->roles)
            names << users::roleName(role);
    return names.join(QStringLiteral(" o "));
}

} // namespace

// Built once on first use and shared afterwards; the order of the rows is the order rowOf
// searches.
const QList<Row>& table() {
    // The owner does everything; the dentist every patient screen, the ledger and the documents;
    // the hygienist the clinical screens, the diary and the agenda; the reception the cards, the
    // agenda, the diary, treatment entry, estimates, invoices and accounts, never the clinical
    // record, the pictures or the chart. Windows not listed are open to every user.
    static const QList<Row> rows{
        {ScreenId::PatientCard, QStringLiteral("Scheda"), {}},
        {ScreenId::PatientSearch, QStringLiteral("Cerca paziente"), {}},
        {ScreenId::PatientList, QStringLiteral("Elenco"), {}},
        {ScreenId::AppointmentBook, QStringLiteral("Agenda"), {}},
        {ScreenId::PatientDiary, QStringLiteral("Diario"), {}},
        {ScreenId::ClinicalRecord, QStringLiteral("Cartella clinica"), {T, O, I}},
        {ScreenId::PhotoArchive, QStringLiteral("Archivio"), {T, O, I}},
        {ScreenId::WorksChart, QStringLiteral("Lavori eseguiti - Lavori da eseguire"), {T, O, I}},
        {ScreenId::PeriodontalChart, QStringLiteral("Cartella parodontale"), {T, O, I}},
        {ScreenId::TreatmentEntry, QStringLiteral("Inserimento dati"), {T, O, S}},
        {ScreenId::Estimate, QStringLiteral("Preventivo"), {T, O, S}},
        {ScreenId::Invoice, QStringLiteral("Fatture"), {T, O, S}},
        {ScreenId::CardNotes, QStringLiteral("Appunti"), {T, O, S}},
        {ScreenId::ConsentForms, QStringLiteral("Moduli di consenso"), {}},
        {ScreenId::CardConsents, QStringLiteral("Consensi"), {}},
        {ScreenId::Prescriptions, QStringLiteral("Ricettario"), {T, O}},
        {ScreenId::AccountingHub, QStringLiteral("Contabilità"), {T, O, S}},
        {ScreenId::CashEntry, QStringLiteral("Inserimento dati (cassa)"), {T, O, S}},
        {ScreenId::GeneralAccounts, QStringLiteral("Contabilità generale"), {T, O, S}},
        {ScreenId::AccountsPeriodPicker, QStringLiteral("Periodo della contabilità"), {T, O, S}},
        {ScreenId::Summaries, QStringLiteral("Riepiloghi"), {T, O, S}},
        {ScreenId::SummaryPeriodPicker, QStringLiteral("Periodo dei riepiloghi"), {T, O, S}},
        {ScreenId::AccountantExports, QStringLiteral("Esporta per il commercialista"), {T, O, S}},
        {ScreenId::PatientQueries, QStringLiteral("Query"), {T, O, S}},
        {ScreenId::QueryPeriodPicker, QStringLiteral("Periodo delle query"), {T, O, S}},
        {ScreenId::RecallList, QStringLiteral("Richiami"), {T, O, I, S}},
        {ScreenId::RecallSettings, QStringLiteral("Impostazioni dei richiami"), {T}},
        {ScreenId::CallerLookup, QStringLiteral("Chi mi ha chiamato?"), {T, O, S}},
        {ScreenId::PracticeRegisters, QStringLiteral("Scadenziario e registri"), {T, O, S}},
        {ScreenId::PriceListEditor, QStringLiteral("Tariffario"), {T, O}},
        {ScreenId::PracticeSettings, QStringLiteral("Impostazioni generali"), {T}},
        {ScreenId::PriceListCategories, QStringLiteral("Categorie del tariffario"), {T}},
        {ScreenId::UserAccounts, QStringLiteral("Utenti e accessi"), {T}},
        {ScreenId::PatientAccesses, QStringLiteral("Accessi"), {T, O}},
        {ScreenId::AccessRegister, QStringLiteral("Registro degli accessi"), {T}},
        {ScreenId::BackupRestore, QStringLiteral("Ripristina copia di sicurezza"), {T}},
        {ScreenId::PatientImport, QStringLiteral("Importa pazienti"), {T}},
        {ScreenId::Cleanup, QStringLiteral("Cancella dati"), {T}},
    };
    return rows;
}

// Only the owner may change the practice texts, whatever screens the other roles may open.
bool mayEditPracticeTexts(Role role) {
    return role == Role::Owner;
}

// A screen with no row, or whose row names no role, is allowed to every role; otherwise the role
// must be in the row. For example, Prescriptions lists {T, O}, so Hygienist and Reception are
// refused.
bool allows(Role role, ScreenId id) {
    const Row* row = rowOf(id);
    return !row || row->roles.isEmpty() || row->roles.contains(role);
}

// Names the window from its row and the roles that may open it. For an unlisted screen, both the
// window name and the roles text come out empty.
QString refusal(ScreenId id) {
    const Row* row = rowOf(id);
    return QStringLiteral("Accesso non consentito: %1 richiede il ruolo %2.")
        .arg(row ? row->window : QString(), rolesText(id));
}

// The same roles text as in refusal, for a control that is shown disabled.
QString disabledTip(ScreenId id) {
    return QStringLiteral("Richiede il ruolo %1.").arg(rolesText(id));
}

} // namespace accessroles
