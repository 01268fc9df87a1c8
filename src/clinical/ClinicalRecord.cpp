// SPDX-License-Identifier: GPL-3.0-or-later

#include "clinical/ClinicalRecord.h"

#include "app/App.h"
#include "clinical/ClinicalForm.h"
#include "common/Clock.h"
#include "practice/PatientInHand.h"
#include "store/Recordset.h"
#include "ui/AgeLabels.h"
#include "ui/Binder.h"
#include "ui/TabSet.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTextEdit>

namespace {

// The tab set at 240, 720 reaches 11715 across and 8295 down.
constexpr int kClientWidth = 11715 + 120;
// The client area leaves a margin of 120 right of the tab set and 60 below it: 11835 by 8355.
constexpr int kClientHeight = 8295 + 60;

} // namespace

// The header and every tab control are bound to the patient record's rows through the binder; the
// form items supply the column names.
ClinicalRecord::ClinicalRecord(App& app)
    : Screen(app, kName, QStringLiteral("Cartella clinica"))
    , m_rows(&patientRecord().rows())
    , m_binder(bindToPatientRecord()) {
    // A fixed-size window with title, close and minimize buttons; no maximize button is requested.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    buildHeader();

    m_tabs = new TabSet(11475, 7575, 5, centralWidget());
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    twips::place(m_tabs, 240, 720, 11475, 7575);
    // Pages are keyed by caption so form::build can place each top-level item on the page its
    // parent names.
    QHash<QString, QWidget*> pages;
    for (const QString& caption : clinicalform::tabCaptions())
        pages.insert(caption, m_tabs->addPage(caption));
    form::build(m_tabs, clinicalform::items(), m_binder, pages);
    m_tabs->setCurrent(kFirstTab);
    // Looked up by object name after build; it stays null if no widget carries the name
    // "remember".
    m_notes = m_tabs->findChild<QTextEdit*>(QStringLiteral("remember"));

    buildMenus();
    fixClientSize(kClientWidth, kClientHeight);
    twips::centreOnScreen(this);
    // The age is recomputed each time the patient record moves to another row.
    connect(m_rows, &Recordset::currentChanged, this, &ClinicalRecord::showAge);
}

void ClinicalRecord::buildHeader() {
    QWidget* client = centralWidget();
    auto* name = new QLabel(client);
    name->setAccessibleName(QStringLiteral("Nome"));
    twips::place(name, 1410, 120, 1695, 285);
    m_binder->bind(name, QStringLiteral("Nome"));
    auto* surname = new QLabel(client);
    surname->setAccessibleName(QStringLiteral("Cognome"));
    twips::place(surname, 3210, 120, 1935, 285);
    m_binder->bind(surname, QStringLiteral("cognome"));
    for (QLabel* label : {name, surname}) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    auto* id = new QLineEdit(client);
    id->setEnabled(false);
    id->setAlignment(Qt::AlignCenter);
    twips::place(id, 5280, 120, 735, 285);
    m_binder->bind(id, QStringLiteral("ID"));

    // Five pieces given as text, left and width; the two empty ones lie between "Età:", "anni e"
    // and "mesi", and the last argument is shared by all pieces.
    m_age = std::make_unique<AgeLabels>(client,
                                        std::array<AgeLabels::Piece, 5>{{{"Età:", 6570, 480},
                                                                         {"", 7050, 300},
                                                                         {"anni e   ", 7350, 540},
                                                                         {"", 7890, 240},
                                                                         {"mesi", 8130, 480}}},
                                        150);

    auto* dateCaption = new QLabel(QStringLiteral("Data:"), client);
    twips::place(dateCaption, 9480, 150, 555, 255);
    auto* date = new QLineEdit(client);
    date->setReadOnly(true);
    date->setAccessibleName(QStringLiteral("Data"));
    date->setToolTip(QStringLiteral("La data di compilazione della cartella clinica corrisponde a "
                                    "quella riportata nell'ultima casella della scheda paziente."));
    // The caption is tied to the read-only date box, which is bound to "Data tracciato".
    dateCaption->setBuddy(date);
    twips::place(date, 10080, 120, 1335, 285);
    m_binder->bind(date, QStringLiteral("Data tracciato"));
}

void ClinicalRecord::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("&File"));
    // Each File entry goes through leaveFor, so the row is saved before the target screen shows;
    // "Chiudi" calls closeAll directly instead.
    connect(addMenuItem(file, QStringLiteral("&Elenco")), &QAction::triggered, this,
            [this] { leaveFor(app().screen(ScreenId::PatientList)); });
    connect(addMenuItem(file, QStringLiteral("&Menu")), &QAction::triggered, this,
            [this] { leaveFor(app().screen(ScreenId::MainMenu)); });
    connect(addMenuItem(file, QStringLiteral("&Cerca")), &QAction::triggered, this,
            [this] { leaveFor(app().screen(ScreenId::PatientSearch)); });
    connect(addMenuItem(file, QStringLiteral("Se&tup")), &QAction::triggered, this,
            [this] { leaveFor(app().screen(ScreenId::PracticeSettings)); });
    connect(addMenuItem(file, QStringLiteral("Chiud&i")), &QAction::triggered, this,
            [this] { app().closeAll(); });
    connect(addMenuItem(nullptr, QStringLiteral("&Scheda")), &QAction::triggered, this,
            &ClinicalRecord::backToCard);
    connect(addMenuItem(nullptr, QStringLiteral("Stam&pa")), &QAction::triggered, this,
            &ClinicalRecord::print);
    connect(addMenuItem(nullptr, QStringLiteral("&Cartella parodontale")), &QAction::triggered,
            this, &ClinicalRecord::openPeriodontalChart);
    // The consent forms item is registered with leadsTo before being connected; it opens that
    // screen on the current patient row.
    QAction* forms = addMenuItem(nullptr, QStringLiteral("&Moduli di consenso"));
    leadsTo(forms, ScreenId::ConsentForms);
    connect(forms, &QAction::triggered, this,
            [this] { leaveForPatientScreen(ScreenId::ConsentForms, *m_rows); });
}

void ClinicalRecord::openPeriodontalChart() {
    leaveForPatientScreen(ScreenId::PeriodontalChart, *m_rows);
}

void ClinicalRecord::load() {
    openPatientRecord();
}

void ClinicalRecord::closing() {
    // What was typed stays pending in the patient record, written with its row.
    m_binder->writeChanged();
}

// Hides the age when the record is closed, has no current row, or the birth date is null;
// otherwise shows the years and months up to the clock's today.
void ClinicalRecord::showAge() {
    const QDate birth = m_rows->isOpen() && m_rows->hasCurrent()
                            ? m_rows->date(QStringLiteral("Data di nascita"))
                            : QDate();
    if (!birth.isValid())
        return m_age->hide();
    const AgeLabels::Age age = AgeLabels::ageOn(birth, app().clock().today());
    m_age->show(age.years, age.months);
}

// Stays on this screen and returns false when the row cannot be saved; only after a successful
// save does it hide this screen and show the target.
bool ClinicalRecord::leaveFor(Screen& target) {
    if (!saveRow(*m_rows))
        return false;
    app().hide(*this);
    app().show(target);
    return true;
}

void ClinicalRecord::backToCard() {
    leaveFor(app().screen(ScreenId::PatientCard));
}

void ClinicalRecord::print() {
    printWindow();
}

// The close box behaves like "Scheda": save, then back to the patient card.
void ClinicalRecord::closeBoxClicked() {
    backToCard();
}

// The calling screen is ignored; the result is whether the row with the patient's id could be
// shown.
bool ClinicalRecord::takePatient(const PatientInHand& patient, Screen&) {
    return showPatientRow(*m_rows, patient.id);
}
