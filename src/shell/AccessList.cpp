// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/AccessList.h"

#include "app/App.h"
#include "common/Clock.h"
#include "common/ItalianFormats.h"
#include "common/PrintSurface.h"
#include "practice/PatientInHand.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "ui/Dialogs.h"
#include "ui/RowListModel.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace {

const QStringList kHeaders{QStringLiteral("Data e ora"), QStringLiteral("Utente"),
                           QStringLiteral("Postazione"), QStringLiteral("Paziente"),
                           QStringLiteral("Evento"),     QStringLiteral("Dettaglio")};

// The time shown in the workstation's local time; a stored text that is no time, as stored.
QString whenText(const accesslog::Row& row) {
    return row.when.isValid()
               ? row.when.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
               : row.moment;
}

QString cellText(const accesslog::Row& row, int column) {
    switch (column) {
    case 0:
        return whenText(row);
    case 1:
        return row.user;
    case 2:
        return row.workstation;
    case 3:
        return row.patient ? QString::number(*row.patient) : QString();
    case 4:
        return row.event;
    default:
        return row.detail;
    }
}

} // namespace

AccessList::AccessList(App& app, const QString& name, const QString& caption, bool wholeLog)
    : Screen(app, name, caption)
    , m_model(new RowListModel<accesslog::Row>(
          kHeaders,
          // A change's detail is shown on one line; the print gives it whole.
          [](const accesslog::Row& row, int column) {
              return cellText(row, column).replace(u'\n', QStringLiteral("; "));
          },
          this)) {
    // The window has a title and a close box only, and fixWindowSize keeps it at 13200 × 8400
    // twips.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    twips::fixWindowSize(this, 13200, 8400);
    twips::centreOnScreen(this);
    QWidget* client = centralWidget();
    m_heading = new QLabel(client);
    m_heading->setObjectName(QStringLiteral("lblIntestazione"));
    twips::place(m_heading, 240, 120, 12600, 300);

    // The box lambda captures left by reference and moves it past each caption, box and 240-twip
    // gap, so boxes line up in call order: "Dal" has its caption at 240 and its box at 690, 1200
    // wide, and "Al" starts at 240 + 450 + 1200 + 240 = 2130.
    int left = 240;
    const auto box = [&](const QString& caption, int captionWidth, int width) {
        auto* label = new QLabel(caption, client);
        twips::place(label, left, 540, captionWidth, 300);
        auto* edit = new QLineEdit(client);
        edit->setAccessibleName(caption);
        label->setBuddy(edit);
        twips::place(edit, left + captionWidth, 480, width, 375);
        left += captionWidth + width + 240;
        return edit;
    };
    m_from = box(QStringLiteral("Dal"), 450, 1200);
    m_to = box(QStringLiteral("Al"), 450, 1200);
    // Only the whole-log list gets the user, patient and event boxes; otherwise they stay nullptr,
    // and filter() checks each one before reading it.
    if (wholeLog) {
        m_user = box(QStringLiteral("Utente"), 750, 1800);
        m_user->setObjectName(QStringLiteral("txtUtente"));
        m_patient = box(QStringLiteral("ID paziente"), 1050, 900);
        m_patient->setObjectName(QStringLiteral("txtPaziente"));
        auto* label = new QLabel(QStringLiteral("Evento"), client);
        twips::place(label, left, 540, 750, 300);
        m_event = new QComboBox(client);
        m_event->setObjectName(QStringLiteral("cboEvento"));
        m_event->setAccessibleName(label->text());
        label->setBuddy(m_event);
        // Index 0 "(tutti)" stands for no event filter, which is why filter() takes the text only
        // when currentIndex() is above 0.
        m_event->addItem(QStringLiteral("(tutti)"));
        m_event->addItems(accesslog::eventKinds());
        twips::place(m_event, left + 750, 480, 3000, 375);
    }
    m_from->setObjectName(QStringLiteral("txtDal"));
    m_to->setObjectName(QStringLiteral("txtAl"));

    m_grid = new QTableView(client);
    m_grid->setObjectName(QStringLiteral("grdAccessi"));
    m_grid->setAccessibleName(QStringLiteral("Accessi"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Columns 0 to 4 get fixed widths; column 5, the detail, is left out because the stretched
    // last section fills the rest.
    for (const auto& [column, width] : {std::pair{0, 130}, {1, 120}, {2, 100}, {3, 60}, {4, 110}})
        m_grid->setColumnWidth(column, width);
    twips::place(m_grid, 240, 1020, 12600, 6300);

    connect(addButton(QStringLiteral("Aggiorna"), 7440, 7500, 1695, 435), &QAbstractButton::clicked,
            this, &AccessList::refresh);
    connect(addButton(QStringLiteral("Stampa"), 9300, 7500, 1695, 435), &QAbstractButton::clicked,
            this, &AccessList::print);
    connect(addButton(QStringLiteral("Esci"), 11145, 7500, 1695, 435), &QAbstractButton::clicked,
            this, [this] { leave(); });
}

// An empty date box leaves its bound unset. The first unreadable one stops the whole filter, and
// the message names the box by its accessible name, which box() set to the caption "Dal" or "Al".
std::optional<accesslog::Filter> AccessList::filter() {
    accesslog::Filter f;
    for (auto [box, date] : {std::pair{m_from, &f.from}, {m_to, &f.to}}) {
        if (box->text().trimmed().isEmpty())
            continue;
        const std::optional<QDate> typed = fmt::parseDate(box->text());
        if (!typed) {
            app().dialogs().inform(
                this,
                QStringLiteral("La data indicata in %1 non è valida.").arg(box->accessibleName()));
            return std::nullopt;
        }
        *date = *typed;
    }
    // In the register the user text goes in trimmed even when empty, because no emptiness check
    // comes first.
    if (m_user)
        f.user = m_user->text().trimmed();
    if (m_patient && !m_patient->text().trimmed().isEmpty()) {
        bool isNumber = false;
        // Text that is not a whole number, such as "12a", makes toLongLong report failure, and the
        // filter is given up with a message.
        const qint64 id = m_patient->text().trimmed().toLongLong(&isNumber);
        if (!isNumber) {
            app().dialogs().inform(this, QStringLiteral("L'ID del paziente è un numero."));
            return std::nullopt;
        }
        f.patient = id;
    }
    if (m_event && m_event->currentIndex() > 0)
        f.event = m_event->currentText();
    return f;
}

// When the filter cannot be read, or the store throws, the method returns early and the grid keeps
// the rows it already showed.
void AccessList::refresh() {
    const std::optional<accesslog::Filter> f = filter();
    if (!f)
        return;
    bool more = false;
    try {
        // A fresh database handle is opened for each refresh. rows() sets more when there are more
        // matching rows than kMostRows, and then only the newest kMostRows are kept.
        m_rows = accesslog::rows(*Database::open(app().databasePath()), *f, kMostRows, &more);
    } catch (const StoreError& error) {
        reportStoreError(error);
        return;
    }
    // The model is given a pointer to the member m_rows, so it reads the list that was just
    // assigned, and it must be handed the rows again after each reassignment.
    m_model->setRows(&m_rows);
    if (more)
        app().dialogs().inform(this, QStringLiteral("Sono mostrate le %1 righe più recenti: per "
                                                    "vedere le altre restringere il periodo.")
                                         .arg(kMostRows));
}

// The heading and rows are copied into locals that the print lambda captures by reference; the
// lambda must be called within app().print, while they still exist. The returned value is whatever
// app().print gives back.
bool AccessList::print() {
    const QString heading = m_heading->text();
    const QList<accesslog::Row> rows = m_rows;
    return app().print(this, [&heading, &rows](PrintSurface& surface) {
        surface.setFont(QStringLiteral("Arial"), 12, false, Qt::black, true);
        surface.printLine(heading);
        surface.blankLine();
        surface.setFont(QStringLiteral("Arial"), 9);
        for (const accesslog::Row& row : rows) {
            QStringList cells;
            // Only the first five columns go on the first line, joined by two spaces; the detail
            // follows on its own line with its newlines kept, unlike the grid's one-line form.
            for (int column = 0; column < 5; ++column)
                cells << cellText(row, column);
            surface.printWrapped(cells.join(QStringLiteral("  ")) + u'\n' + row.detail);
        }
    });
}

// The close box does the same as "Esci": each subclass's leave() picks the screen to go back to.
void AccessList::closeBoxClicked() {
    leave();
}

PatientAccesses::PatientAccesses(App& app)
    : AccessList(app, kName, QStringLiteral("Accessi"), false) {}

// The ID is stored before refresh() so that the overridden filter() already uses it. The from
// parameter is unused, and the method always returns true.
bool PatientAccesses::takePatient(const PatientInHand& patient, Screen&) {
    m_patientId = patient.id;
    m_heading->setText(QStringLiteral("Accessi ai dati di %1 %2 (ID %3)")
                           .arg(patient.surname, patient.firstName)
                           .arg(patient.id));
    // The last 24 months unless the user asks otherwise.
    const QDate today = app().clock().today();
    // The period runs from the same day 24 months earlier through today, for example 15/03 of two
    // years ago to today's 15/03.
    m_from->setText(fmt::dateText(today.addMonths(-24)));
    m_to->setText(fmt::dateText(today));
    refresh();
    app().show(*this);
    return true;
}

// The patient in hand replaces any patient in the base filter, but only when the boxes could be
// read; a failed read still gives nothing.
std::optional<accesslog::Filter> PatientAccesses::filter() {
    std::optional<accesslog::Filter> f = AccessList::filter();
    if (f)
        f->patient = m_patientId;
    return f;
}

void PatientAccesses::leave() {
    leaveFor(ScreenId::PatientCard);
}

AccessRegister::AccessRegister(App& app)
    : AccessList(app, kName, QStringLiteral("Registro degli accessi"), true) {
    m_heading->setText(QStringLiteral("Registro degli accessi"));
}

// "Dal" is set to one month ago only while it is empty, so a period the user typed survives the
// next activation. "Al" is left as it is, and an empty "Al" sets no upper bound.
void AccessRegister::activated() {
    if (m_from->text().isEmpty())
        m_from->setText(fmt::dateText(app().clock().today().addMonths(-1)));
    refresh();
}

void AccessRegister::leave() {
    leaveFor(ScreenId::UserAccounts);
}
