// SPDX-License-Identifier: GPL-3.0-or-later

#include "documents/Estimate.h"

#include "app/App.h"
#include "common/Clock.h"
#include "common/ItalianFormats.h"
#include "common/PrintSurface.h"
#include "common/TextLines.h"
#include "documents/EstimateDocument.h"
#include "practice/PatientInHand.h"
#include "practice/PatientLists.h"
#include "practice/PatientRecord.h"
#include "practice/PriceList.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "store/StoreError.h"
#include "ui/Binder.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/LayoutTable.h"
#include "ui/LengthLimit.h"
#include "ui/OdontogramPainter.h"
#include "ui/RefillingComboBox.h"
#include "ui/StoreMessages.h"
#include "ui/ToothSlots.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStringListModel>
#include <QTextEdit>
#include <functional>

namespace {

using form::Item;
using form::Kind;

// The estimate's lines are the card's works-to-do list.
constexpr patientlists::Kind kLines = patientlists::Kind::WorksToDo;

// Item colours: pink behind the practice header lines, light blue behind the agreed-estimate
// caption and boxes, and blue for the two captions that sit over the list and the free text.
const QColor kPink(0xFF, 0xC0, 0xFF);
const QColor kLightBlue(0xC0, 0xE0, 0xFF);
const QColor kBlue(0x00, 0x00, 0xFF);
// Button faces used by the button table in buildForm: blue for the two list buttons, dark red for
// the two that write to the chart.
const QString kBlueFace = QStringLiteral("QPushButton { background: #2040c0; color: white; }");
const QString kDarkRedFace = QStringLiteral("QPushButton { background: #8b0000; color: white; }");

// Fixed window size, passed to twips::fixSize; every left, top, width and height in the item
// tables below uses the same twips units.
constexpr int kWindowWidth = 12255;
constexpr int kWindowHeight = 8985;

// The patient's row: bound controls.
QList<Item> patientItems() {
    // The agreement style is also defined in otherItems, so the "Preventivo concordato" caption
    // and its two boxes share one look.
    const form::Style total{.points = 12, .bold = true, .centred = true};
    const form::Style agreement{.background = kLightBlue, .bold = true, .centred = true};
    // The third field is the record column a control is bound to and also its object name:
    // buildForm finds "ID", "int2", "int3", "abitviz" and "Prev1" by these names, so renaming one
    // here breaks those lookups.
    return {
        {Kind::Line, "Numero paziente", "ID", 10680, 600, 735, 285, 0, {}, {.centred = true}},
        {Kind::Line, "Nome", "Nome", 240, 1560, 2415, 285},
        {Kind::Line, "Cognome", "cognome", 2760, 1560, 2415, 285},
        {Kind::Line, "Totale preventivo", "int2", 3960, 8137, 1215, 420, 0, {}, total},
        {Kind::Rich, "Registro del preventivo", "abitviz", 5400, 1680, 6255, 3975},
        {Kind::Line,
         "Data del preventivo concordato",
         "int3",
         6960,
         6075,
         1215,
         360,
         0,
         {},
         agreement},
        {Kind::Line, "Preventivo concordato", "int1", 10680, 6075, 1215, 360, 0, {}, agreement},
        {Kind::Plain,
         "Descrizione delle prestazioni da eseguirsi e/o accordi stabiliti",
         "Prev1",
         6960,
         6480,
         4935,
         1695,
         0,
         {},
         {.points = 9.75}},
    };
}

// The settings row, shown only.
QList<Item> setupItems() {
    const form::Style header{.background = kPink, .points = 9.75, .bold = true};
    QList<Item> items;
    for (int line = 1; line <= 6; ++line)
        items.append({Kind::Value,
                      QStringLiteral("Intestazione, riga %1").arg(line),
                      QStringLiteral("intest%1").arg(line),
                      240,
                      (line - 1) * 240,
                      4935,
                      240,
                      0,
                      {},
                      header});
    // Caption and Setup column pairs; each pair becomes a label at left 5280 and a shown-only
    // value at left 6840 on the same row.
    const struct {
        const char* caption;
        const char* column;
    } data[] = {{"Partita IVA:", "partitaiva"},
                {"Codice fiscale:", "codicefisc"},
                {"Cellulare:", "cellulare"},
                {"Fax:", "fax"},
                {"Email:", "email"}};
    // Rows step by 300 while each box is 285 high, leaving a 15 gap; the five rows start at 0,
    // 300, 600, 900 and 1200.
    int top = 0;
    for (const auto& d : data) {
        items.append({Kind::Label, d.caption, QString(), 5280, top, 1500, 285});
        items.append({Kind::Value, "", d.column, 6840, top, 2295, 285});
        top += 300;
    }
    return items;
}

// Captions and boxes bound to nothing.
QList<Item> otherItems() {
    // The euro style has the same size, weight and centring as the total's style, so the sign
    // reads as part of the total beside it.
    const form::Style blue{.foreground = kBlue};
    const form::Style euro{.points = 12, .bold = true, .centred = true};
    const form::Style agreement{.background = kLightBlue, .bold = true, .centred = true};
    return {
        {Kind::Label, "Riferimento:", "lblRiferimento", 240, 2400, 1095, 255},
        {Kind::Label, "Prestazione:", "lblPrestazione", 1440, 2400, 1500, 255},
        {Kind::Label, "Importo:", "lblImporto", 4320, 2400, 855, 255},
        {Kind::Label,
         "Descrizione dettagliata delle prestazioni da eseguirsi:",
         "",
         240,
         7800,
         4935,
         255,
         0,
         {},
         blue},
        {Kind::Label, "€", "lblEuroTotale", 3720, 8137, 255, 420, 0, {}, euro},
        {Kind::Label,
         "Preventivo concordato:",
         "lblConcordato",
         8160,
         6075,
         2415,
         360,
         0,
         {},
         agreement},
        {Kind::Label, "€", "lblEuroConcordato", 10560, 6075, 120, 360, 0, {}, agreement},
        {Kind::Label,
         "Descrizione delle prestazioni da eseguirsi e/o accordi stabiliti:",
         "",
         7080,
         8280,
         4815,
         255,
         0,
         {},
         blue},
    };
}

} // namespace

// m_rows and m_binder work on the shared patient record, while m_setup is this screen's own
// recordset over "Setup" with its own binder; no data is read here, only in load and activated.
Estimate::Estimate(App& app)
    : Screen(app, kName, QStringLiteral("Preventivo"))
    , m_rows(&patientRecord().rows())
    , m_binder(bindToPatientRecord())
    , m_setup(new Recordset(this))
    , m_setupBinder(new Binder(*m_setup, this))
    , m_teeth(patientRecord()) {
    // No border, not in the task bar.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // The record source is set before buildForm binds the setup items; load opens it and each
    // activation refreshes it.
    m_setup->setRecordSource(QStringLiteral("Setup"));
    // The palette alone does not paint the central widget: the background is filled only once
    // autoFillBackground is on.
    QPalette white = centralWidget()->palette();
    white.setColor(QPalette::Window, Qt::white);
    centralWidget()->setPalette(white);
    centralWidget()->setAutoFillBackground(true);
    buildForm();
    buildMenus();
    // The size is fixed first, because centring works from the window's final size.
    twips::fixSize(this, kWindowWidth, kWindowHeight);
    twips::centreOnScreen(this);
}

Estimate::~Estimate() = default;

// Items are built from the tables before any findChild lookup below, since those lookups rely on
// the object names the tables give.
void Estimate::buildForm() {
    QWidget* client = centralWidget();
    form::build(client, setupItems(), m_setupBinder);
    form::build(client, otherItems());
    form::build(client, patientItems(), m_binder);
    // The patient number is shown only; rows are changed through takePatient, not by typing here.
    client->findChild<QLineEdit*>(QStringLiteral("ID"))->setEnabled(false);
    // The euro sign overlaps the agreed amount's box by a little: it stays in front.
    client->findChild<QLabel*>(QStringLiteral("lblEuroConcordato"))->raise();
    // The total box is bound to the record and is also the base for addLine and removeLine, which
    // read its text, add or subtract, and write it back.
    m_total = client->findChild<QLineEdit*>(QStringLiteral("int2"));
    m_agreedOn = client->findChild<QLineEdit*>(QStringLiteral("int3"));
    // The filter lets a double click on the agreed-on date fill in today's date (see eventFilter).
    m_agreedOn->installEventFilter(this);
    m_log = client->findChild<QTextEdit*>(QStringLiteral("abitviz"));
    m_freeText = client->findChild<QPlainTextEdit*>(QStringLiteral("Prev1"));

    // The date caption is set once, when the form is built, and is not refreshed on later
    // activations.
    auto* today = new QLabel(fmt::dateText(app().clock().today()), client);
    today->setObjectName(QStringLiteral("lblData"));
    today->setAlignment(Qt::AlignCenter);
    twips::place(today, 10080, 0, 1335, 375);

    // Editable with NoInsert: typed text is kept but never added to the list; index -1 leaves it
    // empty, and addLine refuses an empty reference.
    m_reference = new QComboBox(client);
    m_reference->setObjectName(QStringLiteral("cmbRiferimento"));
    m_reference->setEditable(true);
    m_reference->setInsertPolicy(QComboBox::NoInsert);
    m_reference->addItems(ToothSlots::referenceList());
    m_reference->setCurrentIndex(-1);
    m_reference->setAccessibleName(QStringLiteral("Riferimento"));
    twips::place(m_reference, 240, 2040, 855, 315);

    // The combo is handed fillServices as its refill callback, the same refill activated() runs.
    m_service = new RefillingComboBox(client, [this] { fillServices(); });
    m_service->setObjectName(QStringLiteral("cmbPrestazione"));
    m_service->setEditable(true);
    m_service->setInsertPolicy(QComboBox::NoInsert);
    m_service->setAccessibleName(QStringLiteral("Prestazione"));
    twips::place(m_service, 1200, 2040, 3135, 315);
    // Picking a price-list entry splits it into fee and description in serviceChosen.
    connect(m_service, &QComboBox::activated, this, &Estimate::serviceChosen);

    m_amount = new QLineEdit(client);
    m_amount->setObjectName(QStringLiteral("txtImporto"));
    lengthlimit::hold(m_amount, 30);
    m_amount->setAccessibleName(QStringLiteral("Importo"));
    twips::place(m_amount, 4440, 2040, 735, 285);

    // The model holds the estimate lines as plain strings; lines() returns them and they cannot be
    // edited in place, so only addLine and removeLine change them.
    m_model = new QStringListModel(this);
    m_list = new QListView(client);
    m_list->setObjectName(QStringLiteral("lstPreventivo"));
    m_list->setModel(m_model);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setAccessibleName(
        QStringLiteral("Descrizione dettagliata delle prestazioni da eseguirsi"));
    twips::place(m_list, 240, 2640, 4935, 5100);

    // Each row becomes a 1575 by 615 picture button wired to its member command and added to
    // m_entryControls, so it is enabled only with a patient and hidden by printForm.
    const struct {
        const char* caption;
        int left;
        int top;
        const QString& face;
        void (Estimate::*command)();
    } buttons[] = {
        {"Rimuovi dal preventivo", 240, 8040, kBlueFace, &Estimate::removeLine},
        {"Aggiungi al  preventivo", 1920, 8040, kBlueFace, &Estimate::addLine},
        {"Aggiungi selezionato in odontogramma", 5280, 6960, kDarkRedFace,
         &Estimate::addSelectedToChart},
        {"Salva tutto in odontogramma", 5280, 8040, kDarkRedFace, &Estimate::saveAllToChart},
    };
    for (const auto& b : buttons) {
        QAbstractButton* button =
            addPictureButton(QString::fromUtf8(b.caption), QIcon(), b.left, b.top, 1575, 615);
        button->setStyleSheet(b.face);
        button->setFont(layoutFont(fonts::kDialogFamily, 8));
        connect(button, &QAbstractButton::clicked, this, b.command);
        m_entryControls << button;
    }
    // The three captions are entry controls too: printForm hides them with the boxes they name.
    m_entryControls << m_reference << m_service << m_amount
                    << client->findChild<QLabel*>(QStringLiteral("lblRiferimento"))
                    << client->findChild<QLabel*>(QStringLiteral("lblPrestazione"))
                    << client->findChild<QLabel*>(QStringLiteral("lblImporto"));
    // Lines belong to a patient: with none there is nowhere to put them.
    connect(m_rows, &Recordset::currentChanged, this, &Estimate::enableEntry);
    // Sets the enabled state at once, before any change of current row.
    enableEntry();
}

// Entry needs the record both open and on a row; otherwise every entry control and the list are
// disabled.
void Estimate::enableEntry() {
    const bool hasPatient = m_rows->isOpen() && m_rows->hasCurrent();
    for (QWidget* w : std::as_const(m_entryControls))
        w->setEnabled(hasPatient);
    m_list->setEnabled(hasPatient);
}

// F1 goes to the chart and F2 to the diary; under "Stampa" the two drawing choices are read only
// when printing, with the summary drawing on by default and the detailed one off.
void Estimate::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("&File"));
    file->setToolTipsVisible(true);
    QAction* chart = addMenuItem(file, QStringLiteral("Odontogramma"));
    chart->setShortcut(Qt::Key_F1);
    connect(chart, &QAction::triggered, this, &Estimate::goToChart);
    QAction* diary = addMenuItem(file, QStringLiteral("&Diario"));
    diary->setShortcut(Qt::Key_F2);
    connect(diary, &QAction::triggered, this, &Estimate::goToDiary);
    connect(addMenuItem(nullptr, QStringLiteral("&Scheda")), &QAction::triggered, this,
            &Estimate::backToCard);
    QMenu* print = menuBar()->addMenu(QStringLiteral("&Stampa"));
    print->setObjectName(QStringLiteral("&Stampa"));
    connect(addMenuItem(print, QStringLiteral("&Dettagliato")), &QAction::triggered, this,
            &Estimate::printDetailed);
    connect(addMenuItem(print, QStringLiteral("&Sommario")), &QAction::triggered, this,
            &Estimate::printSummary);
    connect(addMenuItem(print, QStringLiteral("&Form")), &QAction::triggered, this,
            &Estimate::printForm);
    print->addSeparator();
    m_summaryTeeth = addMenuItem(print, QStringLiteral("Disegno dei denti nel sommario"));
    m_summaryTeeth->setCheckable(true);
    m_summaryTeeth->setChecked(true);
    m_detailedTeeth = addMenuItem(print, QStringLiteral("Disegno dei denti nel dettagliato"));
    m_detailedTeeth->setCheckable(true);
    connect(addMenuItem(nullptr, QStringLiteral("&Esci")), &QAction::triggered, this,
            &Estimate::goToMenu);
}

// Opens the shared patient record and this screen's Setup recordset; lines and setup values are
// read on activation.
void Estimate::load() {
    openPatientRecord();
    openOnDatabase(*m_setup);
}

// Moves the record to the patient's row; the result is whether that row was shown.
bool Estimate::takePatient(const PatientInHand& patient, Screen&) {
    return showPatientRow(*m_rows, patient.id);
}

QStringList Estimate::lines() const {
    return m_model->stringList();
}

// Lines are loaded last, after setup and services, for whatever row is current at activation.
void Estimate::activated() {
    m_freeText->setFocus();
    readSetup();
    fillServices();
    loadLines();
}

// A store error is reported and swallowed, so the header keeps whatever values it had before.
void Estimate::readSetup() {
    try {
        m_setup->refresh();
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
}

// With no price list to offer, the current entries stay. clear() would also wipe the typed text,
// so it is kept and put back, with no entry chosen.
void Estimate::fillServices() {
    const std::optional<QStringList> entries = priceListToPick();
    if (!entries)
        return;
    const QString typed = m_service->currentText();
    m_service->clear();
    m_service->addItems(*entries);
    m_service->setCurrentIndex(-1);
    m_service->setEditText(typed);
}

// The entry's fee goes to the amount and its description replaces the text; focus moves to the
// amount so the fee can be changed before adding.
void Estimate::serviceChosen(int index) {
    const QString entry = m_service->itemText(index);
    m_amount->setText(pricelist::pickedFee(entry));
    m_service->setEditText(pricelist::description(entry));
    m_amount->setFocus();
}

// A failed write leaves m_listId on the earlier patient and skips the read, so the unsaved lines
// stay on screen rather than being replaced; m_listId is changed only after a successful write,
// because writeLines writes to it.
void Estimate::loadLines() {
    if (!m_rows->isOpen() || !m_rows->hasCurrent())
        return;
    // A list whose write failed is the only copy: it goes to the store before another is read.
    if (m_unsaved && !writeLines())
        return;
    m_listId = m_rows->id();
    m_linesLoaded = true;
    readLines();
}

// m_asRead is the list as stored, used both to detect changes and as the expected contents passed
// to write; m_stored tells whether the patient has a stored list at all.
void Estimate::readLines() {
    try {
        const patientlists::StoredList stored =
            patientlists::read(*Database::open(app().databasePath()), m_listId, kLines);
        m_model->setStringList(stored.items);
        m_asRead = stored.items;
        m_stored = stored.exists;
        m_unreadable = false;
    } catch (const StoreError& error) {
        // Another patient's lines never stand for these; nothing is written over the stored list.
        m_model->setStringList({});
        m_unreadable = true;
        reportStoreError(error);
    }
}

// Returns true when there is nothing to write or the write succeeded. A patient with no stored
// list is written even when empty, because m_stored is false.
bool Estimate::writeLines() {
    const QStringList typed = lines();
    // An untouched list is not written again: a list brought in from a file keeps its bytes.
    if (m_stored && typed == m_asRead)
        return true;
    try {
        patientlists::write(*Database::open(app().databasePath()), m_listId, kLines, typed,
                            m_asRead);
        m_asRead = typed;
        m_stored = true;
        m_unsaved = false;
        return true;
    } catch (const StoreError& error) {
        // Any other error marks the list unsaved, so loadLines tries it again before reading
        // another patient's list.
        if (error.code() != StoreErrorCode::ChangedElsewhere) {
            m_unsaved = true;
            reportStoreError(error);
            return false;
        }
    }
    // Another workstation changed the list since it was read: its list is shown, and the lines
    // as they were typed are in the message.
    m_unsaved = false;
    // The typed lines, which are about to be replaced, go into the message under the list's
    // caption, or " nessuna riga" when there were none; m_unsaved is cleared because these lines
    // are dropped.
    const QString caption = m_list->accessibleName() + u':';
    const QString typedLines = typed.isEmpty() ? caption + QStringLiteral(" nessuna riga")
                                               : caption + u'\n' + typed.join(u'\n');
    app().dialogs().inform(
        this, storeErrorMessage(StoreError(StoreErrorCode::ChangedElsewhere, typedLines)),
        Dialogs::Icon::Critical);
    // The stored list replaces the typed one, yet false is still returned so deactivated keeps the
    // screen as it is.
    readLines();
    return false;
}

// Tells the user, then returns true, when the list could not be read; addLine and removeLine call
// it only after their own checks pass.
bool Estimate::linesLocked() {
    if (m_unreadable)
        app().dialogs().inform(
            this, QStringLiteral("Il preventivo non è stato letto: non è possibile modificarlo."));
    return m_unreadable;
}

// The row is saved first whatever happens to the lines. If the write fails the function returns
// early, leaving the lines, m_linesLoaded and the entry boxes as they are.
void Estimate::deactivated() {
    saveRow(*m_rows);
    if (!m_linesLoaded)
        return;
    // A list that was not read is left as stored; one that cannot be written stays on screen.
    if (!m_unreadable && !writeLines())
        return;
    m_model->setStringList({});
    m_linesLoaded = false;
    m_unreadable = false;
    m_reference->setEditText(QString());
    m_service->setEditText(QString());
    m_amount->clear();
}

// The write result is ignored here; the Setup recordset is closed last.
void Estimate::closing() {
    if (m_linesLoaded && !m_unreadable)
        writeLines();
    // What was typed stays pending in the patient record, written with its row.
    m_binder->writeChanged();
    m_setup->close();
}

// Checks run in order: lines loaded, service, amount, reference, no comma, list readable. "12,50"
// is refused and "12.50" accepted, and the new line's value is added to the total box's current
// text, so a hand-edited total is the base.
void Estimate::addLine() {
    if (!m_linesLoaded)
        return;
    const QString service = m_service->currentText();
    const QString amount = m_amount->text();
    const QString reference = m_reference->currentText();
    if (service.isEmpty())
        return app().dialogs().inform(this, QStringLiteral("Devi specificare la prestazione!"));
    if (amount.isEmpty())
        return app().dialogs().inform(this, QStringLiteral("Devi specificare l'importo!"));
    if (reference.isEmpty())
        return app().dialogs().inform(this, QStringLiteral("Devi specificare il riferimento."));
    if (amount.contains(u',')) {
        app().dialogs().inform(this, QStringLiteral("Prima dei decimali deve essere utilizzato il "
                                                    "punto e non la virgola."));
        m_amount->setFocus();
        return;
    }
    if (linesLocked())
        return;
    const Amount value = fmt::readAmount(amount);
    const int row = m_model->rowCount();
    m_model->insertRows(row, 1);
    m_model->setData(m_model->index(row),
                     estimate::makeLine(reference, service, value, app().clock().today()));
    m_total->setText(fmt::amountText(fmt::readAmount(m_total->text()) + value));
}

// Needs a current row that is also selected. A line whose amount cannot be read is still removed,
// with the total left unchanged.
void Estimate::removeLine() {
    const QModelIndex selected = m_list->currentIndex();
    if (!selected.isValid() || !m_list->selectionModel()->isSelected(selected))
        return;
    if (linesLocked())
        return;
    if (const std::optional<Amount> amount = estimate::lineAmount(selected.data().toString()))
        m_total->setText(fmt::amountText(fmt::readAmount(m_total->text()) - *amount));
    m_model->removeRows(selected.row(), 1);
}

// The log is the record-bound "abitviz" box, so entries are stored with the patient's row.
void Estimate::appendLog(const QString& entry) {
    textlines::append(m_log->document(), entry);
}

// Returns the current patient's id when the app can stand on that patient, or 0, which callers
// take as "no chart".
qint64 Estimate::prepareChart() {
    if (!m_rows->hasCurrent())
        return 0;
    const qint64 id = m_rows->id();
    return app().standOnPatient(id) ? id : 0;
}

void Estimate::showChart() {
    leaveFor(ScreenId::WorksChart);
}

// Only a stored patient with both surname and first name reaches the chart.
void Estimate::goToChart() {
    const PatientInHand patient = patientRecord().patientInHand();
    if (!patient.isStored() || patient.surname.isEmpty() || patient.firstName.isEmpty())
        return;
    if (prepareChart())
        showChart();
}

// All tooth lines go in first, keyed by the line's first two characters, then every other line as
// a chart note. On a store error the log entry and the chart are skipped.
void Estimate::saveAllToChart() {
    const QStringList all = lines();
    if (all.isEmpty())
        return app().dialogs().inform(this, QStringLiteral("La lista è vuota!"));
    const qint64 id = prepareChart();
    if (!id)
        return;
    try {
        for (const QString& line : all)
            if (estimate::isToothLine(line))
                m_teeth.putToothEntry(id, line.left(2), estimate::toothEntry(line));
        for (const QString& line : all)
            if (estimate::isOtherLine(line))
                m_teeth.addChartNote(id, estimate::notesLine(line));
    } catch (const StoreError& error) {
        reportStoreError(error);
        return;
    }
    appendLog(fmt::dateText(app().clock().today()) + QStringLiteral(":   ") +
              QStringLiteral("Salvato in ODG preventivo di Euro") + QStringLiteral("  ") +
              m_total->text() + QStringLiteral("  "));
    showChart();
}

// A line can match both tests and then goes both to a tooth and to the notes. Only a non-tooth
// line opens the chart afterwards; after a tooth line the estimate stays on screen.
void Estimate::addSelectedToChart() {
    const QModelIndex selected = m_list->currentIndex();
    if (!selected.isValid() || !m_list->selectionModel()->isSelected(selected))
        return app().dialogs().inform(
            this, QStringLiteral(" E' necessario prima effettuare una selezione.  "),
            Dialogs::Icon::Warning, QStringLiteral(" Richiesta dati"));
    const QString line = selected.data().toString();
    const qint64 id = prepareChart();
    if (!id)
        return;
    try {
        if (estimate::isToothLine(line))
            m_teeth.putToothEntry(id, line.left(2), estimate::toothEntry(line));
        if (estimate::isOtherLine(line))
            m_teeth.addChartNote(id, estimate::notesLine(line));
    } catch (const StoreError& error) {
        reportStoreError(error);
        return;
    }
    if (estimate::isOtherLine(line)) {
        appendLog(QStringLiteral("Aggiunto ") + line);
        showChart();
    } else {
        appendLog(QStringLiteral("Aggiunto  ") + line);
    }
}

// The card is shown only once the row has been saved.
void Estimate::backToCard() {
    if (!saveRow(*m_rows))
        return;
    leaveFor(ScreenId::PatientCard);
}

// The patient is taken from the row before saving it; this screen is hidden only if the diary
// opened.
void Estimate::goToDiary() {
    if (!m_rows->hasCurrent())
        return;
    const PatientInHand patient{.id = m_rows->id(),
                                .surname = m_rows->text(QStringLiteral("cognome")),
                                .firstName = m_rows->text(QStringLiteral("Nome"))};
    if (!saveRow(*m_rows))
        return;
    if (app().openForPatient(ScreenId::PatientDiary, patient, *this))
        app().hide(*this);
}

void Estimate::goToMenu() {
    leaveFor(ScreenId::MainMenu);
}

// The close box acts as the "Scheda" command.
void Estimate::closeBoxClicked() {
    backToCard();
}

estimate::Document Estimate::document() const {
    estimate::Document d;
    for (int line = 1; line <= 3; ++line)
        d.header << m_setup->text(QStringLiteral("intest%1").arg(line));
    d.today = app().clock().today();
    d.name = centralWidget()->findChild<QLineEdit*>(QStringLiteral("Nome"))->text();
    d.surname = centralWidget()->findChild<QLineEdit*>(QStringLiteral("cognome"))->text();
    d.lines = lines();
    d.total = m_total->text();
    d.freeText = m_freeText->toPlainText();
    return d;
}

// Empty when there is no patient row. Each tooth's drawing comes from the row's column named by
// its tooth code, then every tooth with a line in the estimate is marked, keyed by the line's
// first two characters.
odontogram::Picture Estimate::teethPicture() const {
    if (!m_rows->isOpen() || !m_rows->hasCurrent())
        return {};
    odontogram::Picture picture = odontogram::fromSlots(
        [this](const QString& fdi) { return teeth::plainText(m_rows->text(fdi)); });
    for (const QString& line : lines())
        if (estimate::isToothLine(line))
            picture.marked[odontogram::indexOf(line.left(2))] = true;
    picture.legend = true;
    picture.markCaption = QStringLiteral("Nel preventivo");
    return picture;
}

// The drawing is added only when its menu choice is ticked, and the log entry only when printing
// reports success.
void Estimate::printDetailed() {
    estimate::Document d = document();
    if (m_detailedTeeth->isChecked())
        d.teeth = teethPicture();
    if (app().print(this, [&d](PrintSurface& s) { estimate::drawDetailed(s, d); }))
        appendLog(estimate::detailedLogEntry(d));
}

void Estimate::printSummary() {
    estimate::Document d = document();
    if (m_summaryTeeth->isChecked())
        d.teeth = teethPicture();
    if (app().print(this, [&d](PrintSurface& s) { estimate::drawSummary(s, d); }))
        appendLog(estimate::summaryLogEntry(d));
}

// The entry controls are hidden so the window prints without them, then shown again; their enabled
// state is left untouched.
void Estimate::printForm() {
    for (QWidget* w : m_entryControls)
        w->hide();
    printWindow();
    for (QWidget* w : m_entryControls)
        w->show();
}

// A double click on the agreed-on date sets today's date; the event still goes on to the base
// filter.
bool Estimate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_agreedOn && event->type() == QEvent::MouseButtonDblClick)
        m_agreedOn->setText(fmt::dateText(app().clock().today()));
    return Screen::eventFilter(watched, event);
}
