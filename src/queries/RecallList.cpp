// SPDX-License-Identifier: GPL-3.0-or-later

#include "queries/RecallList.h"

#include "app/App.h"
#include "common/Clock.h"
#include "common/ItalianFormats.h"
#include "common/OwnerOnly.h"
#include "common/PrintSurface.h"
#include "practice/PatientRecord.h"
#include "practice/RecallMailing.h"
#include "practice/TextFields.h"
#include "store/Database.h"
#include "store/ProgramFolder.h"
#include "store/StoreError.h"
#include "ui/Dialogs.h"
#include "ui/RowListModel.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

namespace {

// Nine columns whose index is the `column` that cellText switches on; print() walks the same
// count.
const QStringList kHeaders{QStringLiteral("Cognome"),  QStringLiteral("Nome"),
                           QStringLiteral("Richiamo"), QStringLiteral("Tipo"),
                           QStringLiteral("Telefono"), QStringLiteral("Cellulare"),
                           QStringLiteral("E-mail"),   QStringLiteral("Ultimo contatto"),
                           QStringLiteral("Consensi")};

// These values are indexes of m_period's items in order: "Questo mese", "Mese prossimo",
// "Scaduti", "Dal ... al".
enum Period { ThisMonth, NextMonth, Overdue, Range };

// The access log's event of a contact made from the list.
const QString kEvent = QStringLiteral("Richiamo");

// The text is empty when the card has no contact yet. Otherwise it joins the local date, the way
// and the outcome, and trim() drops the trailing space an empty outcome would leave.
QString contactText(const recalls::Line& line) {
    if (!line.lastContact)
        return {};
    const recalls::Contact& c = *line.lastContact;
    return QStringLiteral("%1 %2 %3")
        .arg(fmt::dateText(c.when.toLocalTime().date()), recalls::wayName(c.way), c.outcome)
        .trimmed();
}

// Consents are listed in the order SMS, e-mail, post. "nessuno" appears when none of them allows
// contact.
QString consentsText(const recalls::Line& line) {
    using contactconsent::Way;
    QStringList ways;
    for (Way way : {Way::Sms, Way::Email, Way::Post})
        if (line.consents.allows(way))
            ways << contactconsent::wayName(way);
    return ways.isEmpty() ? QStringLiteral("nessuno") : ways.join(QStringLiteral(", "));
}

// Column 8, and any index past it, falls to the default branch and shows the consents.
QString cellText(const recalls::Line& line, int column) {
    switch (column) {
    case 0:
        return line.surname;
    case 1:
        return line.name;
    case 2:
        return fmt::dateText(line.recall);
    case 3:
        return line.kind;
    case 4:
        return line.phone;
    case 5:
        return line.mobile;
    case 6:
        return line.email;
    case 7:
        return contactText(line);
    default:
        return consentsText(line);
    }
}

} // namespace

// The model starts with no rows; refresh() hands it m_list's lines.
RecallList::RecallList(App& app)
    : Screen(app, kName, QStringLiteral("Richiami"))
    , m_model(new RowListModel<recalls::Line>(kHeaders, cellText, this)) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    twips::fixWindowSize(this, 15000, 9000);
    twips::centreOnScreen(this);
    QWidget* client = centralWidget();

    // `left` is the running x position in twips that the three lambdas share. Each caption and
    // control advances it, so the controls lie left to right in call order.
    int left = 240;
    const auto caption = [&](const QString& text, int width, QWidget* buddy) {
        auto* label = new QLabel(text, client);
        twips::place(label, left, 180, width, 300);
        label->setBuddy(buddy);
        // The accessible name drops the "&" mnemonic: "&Periodo" becomes "Periodo". refresh()
        // names "Dal" or "Al" by this in its invalid-date message.
        buddy->setAccessibleName(QString(text).remove(u'&'));
        left += width;
    };
    // Each combo is placed after its caption, followed by a 240-twip gap.
    const auto combo = [&](const QString& text, const QString& name, int captionWidth, int width,
                           const QStringList& items) {
        auto* box = new QComboBox(client);
        box->setObjectName(name);
        box->addItems(items);
        caption(text, captionWidth, box);
        twips::place(box, left, 120, width, 375);
        left += width + 240;
        return box;
    };
    // Each date box is 1200 twips wide, followed by a 160-twip gap.
    const auto line = [&](const QString& text, const QString& name, int captionWidth) {
        auto* edit = new QLineEdit(client);
        edit->setObjectName(name);
        caption(text, captionWidth, edit);
        twips::place(edit, left, 120, 1200, 375);
        left += 1200 + 160;
        return edit;
    };
    m_period = combo(QStringLiteral("&Periodo"), QStringLiteral("cboPeriodo"), 800, 1800,
                     {QStringLiteral("Questo mese"), QStringLiteral("Mese prossimo"),
                      QStringLiteral("Scaduti"), QStringLiteral("Dal ... al")});
    m_from = line(QStringLiteral("Dal"), QStringLiteral("txtDal"), 400);
    m_to = line(QStringLiteral("Al"), QStringLiteral("txtAl"), 300);
    left += 80;
    // The kinds come from the database, and activated() fills this box each time the screen is
    // shown.
    m_kind = combo(QStringLiteral("&Tipo"), QStringLiteral("cboTipo"), 500, 1800, {});
    // The first three entries are fixed; every outcome after them makes refresh() filter on that
    // outcome's text.
    m_state = combo(QStringLiteral("&Contatto"), QStringLiteral("cboContatto"), 900, 1900,
                    QStringList{QStringLiteral("(tutti)"), QStringLiteral("Da contattare"),
                                QStringLiteral("Contattati")} +
                        recalls::outcomes());
    connect(addButton(QStringLiteral("A&ggiorna"), 13200, 90, 1560, 435), &QAbstractButton::clicked,
            this, &RecallList::refresh);
    // The date boxes take input only for "Dal ... al". They start disabled because the first
    // period is "Questo mese".
    connect(m_period, &QComboBox::currentIndexChanged, this, [this](int period) {
        m_from->setEnabled(period == Range);
        m_to->setEnabled(period == Range);
    });
    m_from->setEnabled(false);
    m_to->setEnabled(false);

    m_heading = new QLabel(client);
    m_heading->setObjectName(QStringLiteral("lblIntestazione"));
    twips::place(m_heading, 240, 600, 14520, 300);

    m_grid = new QTableView(client);
    m_grid->setObjectName(QStringLiteral("grdRichiami"));
    m_grid->setAccessibleName(QStringLiteral("Richiami"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Widths in pixels for columns 0 to 7; column 8 stretches as the last section.
    for (const auto& [column, width] : {std::pair{0, 110}, {1, 85}, {2, 72}, {3, 72}, {4, 88},
                                        {5, 88}, {6, 135}, {7, 165}})
        m_grid->setColumnWidth(column, width);
    twips::place(m_grid, 240, 960, 14520, 6420);
    connect(m_grid, &QTableView::doubleClicked, this, &RecallList::openCard);

    // A telephone call is logged with two clicks: the button (or the line's menu), the answer.
    auto* calls = new QMenu(this);
    calls->setObjectName(QStringLiteral("mnuTelefonata"));
    // Each outcome gets an action that captures its text by value, so every action logs its own
    // answer.
    for (const QString& outcome : recalls::outcomes())
        connect(calls->addAction(outcome), &QAction::triggered, this,
                [this, outcome] { logCall(outcome); });
    // addButton's result is cast to QPushButton so that the outcomes' menu can hang from it.
    auto* call =
        static_cast<QPushButton*>(addButton(QStringLiteral("&Telefonata"), 240, 7560, 1560, 435));
    call->setMenu(calls);
    // The menu appears only when the pointer is over a cell, at that point on the screen.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this, calls](const QPoint& at) {
        if (m_grid->indexAt(at).isValid())
            calls->popup(m_grid->viewport()->mapToGlobal(at));
    });

    auto* newDateLabel = new QLabel(QStringLiteral("&Nuova data"), client);
    twips::place(newDateLabel, 2040, 7620, 1000, 300);
    m_newDate = new QLineEdit(client);
    m_newDate->setObjectName(QStringLiteral("txtNuovaData"));
    m_newDate->setAccessibleName(QStringLiteral("Nuova data"));
    newDateLabel->setBuddy(m_newDate);
    twips::place(m_newDate, 3040, 7590, 1200, 375);
    connect(addButton(QStringLiteral("Sposta &richiamo"), 4360, 7560, 1800, 435),
            &QAbstractButton::clicked, this, &RecallList::moveRecall);

    connect(addButton(QStringLiteral("&Lettere"), 6600, 7560, 1300, 435), &QAbstractButton::clicked,
            this, &RecallList::printLetters);
    connect(addButton(QStringLiteral("&Etichette"), 8000, 7560, 1300, 435),
            &QAbstractButton::clicked, this, &RecallList::printLabels);
    auto* firstLabelCaption = new QLabel(QStringLiteral("dall'etichetta"), client);
    twips::place(firstLabelCaption, 9400, 7620, 1150, 300);
    m_firstLabel = new QSpinBox(client);
    m_firstLabel->setObjectName(QStringLiteral("spnEtichetta"));
    m_firstLabel->setAccessibleName(QStringLiteral("Prima etichetta libera"));
    // The range stays 1 to 1 until activated() reads the label sheet.
    m_firstLabel->setRange(1, 1);
    firstLabelCaption->setBuddy(m_firstLabel);
    twips::place(m_firstLabel, 10550, 7590, 700, 375);
    connect(addButton(QStringLiteral("&SMS"), 11400, 7560, 1100, 435), &QAbstractButton::clicked,
            this, &RecallList::writeSms);

    QAbstractButton* settings = addButton(QStringLiteral("&Impostazioni"), 9300, 8160, 1700, 435);
    leadsTo(settings, ScreenId::RecallSettings);
    connect(settings, &QAbstractButton::clicked, this,
            [this] { leaveFor(ScreenId::RecallSettings); });
    connect(addButton(QStringLiteral("St&ampa"), 11145, 8160, 1700, 435), &QAbstractButton::clicked,
            this, &RecallList::print);
    connect(addButton(QStringLiteral("&Esci"), 13060, 8160, 1700, 435), &QAbstractButton::clicked,
            this, [this] { leaveFor(ScreenId::MainMenu); });
}

// The chosen kind's text is kept across the rebuild. If that kind is gone, findText gives -1 and
// std::max selects "(tutti)".
void RecallList::activated() {
    // The kinds may have changed in the settings meanwhile.
    const QString kind = m_kind->currentText();
    m_kind->clear();
    m_kind->addItem(QStringLiteral("(tutti)"));
    try {
        auto db = Database::open(app().databasePath());
        for (const recalls::Kind& k : recalls::kinds(*db))
            m_kind->addItem(k.name);
        const recallmailing::LabelSheet sheet = recallmailing::labelSheet(*db);
        // The first free label can be any position on one sheet; for example, 8 rows by 3 columns
        // allow 1 to 24.
        m_firstLabel->setRange(1, sheet.rows * sheet.columns);
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
    m_kind->setCurrentIndex(std::max(0, m_kind->findText(kind)));
    refresh();
}

// The result is false when a typed date is invalid or the query fails, and in those cases the list
// and heading stay as they were.
bool RecallList::refresh() {
    const QDate today = app().clock().today();
    recalls::Filter filter;
    switch (m_period->currentIndex()) {
    case ThisMonth:
        filter.period = recalls::thisMonth(today);
        break;
    case NextMonth:
        filter.period = recalls::nextMonth(today);
        break;
    case Overdue:
        filter.period = recalls::overdue(today);
        break;
    default:
        // For "Dal ... al", a blank box leaves that bound as Filter sets it. An unreadable date
        // stops the refresh with a message naming the box.
        for (auto [box, date] :
             {std::pair{m_from, &filter.period.from}, {m_to, &filter.period.to}}) {
            if (box->text().trimmed().isEmpty())
                continue;
            const std::optional<QDate> typed = fmt::parseDate(box->text());
            if (!typed) {
                app().dialogs().inform(this, QStringLiteral("La data indicata in %1 non è valida.")
                                                 .arg(box->accessibleName()));
                return false;
            }
            *date = *typed;
        }
    }
    // Index 0 is "(tutti)", so no kind filter is set.
    if (m_kind->currentIndex() > 0)
        filter.kind = m_kind->currentText();
    const int state = m_state->currentIndex();
    // 0 means any card, 1 not yet contacted, 2 contacted, and every later index is a specific
    // outcome whose text goes in filter.outcome.
    filter.state = state == 0   ? recalls::ContactState::Any
                   : state == 1 ? recalls::ContactState::NotContacted
                   : state == 2 ? recalls::ContactState::Contacted
                                : recalls::ContactState::Outcome;
    filter.outcome = state > 2 ? m_state->currentText() : QString();
    try {
        m_list = recalls::list(*Database::open(app().databasePath()), filter);
    } catch (const StoreError& error) {
        reportStoreError(error);
        return false;
    }
    // The model reads m_list.lines through this pointer, so whenever m_list is replaced the rows
    // have to be handed over again.
    m_model->setRows(&m_list.lines);
    // The heading counts the cards left out, for example: "12 richiami: Questo mese (non elencati:
    // 2 schede archiviate, 1 "Non contattare")".
    QStringList left;
    if (m_list.archived)
        left << QStringLiteral("%1 schede archiviate").arg(m_list.archived);
    if (m_list.doNotContact)
        left << QStringLiteral("%1 \"Non contattare\"").arg(m_list.doNotContact);
    if (m_list.notDates)
        left << QStringLiteral("%1 con una data di richiamo non valida").arg(m_list.notDates);
    m_heading->setText(
        QStringLiteral("%1 richiami: %2").arg(m_list.lines.size()).arg(m_period->currentText()) +
        (left.isEmpty()
             ? QString()
             : QStringLiteral(" (non elencati: %1)").arg(left.join(QStringLiteral(", ")))));
    return true;
}

// Rows are sorted so the lines follow the list's order, whatever order they were clicked in. A row
// past the end of m_list is skipped.
QList<recalls::Line> RecallList::selectedLines() const {
    QList<int> rows;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    QList<recalls::Line> lines;
    for (int row : rows)
        if (row < m_list.lines.size())
            lines << m_list.lines[row];
    return lines;
}

// Any earlier selection is cleared, then each given row is selected whole.
void RecallList::selectLines(const QList<int>& rows) {
    m_grid->clearSelection();
    for (int row : rows)
        m_grid->selectionModel()->select(m_model->index(row, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QString RecallList::userName() const {
    return app().user() ? app().user()->name : QString();
}

void RecallList::openCard(const QModelIndex& index) {
    if (index.isValid() && index.row() < m_list.lines.size())
        leaveForCard(m_list.lines[index.row()].id);
}

// Every selected line gets the same outcome, by telephone.
void RecallList::logCall(const QString& outcome) {
    const QList<recalls::Line> lines = selectedLines();
    if (lines.isEmpty()) {
        app().dialogs().inform(this, QStringLiteral("Selezionare il paziente chiamato."));
        return;
    }
    logContacts(lines, recalls::Way::Phone, {}, outcome);
}

// The whole batch runs in one transaction and shares one timestamp. `texts` may be shorter than
// `lines`; value(i) then gives an empty text, as for calls.
void RecallList::logContacts(const QList<recalls::Line>& lines, recalls::Way way,
                             const QStringList& texts, const QString& outcome) {
    try {
        auto db = Database::open(app().databasePath());
        Transaction tx(*db);
        const QDateTime now = app().clock().now();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            recalls::logContact(*db, {lines[i].id, now, way, texts.value(i), outcome, userName()});
            // The access log's row goes with the contact's, or neither is kept.
            if (!app().recordEvent(kEvent, lines[i].id,
                                   QStringLiteral("%1: %2").arg(recalls::wayName(way), outcome)))
                return;
        }
        tx.commit();
    } catch (const StoreError& error) {
        reportStoreError(error);
        return;
    }
    // The refresh shows the new "Ultimo contatto" and applies the contact filters again.
    refresh();
}

void RecallList::moveRecall() {
    const QList<recalls::Line> lines = selectedLines();
    if (lines.isEmpty()) {
        app().dialogs().inform(this, QStringLiteral("Selezionare i richiami da spostare."));
        return;
    }
    // An empty or unreadable date stops here before any card is touched.
    const std::optional<QDate> date = fmt::parseDate(m_newDate->text());
    if (!date) {
        app().dialogs().inform(this, QStringLiteral("Scrivere la nuova data del richiamo "
                                                    "(gg/mm/aaaa) in \"Nuova data\"."));
        return;
    }
    // Through the patient record, so the card shows the new date if it is the one in hand.
    CardColumns& cards = patientRecord();
    // Cards are written one at a time; a StoreError stops the loop at that card, and the list is
    // refreshed either way.
    try {
        for (const recalls::Line& line : lines)
            cards.writeColumn(line.id, QStringLiteral("Data richiamo"), fmt::dateText(*date));
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
    refresh();
}

// The result is the selected lines the way can reach; `what` is the subject of the message listing
// the skipped ones. With nothing selected, the result is empty and the user is told so.
QList<recalls::Line> RecallList::reachable(recalls::Way way, const QString& what) {
    const QList<recalls::Line> selected = selectedLines();
    if (selected.isEmpty()) {
        app().dialogs().inform(this,
                               QStringLiteral("Selezionare le righe dei pazienti da contattare."));
        return {};
    }
    const recallmailing::Reach reach = recallmailing::reachable(selected, way);
    if (!reach.skipped.isEmpty())
        app().dialogs().inform(this, QStringLiteral("%1 non sono per questi pazienti (%2):\n%3")
                                         .arg(what)
                                         .arg(reach.skipped.size())
                                         .arg(recallmailing::skippedText(reach.skipped)));
    return reach.lines;
}

// The letter's text is read once. When print() returns false nothing is logged; otherwise each
// contact records the letter filled with that card's values and the same day.
void RecallList::printLetters() {
    const QList<recalls::Line> lines =
        reachable(recalls::Way::Letter, QStringLiteral("Le lettere"));
    if (lines.isEmpty())
        return;
    const QDate today = app().clock().today();
    try {
        auto db = Database::open(app().databasePath());
        const QString letter = recallmailing::text(*db, recallmailing::kLetterKey);
        if (!app().print(this, [&](PrintSurface& surface) {
                recallmailing::printLetters(surface, *db, lines, letter, today);
            }))
            return;
        QStringList texts;
        for (const recalls::Line& line : lines)
            texts << textfields::fill(letter, textfields::cardValues(*db, line.id, today));
        logContacts(lines, recalls::Way::Letter, texts, recalls::kSent);
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
}

// Printing labels logs no contact. The first label printed is the position chosen in
// "dall'etichetta".
void RecallList::printLabels() {
    // Labels go on the letters' envelopes: the same consent and address.
    const QList<recalls::Line> lines =
        reachable(recalls::Way::Letter, QStringLiteral("Le etichette"));
    if (lines.isEmpty())
        return;
    try {
        const recallmailing::LabelSheet sheet =
            recallmailing::labelSheet(*Database::open(app().databasePath()));
        const int start = m_firstLabel->value();
        app().print(this, [&](PrintSurface& surface) {
            recallmailing::printLabels(surface, sheet, lines, start);
        });
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
}

// The file name carries the time to the second, yyyyMMdd_HHmmss, so each run writes a new file in
// the "Richiami" folder.
void RecallList::writeSms() {
    const QList<recalls::Line> lines = reachable(recalls::Way::Sms, QStringLiteral("Gli SMS"));
    if (lines.isEmpty())
        return;
    const QDate today = app().clock().today();
    const QString folder = app().folder().file(QStringLiteral("Richiami"));
    const QString path =
        QStringLiteral("%1/SMS_%2.csv")
            .arg(folder, app().clock().now().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    try {
        auto db = Database::open(app().databasePath());
        const QString message = recallmailing::text(*db, recallmailing::kSmsKey);
        QString error;
        // The first problem wins: the folder, then writeSmsFile's own message, then a general one.
        // A successful write clears anything it left in `error`.
        if (!owneronly::ensureFolder(folder))
            error = QStringLiteral("impossibile creare la cartella ") +
                    QDir::toNativeSeparators(folder);
        else if (recallmailing::writeSmsFile(path, *db, lines, message, today, &error))
            error.clear();
        else if (error.isEmpty())
            error = QStringLiteral("impossibile scrivere il file");
        if (!error.isEmpty()) {
            app().dialogs().inform(this,
                                   QStringLiteral("File degli SMS non scritto: %1").arg(error),
                                   Dialogs::Icon::Warning);
            return;
        }
        // Contacts are logged only once the file is written, each with the message filled for that
        // card.
        QStringList texts;
        for (const recalls::Line& line : lines)
            texts << textfields::fill(message, textfields::cardValues(*db, line.id, today));
        logContacts(lines, recalls::Way::Sms, texts, recalls::kSent);
        app().dialogs().inform(this, QStringLiteral("%1 SMS nel file da dare al servizio SMS:\n%2")
                                         .arg(lines.size())
                                         .arg(QDir::toNativeSeparators(path)));
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
}

// The whole current list is printed, not only the selected rows. Heading and lines are copied
// first so that the printing code reads fixed values.
bool RecallList::print() {
    const QString heading = m_heading->text();
    const QList<recalls::Line> lines = m_list.lines;
    return app().print(this, [&heading, &lines](PrintSurface& surface) {
        surface.setFont(QStringLiteral("Arial"), 12, false, Qt::black, true);
        surface.printLine(QStringLiteral("Richiami"));
        surface.setFont(QStringLiteral("Arial"), 9);
        surface.printWrapped(heading);
        surface.blankLine();
        for (const recalls::Line& line : lines) {
            QStringList cells;
            // Empty cells are left out, and the remaining cells of a line are joined with two
            // spaces.
            for (int column = 0; column < kHeaders.size(); ++column)
                if (const QString cell = cellText(line, column); !cell.isEmpty())
                    cells << cell;
            surface.printWrapped(cells.join(QStringLiteral("  ")));
        }
    });
}

void RecallList::closeBoxClicked() {
    leaveFor(ScreenId::MainMenu);
}
