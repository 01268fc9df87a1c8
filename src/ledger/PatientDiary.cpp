// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/PatientDiary.h"

#include "app/App.h"
#include "common/Clock.h"
#include "common/PrintSurface.h"
#include "ledger/EndOfCycleSheet.h"
#include "ledger/GridPrint.h"
#include "ledger/TreatmentEntry.h"
#include "practice/Ledger.h"
#include "practice/PatientFigures.h"
#include "practice/PatientInHand.h"
#include "practice/PatientRecord.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "store/StoreError.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/Logo.h"
#include "ui/NotYet.h"
#include "ui/RecordsetTableModel.h"
#include "ui/Twips.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

namespace {

// The order sets the grid columns: the three amounts are adjacent as charged, paid, invoiced,
// which computeFigures reads as kChargedColumn plus 0, 1 and 2. Fatti.ID is the column that
// openRow reads through kIdColumn.
const QString kColumns = QStringLiteral(
    "Fatti.Data, Fatti.\"Prestazione eseguita\", Fatti.Dovuto, Fatti.Pagato, Fatti.Fatturato, "
    "Fatti.ID, Fatti.CodicePaziente, Fatti.Nome, Fatti.Cognome");
const QColor kGridBackground(128, 255, 255);
const QColor kModifyBackground(128, 128, 255);

// The grid's header row: column 5 carries its light blue background.
class DiaryGridModel : public RecordsetTableModel {
public:
    using RecordsetTableModel::RecordsetTableModel;
    // For the ID column only, the header text becomes kModifyHeader with its own background; every
    // other section and role comes from the base model.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && section == PatientDiary::kIdColumn) {
            if (role == Qt::DisplayRole)
                return PatientDiary::kModifyHeader;
            if (role == Qt::BackgroundRole)
                return kModifyBackground;
        }
        return RecordsetTableModel::headerData(section, orientation, role);
    }
};

// A button with its picture above its caption.
QToolButton* pictureButton(QWidget* parent, const QString& caption, int left, int top, int width,
                           int height) {
    // The caption also serves as the object name and the accessible name; position and size are
    // given in twips.
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setObjectName(caption);
    button->setAccessibleName(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(24, 24));
    twips::place(button, left, top, width, height);
    return button;
}

} // namespace

// The card, notes and log helpers are all built from the same patientRecord().
PatientDiary::PatientDiary(App& app)
    : Screen(app, kName, QStringLiteral("Diario"))
    , m_rows(new Recordset(this))
    , m_card(patientRecord())
    , m_notes(patientRecord())
    , m_log(patientRecord()) {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("frmOrn_client"));
    // The filter on the client area lets eventFilter catch clicks on the window background.
    client->installEventFilter(this);
    setCentralWidget(client);
    buildMenus();
    fixClientSize(12105, 10260);
    twips::centreOnScreen(this);

    m_name = new QLabel(client);
    m_name->setObjectName(QStringLiteral("Nome"));
    m_name->setAccessibleName(QStringLiteral("Nome"));
    m_name->setFont(layoutFont(QStringLiteral("Verdana"), 9.75));
    twips::place(m_name, 240, 1200, 3135, 375);
    m_surname = new QLabel(client);
    m_surname->setObjectName(QStringLiteral("Cognome"));
    m_surname->setAccessibleName(QStringLiteral("Cognome"));
    m_surname->setFont(layoutFont(QStringLiteral("Verdana"), 9));
    twips::place(m_surname, 240, 1680, 3015, 375);
    // Left clicks on either name label are caught by eventFilter and open the patient card.
    for (QLabel* label : {m_name, m_surname})
        label->installEventFilter(this);

    buildToolbar(client);
    QToolButton* entry =
        pictureButton(client, QStringLiteral("Inserimento dati"), 3120, 1080, 1335, 975);
    entry->setStyleSheet(QStringLiteral(
        "QToolButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, "
        "stop:1 #00ffff); border: 1px solid #008080; }"));
    entry->setIcon(glyphIcon(QStringLiteral("+"), QColor(0, 128, 128)));
    entry->setIconSize(QSize(32, 32));
    leadsTo(entry, ScreenId::TreatmentEntry);
    connect(entry, &QAbstractButton::clicked, this, &PatientDiary::newEntry);
    buildFigures(client);
    buildGrid(client);
}

// Maps a command member to the window it opens, comparing member pointers. Print, card, menu,
// search and any other command give nullopt, so their buttons get no leadsTo.
std::optional<ScreenId> PatientDiary::windowOf(void (PatientDiary::*command)()) {
    const std::pair<void (PatientDiary::*)(), ScreenId> windows[] = {
        {&PatientDiary::goToEstimate, ScreenId::Estimate},
        {&PatientDiary::goToClinicalRecord, ScreenId::ClinicalRecord},
        {&PatientDiary::goToInvoice, ScreenId::Invoice},
        {&PatientDiary::goToWorksChart, ScreenId::WorksChart},
        {&PatientDiary::goToArchive, ScreenId::PhotoArchive},
        {&PatientDiary::goToPrescriptions, ScreenId::Prescriptions},
        {&PatientDiary::newEntry, ScreenId::TreatmentEntry}};
    for (const auto& [known, window] : windows)
        if (command == known)
            return window;
    return std::nullopt;
}

void PatientDiary::buildToolbar(QWidget* client) {
    m_toolbar = new QWidget(client);
    m_toolbar->setObjectName(QStringLiteral("Toolbar"));
    m_toolbar->installEventFilter(this);
    twips::place(m_toolbar, 0, 0, 11775, 855);
    const struct {
        const char* caption;
        int left;
        const char* tip;
        const char* mark;
        QColor colour;
        void (PatientDiary::*command)();
    } buttons[] = {
        {"Preventivo", 240, "Preventivo", "€", QColor(0x6a, 0x1b, 0x9a),
         &PatientDiary::goToEstimate},
        {"Stampa", 1215, "Stampa", "P", QColor(0x45, 0x5a, 0x64), &PatientDiary::print},
        {"Cartella  Cl.", 2190, "Cartella clinica", "CC", QColor(0x45, 0x5a, 0x64),
         &PatientDiary::goToClinicalRecord},
        {"Scheda", 3165, "Scheda", "S", QColor(0x15, 0x65, 0xc0), &PatientDiary::goToCard},
        {"Menu", 4140, "Menu", "M", QColor(0x37, 0x47, 0x4f), &PatientDiary::goToMenu},
        {"Fattura", 5115, "Fattura", "F", QColor(0xef, 0x6c, 0x00), &PatientDiary::goToInvoice},
        {"Memo", 6090, "Lavori eseguiti e da eseguire ", "52", QColor(0x2e, 0x7d, 0x32),
         &PatientDiary::goToWorksChart},
        {"Cerca", 7065, "Cerca", "?", QColor(0x15, 0x65, 0xc0), &PatientDiary::goToSearch},
        {"Immagini", 8040, "Importa file di immagine", "▣", QColor(0x00, 0x83, 0x8f),
         &PatientDiary::goToArchive},
    };
    // Each button's tooltip text doubles as its accessible name. A null command would leave the
    // button as not yet available instead of connecting it.
    for (const auto& b : buttons) {
        auto* button = pictureButton(m_toolbar, QString::fromUtf8(b.caption), b.left, 0, 975, 855);
        button->setIcon(glyphIcon(QString::fromUtf8(b.mark), b.colour));
        button->setToolTip(QString::fromUtf8(b.tip));
        button->setAccessibleName(QString::fromUtf8(b.tip));
        if (b.command)
            connect(button, &QAbstractButton::clicked, this, b.command);
        else
            notYetAvailable(button);
        if (const std::optional<ScreenId> target = windowOf(b.command))
            leadsTo(button, *target);
    }
    auto* converter = new QPushButton(m_toolbar);
    converter->setObjectName(QStringLiteral("Euroconvertitore"));
    converter->setToolTip(QStringLiteral("Euroconvertitore"));
    converter->setAccessibleName(QStringLiteral("Euroconvertitore"));
    converter->setIcon(glyphIcon(QStringLiteral("L/€"), QColor(0x00, 0x60, 0x30)));
    converter->setIconSize(QSize(32, 32));
    // The converter button lies over the toolbar's last picture button, as the layout places it.
    twips::place(converter, 9015, 120, 735, 615);
    connect(converter, &QAbstractButton::clicked, this, &PatientDiary::goToConverter);
    auto* product = new QLabel(QStringLiteral("Corvella"), m_toolbar);
    product->setObjectName(QStringLiteral("Corvella"));
    product->setFont(layoutFont(QStringLiteral("MS Sans Serif"), 18, true, true));
    product->setStyleSheet(QStringLiteral("color: #800080;"));
    twips::place(product, 9840, 120, 1935, 615);
}

// Each figure gets a bold label and a read-only box 1560 twips to its right, the label being the
// box's buddy. The new box is stored through the member pointer in the table.
void PatientDiary::buildFigures(QWidget* client) {
    const struct {
        const char* caption;
        int left;
        int top;
        QLineEdit** box;
    } figures[] = {
        {"Totale dovuto", 8640, 1200, &m_charged},  {"Totale Pagato", 8640, 1560, &m_paid},
        {"Deve a saldo", 8640, 1920, &m_balance},   {"Totale Fatturato", 4560, 1200, &m_invoiced},
        {"Da fatturare", 4560, 1560, &m_toInvoice},
    };
    for (const auto& f : figures) {
        const QString caption = QString::fromUtf8(f.caption);
        auto* label = new QLabel(caption, client);
        label->setFont(layoutFont(QStringLiteral("MS Sans Serif"), 8.25, true));
        twips::place(label, f.left, f.top, 1455, 255);
        auto* box = new QLineEdit(client);
        box->setObjectName(caption);
        box->setAccessibleName(caption);
        box->setReadOnly(true);
        box->setFont(layoutFont(QStringLiteral("MS Sans Serif"), 9.75, true));
        // Only the balance box is purple.
        box->setStyleSheet(f.box == &m_balance ? QStringLiteral("color: #800080;")
                                               : QStringLiteral("color: black;"));
        label->setBuddy(box);
        twips::place(box, f.left + 1560, f.top, 1575, 255);
        *f.box = box;
    }
}

void PatientDiary::buildGrid(QWidget* client) {
    // The model reads the recordset m_rows directly; cells cannot be edited from the grid.
    m_model = new DiaryGridModel(*m_rows, this);
    m_grid = new QTableView(client);
    m_grid->setObjectName(QStringLiteral("Griglia"));
    m_grid->setAccessibleName(QStringLiteral("Prestazioni"));
    m_grid->setModel(m_model);
    m_grid->verticalHeader()->hide();
    // Only the start of the "Modifica" header shows beside the amounts.
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setStyleSheet(
        QStringLiteral("QTableView { background: %1; }").arg(kGridBackground.name()));
    twips::place(m_grid, 225, 2160, 11655, 7950);
    // Only the "Modifica" column opens a row: a number in another cell is never a row's ID.
    auto open = [this](const QModelIndex& index) {
        if (index.isValid() && index.column() == kIdColumn)
            openRow(index.row());
    };
    connect(m_grid, &QTableView::clicked, this, open);
    connect(m_grid, &QTableView::doubleClicked, this, open);
}

void PatientDiary::buildMenus() {
    m_fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    m_fileMenu->setObjectName(QStringLiteral("&File"));
    // From the menu, card and menu also hide the treatment entry; the toolbar buttons for them
    // keep it shown.
    connect(addMenuItem(m_fileMenu, QStringLiteral("&Scheda")), &QAction::triggered, this, [this] {
        goToCard();
        hideEntry();
    });
    QAction* clinical = addMenuItem(m_fileMenu, QStringLiteral("&Cartella clinica"));
    leadsTo(clinical, ScreenId::ClinicalRecord);
    connect(clinical, &QAction::triggered, this, &PatientDiary::goToClinicalRecord);
    connect(addMenuItem(m_fileMenu, QStringLiteral("&Elenco")), &QAction::triggered, this,
            &PatientDiary::goToList);
    connect(addMenuItem(m_fileMenu, QStringLiteral("Ce&rca")), &QAction::triggered, this,
            &PatientDiary::goToSearch);
    connect(addMenuItem(m_fileMenu, QStringLiteral("&Menu")), &QAction::triggered, this, [this] {
        goToMenu();
        hideEntry();
    });
    QAction* entry = addMenuItem(m_fileMenu, QStringLiteral("Inserimento Dati"));
    entry->setShortcut(Qt::Key_F1);
    leadsTo(entry, ScreenId::TreatmentEntry);
    connect(entry, &QAction::triggered, this, &PatientDiary::newEntry);
    QAction* memo = addMenuItem(m_fileMenu, QStringLiteral("Memorandum"));
    memo->setShortcut(Qt::Key_F2);
    leadsTo(memo, ScreenId::WorksChart);
    connect(memo, &QAction::triggered, this, &PatientDiary::goToWorksChart);
    QAction* estimate = addMenuItem(nullptr, QStringLiteral("&Preventivo"));
    leadsTo(estimate, ScreenId::Estimate);
    connect(estimate, &QAction::triggered, this, &PatientDiary::goToEstimate);
    QAction* prescriptions = addMenuItem(nullptr, QStringLiteral("&Ricettario"));
    leadsTo(prescriptions, ScreenId::Prescriptions);
    connect(prescriptions, &QAction::triggered, this, &PatientDiary::goToPrescriptions);
    connect(addMenuItem(nullptr, QStringLiteral("&Foglio di Fine Ciclo")), &QAction::triggered,
            this, &PatientDiary::askAndPrintEndOfCycleSheet);
    connect(addMenuItem(nullptr, QStringLiteral("&Stampa griglia")), &QAction::triggered, this,
            &PatientDiary::printGrid);
}

void PatientDiary::load() {
    // Points the recordset at the current database before the first query.
    m_rows->setDatabaseName(app().databasePath());
    requery();
}

void PatientDiary::activated() {
    // The toolbar is raised over the other client widgets, then rows and figures are read again on
    // every activation.
    m_toolbar->raise();
    requery();
}

// Only records the patient and hides the diary; the rows are read on the next activation.
void PatientDiary::followPatient(const PatientInHand& patient) {
    setPatient(patient.id, patient.firstName, patient.surname);
    app().hide(*this);
}

void PatientDiary::setPatient(qint64 id, const QString& name, const QString& surname) {
    m_patientId = id;
    m_name->setText(name);
    m_surname->setText(surname);
}

QString PatientDiary::patientName() const {
    return m_name->text();
}

QString PatientDiary::patientSurname() const {
    return m_surname->text();
}

QString PatientDiary::balanceDueText() const {
    return m_balance->text();
}

// A missing patient (id 0 or less) binds an empty parameter. On a store error, the message is
// shown and the grid and figures keep their old contents.
void PatientDiary::requery() {
    try {
        m_rows->setDatabaseName(app().databasePath());
        m_rows->setRecordSource(ledger::patientSelect(kColumns),
                                {m_patientId > 0 ? QString::number(m_patientId) : QString()});
        m_rows->refresh();
    } catch (const StoreError& error) {
        reportStoreError(error);
        return;
    }
    m_model->reload();
    // Twip widths for the first six columns, the last being the ID column; any further columns
    // keep the view's width.
    const int widths[] = {1000, 6900, 900, 900, 900, 4000};
    for (int c = 0; c < int(std::size(widths)); ++c)
        m_grid->setColumnWidth(c, twips::toPixels(widths[c]));
    computeFigures();
}

// With no rows or no patient, the figures stay empty and the boxes are cleared. Otherwise the sums
// come from the rows in hand or, when a value is unreadable, from the engine. The diary then
// writes the debtor mark and the to-invoice text to the patient card.
void PatientDiary::computeFigures() {
    Figures f;
    PatientFigures sums;
    ledger::UnreadableRows unreadable;
    if (m_rows->recordCount() > 0 && m_patientId > 0) {
        // The rows just read are summed where they lie; only a value that cannot be read as an
        // amount sends the figures to the engine, which leaves it out and names its rows.
        const std::optional<AmountSum> charged = m_rows->sumOfAmounts(kChargedColumn);
        const std::optional<AmountSum> paid = m_rows->sumOfAmounts(kChargedColumn + 1);
        const std::optional<AmountSum> invoiced = m_rows->sumOfAmounts(kChargedColumn + 2);
        // All three column sums must read; one failure sends all three to the engine.
        if (charged && paid && invoiced) {
            sums.rows = m_rows->recordCount();
            sums.charged = *charged;
            sums.paid = *paid;
            sums.invoiced = *invoiced;
        } else {
            const qint64 id = m_patientId;
            try {
                sums = patientFigures(*m_rows->database(), id);
                unreadable = ledger::unreadableRows(*m_rows->database(), ledger::patientRows(id),
                                                    sums.unreadableColumns);
            } catch (const StoreError& error) {
                reportStoreError(error);
                // A failure here returns before the boxes change and before any write to the card.
                return;
            }
        }
        f.charged = sums.charged;
        f.paid = sums.paid;
        f.invoiced = sums.invoiced;
        f.balanceDue = sums.balanceDue();
        f.toInvoice = sums.toInvoice();
    }
    m_figures = f;
    moneyfigures::show(m_charged, f.charged);
    moneyfigures::show(m_paid, f.paid);
    moneyfigures::show(m_invoiced, f.invoiced);
    // A negative balance, when more is paid than charged, shows a blank box instead of a negative
    // amount.
    moneyfigures::show(m_balance,
                       f.balanceDue < AmountSum{} ? std::nullopt : std::optional(f.balanceDue));
    moneyfigures::show(m_toInvoice, f.toInvoice);
    // On the in-place path, unreadable is left empty.
    m_unreadable.tell(app().dialogs(), this, unreadable);
    // No patient, no writes.
    if (m_patientId <= 0)
        return;
    // A missing sum counts as zero, so the patient is a debtor only when charged exceeds paid.
    // "daf" gets the to-invoice box's text as shown.
    const bool debtor = f.charged.value_or(AmountSum{}) > f.paid.value_or(AmountSum{});
    const qint64 id = m_patientId;
    try {
        m_card.writeColumn(id, QStringLiteral("BOLLO"),
                           debtor ? QStringLiteral("DEVE") : QString());
        m_card.writeColumn(id, QStringLiteral("daf"), m_toInvoice->text());
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
}

// Needs a patient and leave to open the entry window. A new entry is application-modal, while
// opening an existing row in openRow is not.
void PatientDiary::newEntry() {
    if (m_patientId <= 0 || !app().mayOpen(ScreenId::TreatmentEntry))
        return;
    TreatmentEntry& entry = app().screen<TreatmentEntry>();
    if (!entry.startNew(m_patientId, patientName(), patientSurname()))
        return;
    entry.setWindowModality(Qt::ApplicationModal);
    app().show(entry);
}

void PatientDiary::openRow(int gridRow) {
    const QModelIndex index = m_model->index(gridRow, kIdColumn);
    bool isNumber = false;
    // The ID is parsed from the cell's text; a non-numeric cell opens nothing.
    const qint64 id = m_model->data(index).toString().toLongLong(&isNumber);
    if (!isNumber || !app().mayOpen(ScreenId::TreatmentEntry))
        return;
    TreatmentEntry& entry = app().screen<TreatmentEntry>();
    if (!entry.openRow(id))
        return;
    entry.setWindowModality(Qt::NonModal);
    app().show(entry);
}

void PatientDiary::hideEntry() {
    app().hideIfLoaded(ScreenId::TreatmentEntry);
}

// The target is shown before this window hides. Card and menu pass false and keep the entry window
// open.
void PatientDiary::leaveFor(Screen& target, bool alsoHideEntry) {
    app().show(target);
    app().hide(*this);
    if (alsoHideEntry)
        hideEntry();
}

void PatientDiary::goToCard() {
    leaveFor(app().screen(ScreenId::PatientCard), false);
}

void PatientDiary::goToMenu() {
    leaveFor(app().screen(ScreenId::MainMenu), false);
}

void PatientDiary::goToList() {
    leaveFor(app().screen(ScreenId::PatientList));
}

void PatientDiary::goToSearch() {
    leaveFor(app().screen(ScreenId::PatientSearch));
}

// False without a patient; otherwise depends on the app finding that patient's card.
bool PatientDiary::positionCard() {
    return m_patientId > 0 && app().standOnPatient(m_patientId);
}

PatientInHand PatientDiary::patient() const {
    return {.id = m_patientId, .surname = patientSurname(), .firstName = patientName()};
}

// The diary and the entry window hide only after both positioning and opening succeed.
void PatientDiary::openOnPatient(ScreenId target) {
    if (!positionCard() || !app().openForPatient(target, patient(), *this))
        return;
    app().hide(*this);
    hideEntry();
}

void PatientDiary::goToClinicalRecord() {
    openOnPatient(ScreenId::ClinicalRecord);
}

void PatientDiary::goToWorksChart() {
    openOnPatient(ScreenId::WorksChart);
}

void PatientDiary::goToArchive() {
    openOnPatient(ScreenId::PhotoArchive);
}

void PatientDiary::goToConverter() {
    leaveFor(app().screen(ScreenId::EuroConverter));
}

void PatientDiary::print() {
    printWindow();
}

void PatientDiary::goToEstimate() {
    // The estimate replaces the diary; invoice and prescriptions open while the diary stays shown.
    if (patient().isStored() && app().openForPatient(ScreenId::Estimate, patient(), *this))
        app().hide(*this);
}

void PatientDiary::goToInvoice() {
    if (patient().isStored())
        app().openForPatient(ScreenId::Invoice, patient(), *this);
}

void PatientDiary::goToPrescriptions() {
    if (patient().isStored())
        app().openForPatient(ScreenId::Prescriptions, patient(), *this);
}

void PatientDiary::printGrid() {
    // Widths come from the view for every model column, so the printout matches the screen and
    // widthsOf never has to measure.
    QList<int> widths;
    for (int c = 0; c < m_model->columnCount(); ++c)
        widths << m_grid->columnWidth(c);
    app().print(this, [&](PrintSurface& surface) {
        gridprint::draw(surface, {m_model, widths, m_grid->font()}, patientName(),
                        patientSurname());
    });
}

void PatientDiary::askAndPrintEndOfCycleSheet() {
    if (app().dialogs().askYesNo(this, QStringLiteral(" Vuoi stampare il foglio di fine ciclo?")))
        printEndOfCycleSheet(endofcycle::Form::Diary);
}

// The sheet takes names and balance from the boxes on screen and the practice header fresh from
// Setup. The estimate log entry is written only when printing reports success, so a cancelled
// print leaves no entry.
void PatientDiary::printEndOfCycleSheet(endofcycle::Form form) {
    const qint64 id = m_patientId;
    if (id <= 0)
        return;
    endofcycle::Sheet sheet;
    sheet.firstName = patientName();
    sheet.surname = patientSurname();
    sheet.balance = balanceDueText();
    sheet.now = app().clock().now();
    try {
        endofcycle::readPractice(*Database::open(app().databasePath()), sheet);
        sheet.clinicalNotes = m_notes.notesOf(id);
    } catch (const StoreError& error) {
        reportStoreError(error);
        return;
    }
    if (!app().print(this, [&](PrintSurface& s) { endofcycle::draw(s, sheet, form); }))
        return;
    try {
        m_log.logToEstimate(id, endofcycle::logEntry(sheet.now.date(), sheet.balance));
    } catch (const StoreError& error) {
        // A failed log write is reported, but the printed sheet stands.
        reportStoreError(error);
    }
}

void PatientDiary::closeBoxClicked() {
    leaveFor(app().screen(ScreenId::PatientCard));
}

// A right click on the background or toolbar pops up the File menu. A left click on the background
// or either name label opens the card. Both are consumed; every other event goes to Screen.
bool PatientDiary::eventFilter(QObject* watched, QEvent* event) {
    const bool background = watched == centralWidget();
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton && (background || watched == m_toolbar)) {
            m_fileMenu->popup(mouse->globalPosition().toPoint());
            return true;
        }
        if (mouse->button() == Qt::LeftButton &&
            (background || watched == m_name || watched == m_surname)) {
            goToCard();
            return true;
        }
    }
    return Screen::eventFilter(watched, event);
}

bool PatientDiary::takePatient(const PatientInHand& patient, Screen&) {
    // A patient that is not stored gets id 0, so the diary shows no rows or figures and writes
    // nothing; the call always returns true.
    setPatient(patient.isStored() ? patient.id : 0, patient.firstName, patient.surname);
    app().show(*this);
    return true;
}
