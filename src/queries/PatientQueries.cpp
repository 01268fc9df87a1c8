// SPDX-License-Identifier: GPL-3.0-or-later

#include "queries/PatientQueries.h"

#include "app/App.h"
#include "common/TreatmentStatuses.h"
#include "practice/Ledger.h"
#include "queries/QueryPeriodPicker.h"
#include "store/Recordset.h"
#include "store/Schema.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QRadioButton>
#include <QStringListModel>

namespace {

// The columns every query selects. run() finds each one by name through columnNames(), so their
// order here does not matter to it.
const QString kColumns = QStringLiteral("ID, cognome, Nome, motiv, spee");

} // namespace

// The recordset and the list model are children of the screen and are destroyed with it.
PatientQueries::PatientQueries(App& app)
    : Screen(app, kName, QStringLiteral("Query"))
    , m_found(new Recordset(this))
    , m_lines(new QStringListModel(this)) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    resize(twips::toPixels(11025 - 90), twips::toPixels(9165 - 435));
    twips::centreOnScreen(this);
    QWidget* client = centralWidget();

    m_list = new QListView(client);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setAccessibleName(QStringLiteral("Pazienti trovati"));
    m_list->setModel(m_lines);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    // Mouse events over a list's items arrive at its viewport, not at the QListView itself, so the
    // filter goes there to catch double-clicks.
    m_list->viewport()->installEventFilter(this);
    twips::place(m_list, 120, 360, 6975, 8055);

    auto* frame = new QGroupBox(QStringLiteral("Nuovi Pazienti"), client);
    frame->setObjectName(QStringLiteral("Frame1"));
    twips::place(frame, 7200, 360, 2655, 2295);
    // The order of these captions must match the `kinds` table in start(), which pairs index i
    // with m_kinds[i]. The trailing space in the second caption stays in its objectName, while its
    // accessible name is trimmed.
    const QStringList kinds = {"Nuovi per primo inserimento", "Nuovi per duplicazione scheda ",
                               "Nuovi per migrazione da altro database"};
    // The captions are longer than the frame is wide: each wraps in a label beside its button,
    // and a click on the label chooses the option.
    for (int i = 0; i < kinds.size(); ++i) {
        auto* option = new QRadioButton(frame);
        option->setObjectName(kinds[i]);
        option->setAccessibleName(kinds[i].trimmed());
        // Each option sits 600 twips below the one before it, level with its caption.
        twips::place(option, 60, 360 + i * 600, 300, 495);
        auto* caption = new QLabel(kinds[i], frame);
        caption->setWordWrap(true);
        caption->setBuddy(option);
        // The filter lets a press on the caption check its buddy radio button; see eventFilter.
        caption->installEventFilter(this);
        twips::place(caption, 360, 360 + i * 600, 2235, 495);
        m_kinds << option;
    }

    // One row per button: its caption, its position in twips and the member function its clicked()
    // signal runs.
    const struct {
        QString caption;
        int left;
        int top;
        void (PatientQueries::*command)();
    } buttons[] = {{QStringLiteral("Start"), 7200, 2840, &PatientQueries::start},
                   {QStringLiteral("Debitori "), 7200, 4200, &PatientQueries::debtors},
                   {QStringLiteral("Pendenze"), 7200, 4800, &PatientQueries::pending},
                   {QStringLiteral("Tag"), 7200, 6000, &PatientQueries::tag},
                   {QStringLiteral("Clear"), 7200, 6840, &PatientQueries::clear},
                   {QStringLiteral("Esci"), 8640, 6840, &PatientQueries::leave}};
    for (const auto& b : buttons)
        connect(addButton(b.caption, b.left, b.top, 1095, 495), &QAbstractButton::clicked, this,
                b.command);

    auto* countCaption = new QLabel(QStringLiteral("Totale:"), client);
    twips::place(countCaption, 8400, 2960, 600, 255);
    m_count = new QLabel(client);
    m_count->setObjectName(QStringLiteral("lblTotale"));
    m_count->setAccessibleName(QStringLiteral("Totale"));
    countCaption->setBuddy(m_count);
    twips::place(m_count, 9000, 2960, 855, 255);

    m_status = new QComboBox(client);
    m_status->setObjectName(QStringLiteral("Combo1"));
    m_status->setAccessibleName(QStringLiteral("Stato del trattamento"));
    // The box is editable, so tag() may search for a typed status as well as for one from
    // kTreatmentStatuses.
    m_status->setEditable(true);
    m_status->addItems(kTreatmentStatuses);
    m_status->setFont(layoutFont(QStringLiteral("Verdana"), 8.25));
    m_status->setStyleSheet(QStringLiteral("QComboBox { color: blue; }"));
    twips::place(m_status, 8520, 6000, 1335, 315);
}

// run() sets the database path again before every query, so a path changed later still applies.
void PatientQueries::load() {
    m_found->setDatabaseName(app().databasePath());
}

void PatientQueries::closing() {
    m_found->close();
}

QString PatientQueries::countText() const {
    return m_count->text();
}

// inPeriod() always comes last in a condition, so periodBounds() can be appended last to the
// parameters, keeping values in the order of the ? marks.
QString PatientQueries::inPeriod() const {
    return ledger::dayNumberBetween(QStringLiteral("MedicoOperatore"));
}

QVariantList PatientQueries::periodBounds() const {
    // The bounds are read from QueryPeriodPicker's current period() at the moment a query runs.
    const Period period = app().screen<QueryPeriodPicker>().period();
    return {period.fromDay(), period.toDay()};
}

void PatientQueries::run(const QString& condition, const QVariantList& params, Form form,
                         const QString& third) {
    // The list is emptied first. After a StoreError, whatever lines were built before the error
    // are the ones shown and counted.
    m_lines->setStringList({});
    QStringList lines;
    try {
        m_found->setDatabaseName(app().databasePath());
        // `condition` is pasted into the SQL as it stands, and values reach the query only through
        // `params`. Cards with a blank or null surname never appear.
        m_found->setRecordSource(QStringLiteral("SELECT %1 FROM Pazienti WHERE TRIM(COALESCE("
                                                "cognome, '')) <> '' AND %2 ORDER BY ID")
                                     .arg(kColumns, condition),
                                 params);
        m_found->refresh();
        const QStringList names = m_found->columnNames();
        const int id = int(names.indexOf(QStringLiteral("ID")));
        const int surname = int(names.indexOf(QStringLiteral("cognome")));
        const int name = int(names.indexOf(QStringLiteral("Nome")));
        const int status = int(names.indexOf(QStringLiteral("motiv")));
        const int archive = int(names.indexOf(QStringLiteral("spee")));
        const int thirdColumn = int(names.indexOf(third));
        const int count = m_found->recordCount();
        lines.reserve(count);
        // For example, in form A: "Rossi,    Mario;     In Corso;     ID:      42". Form B puts
        // the "spee" value and then the status in the third place.
        for (int r = 0; r < count; ++r) {
            QString line = m_found->textAt(r, surname) + QStringLiteral(",    ") +
                           m_found->textAt(r, name) + QStringLiteral(";     ");
            if (form == Form::A)
                line += m_found->textAt(r, thirdColumn);
            else
                line += m_found->textAt(r, archive) + QStringLiteral(",    ") +
                        m_found->textAt(r, status);
            // The ID comes last because openSelected() reads it back from the last five characters
            // of the line.
            lines << line + QStringLiteral(";     ID:      ") + m_found->textAt(r, id);
        }
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
    m_lines->setStringList(lines);
    m_count->setText(QString::number(lines.size()));
}

// `kinds` follows the radio buttons' order: non-smokers, smokers, and cards with a non-empty
// Foto2. Only the first checked option runs.
void PatientQueries::start() {
    const struct {
        QString condition;
        QString third;
    } kinds[] = {{QStringLiteral("Fumatore = 0"), QStringLiteral("motiv")},
                 {QStringLiteral("Fumatore <> 0"), QStringLiteral("motiv")},
                 {QStringLiteral("length(Foto2) > 0"), QStringLiteral("spee")}};
    for (int i = 0; i < m_kinds.size(); ++i) {
        if (m_kinds[i]->isChecked()) {
            run(kinds[i].condition + QStringLiteral(" AND ") + inPeriod(), periodBounds(), Form::A,
                kinds[i].third);
            return;
        }
    }
    // With no option checked, no query runs and only the count is refreshed from the current list.
    m_count->setText(QString::number(m_lines->rowCount()));
}

// "Deve" is the first parameter because the BOLLO test comes first in the condition, before the
// period's bounds.
void PatientQueries::debtors() {
    run(schema::equalsIgnoringCase(QStringLiteral("\"BOLLO\"")) + QStringLiteral(" AND ") +
            inPeriod(),
        QVariantList{QStringLiteral("Deve")} + periodBounds(), Form::B);
}

void PatientQueries::pending() {
    // A debtor with no status at all is pending too.
    const QString notStatus = schema::differsIgnoringCase(QStringLiteral("COALESCE(motiv, '')"));
    run(schema::equalsIgnoringCase(QStringLiteral("\"BOLLO\"")) + QStringLiteral(" AND ") +
            notStatus + QStringLiteral(" AND ") + notStatus + QStringLiteral(" AND ") + inPeriod(),
        QVariantList{QStringLiteral("Deve"), QStringLiteral("In Corso"),
                     QStringLiteral("Ortodonzia")} +
            periodBounds(),
        Form::B);
}

// An empty status does nothing. This query has no period condition and takes the status as its one
// parameter.
void PatientQueries::tag() {
    const QString status = m_status->currentText();
    if (status.isEmpty())
        return;
    run(QStringLiteral("it_like(?, motiv)"), {status}, Form::B);
}

// Only the list is emptied; "Totale" keeps its last count.
void PatientQueries::clear() {
    m_lines->setStringList({});
}

void PatientQueries::leave() {
    leaveFor(ScreenId::AccountingHub);
}

void PatientQueries::closeBoxClicked() {
    leave();
}

// The current index must also be selected. Without a selection the user gets a warning and no card
// opens.
void PatientQueries::openSelected() {
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid() || !m_list->selectionModel()->isSelected(current)) {
        app().dialogs().inform(this,
                               QStringLiteral(" E' necessario prima selezionare un paziente. "),
                               Dialogs::Icon::Warning, QStringLiteral(" Richiesta dati"));
        return;
    }
    // The last five characters of the line hold the right-aligned ID. For "ID:      42", right(5)
    // is "   42", which gives 42.
    const qint64 id = current.data().toString().right(5).trimmed().toLongLong();
    leaveForCard(id);
}

// Only the option captions are QLabels with this filter, so a press on any filtered label checks
// its buddy. Returning true consumes the press.
bool PatientQueries::eventFilter(QObject* watched, QEvent* event) {
    if (auto* caption = qobject_cast<QLabel*>(watched);
        caption && event->type() == QEvent::MouseButtonPress) {
        if (auto* option = qobject_cast<QRadioButton*>(caption->buddy()))
            option->setChecked(true);
        return true;
    }
    // Returning true keeps the double-click from reaching QListView as well.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The press before the double-click has already selected the line under the pointer.
        openSelected();
        return true;
    }
    return Screen::eventFilter(watched, event);
}
