// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/TreatmentEntry.h"

#include "app/App.h"
#include "common/Clock.h"
#include "common/ItalianFormats.h"
#include "ledger/PatientDiary.h"
#include "practice/ConsentForms.h"
#include "practice/PatientInHand.h"
#include "practice/PatientRecord.h"
#include "practice/PriceList.h"
#include "practice/Recalls.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "store/StoreError.h"
#include "ui/Binder.h"
#include "ui/ConsentFormChooser.h"
#include "ui/Dialogs.h"
#include "ui/EntryChecks.h"
#include "ui/Odontogram.h"
#include "ui/RefillingComboBox.h"
#include "ui/ToothSlots.h"
#include "ui/Twips.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QColor kInputGround(0x80, 0xff, 0xff);
// startNew binds ID 0, which selects no existing row, and then calls addNew. openRow binds the
// chosen ID.
const QString kRowSource = QStringLiteral("SELECT * FROM Fatti WHERE ID = ?");
const QString kAltro = QStringLiteral("Altro");

// The result is true when the first two characters parse as an integer. For example, "36:
// Otturazione" gives 36, so it is true; "Altro: ..." and "3: ..." fail to parse, so they are
// false.
bool startsWithTooth(const QString& text) {
    bool isNumber = false;
    text.left(2).toInt(&isNumber);
    return isNumber;
}

} // namespace

// m_card, m_notes and m_chart are all obtained from patientRecord().
TreatmentEntry::TreatmentEntry(App& app)
    : Screen(app, kName, QStringLiteral("Inserimento dati"))
    , m_rows(new Recordset(this))
    , m_binder(new Binder(*m_rows, this))
    , m_card(patientRecord())
    , m_notes(patientRecord())
    , m_chart(patientRecord())
    , m_checks(app.dialogs(), this) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildForm();
    twips::fixWindowSize(this, 11880, 4125);
    move(twips::toPixels(1095), twips::toPixels(330));
}

QList<form::Item> TreatmentEntry::formItems() {
    using form::Item;
    using form::Kind;
    const form::Style input{.background = kInputGround};
    // The Nome and Cognome boxes get this grey, borderless, read-only style; startNew fills them
    // from the opener's arguments.
    const form::Style locked{
        .background = QColor(0xc0, 0xc0, 0xc0), .borderless = true, .readOnly = true};
    const form::Style caption{.wrapped = true};
    form::Style date = input;
    date.centred = true;
    return {
        {Kind::Line, {}, QStringLiteral("Nome"), 120, 240, 1815, 285, 0, {}, locked},
        {Kind::Line, {}, QStringLiteral("Cognome"), 2040, 240, 2415, 285, 0, {}, locked},
        {Kind::Label, QStringLiteral("Data:"), {}, 4920, 135, 1080, 420, 0, {}, caption},
        {Kind::Line, {}, QStringLiteral("Data"), 5520, 120, 1695, 285, 0, {}, date},
        {Kind::Label,
         QStringLiteral("Prestazione effettuata:"),
         {},
         120,
         1935,
         1080,
         420,
         0,
         {},
         caption},
        {Kind::Line,
         {},
         QStringLiteral("Prestazione eseguita"),
         1200,
         1980,
         6015,
         285,
         0,
         {},
         input},
        {Kind::Label, QStringLiteral("Dovuto:"), {}, 120, 2445, 1080, 420, 0, {}, caption},
        {Kind::Line, {}, QStringLiteral("Dovuto"), 1200, 2400, 1335, 285, 50, {}, input},
        {Kind::Label, QStringLiteral("Pagato:"), {}, 120, 2850, 1080, 420, 0, {}, caption},
        {Kind::Line, {}, QStringLiteral("Pagato"), 1200, 2820, 1335, 285, 50, {}, input},
        {Kind::Label, QStringLiteral("Fatturato:"), {}, 120, 3255, 1080, 420, 0, {}, caption},
        {Kind::Line, {}, QStringLiteral("Fatturato"), 1200, 3240, 1335, 285, 50, {}, input},
    };
}

// These items are built without the binder, so they are not bound to columns of the row. buildForm
// reads the combo at index 1 and the label at index 2 by position, so the order here must be kept.
QList<form::Item> TreatmentEntry::choiceItems() {
    using form::Kind;
    const form::Style input{.background = kInputGround};
    const form::Style caption{.wrapped = true};
    return {
        {Kind::Label, QStringLiteral("Riferimento:"), {}, 120, 1110, 1080, 420, 0, {}, caption},
        {Kind::Combo, {}, QStringLiteral("Riferimento"), 1200, 1080, 1095, 315, 0, {}, input},
        {Kind::Label,
         QStringLiteral("Elenco prestazioni:"),
         {},
         120,
         1500,
         1080,
         420,
         0,
         {},
         caption},
    };
}

void TreatmentEntry::buildForm() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("frmINSERT_client"));
    client->setMouseTracking(true);
    client->installEventFilter(this);
    setCentralWidget(client);

    // Every line edit gets this screen as its event filter, which handles the double-click copies,
    // the focus-out date check and the key filter on the description.
    const QList<QWidget*> made = form::build(client, formItems(), m_binder);
    for (QWidget* widget : made)
        if (qobject_cast<QLineEdit*>(widget))
            widget->installEventFilter(this);
    const auto line = [client](const char* name) {
        return client->findChild<QLineEdit*>(QString::fromUtf8(name));
    };
    m_name = line("Nome");
    m_surname = line("Cognome");
    m_date = line("Data");
    m_description = line("Prestazione eseguita");
    m_charged = line("Dovuto");
    m_paid = line("Pagato");
    m_invoiced = line("Fatturato");
    // The day number goes with every write of the row, whatever writes it; the binder has handed
    // the boxes' edits over by then.
    connect(m_rows, &Recordset::aboutToWrite, this, [this] {
        const std::optional<QDate> date = fmt::parseDate(m_date->text());
        if (!date || !m_rows->hasCurrent() || !(m_rows->isAdding() || m_rows->hasPendingEdits()))
            return;
        const QString dayNumber = fmt::dayNumberText(*date);
        if (m_rows->text(QStringLiteral("DateDiffer")) != dayNumber)
            m_rows->setValue(QStringLiteral("DateDiffer"), dayNumber);
    });
    // The key filter in eventFilter sees only key presses, so the context menu, drag and drop are
    // turned off; they could otherwise change the text without passing descriptionEditAllowed.
    m_description->setContextMenuPolicy(Qt::NoContextMenu);
    m_description->setDragEnabled(false);
    m_description->setAcceptDrops(false);

    // The tooth and the price-list line are choices that fill the row, not columns of it.
    const QList<QWidget*> choices = form::build(client, choiceItems());
    m_reference = static_cast<QComboBox*>(choices.at(1));
    m_reference->addItems(ToothSlots::referenceList());
    m_reference->setCurrentText(kAltro);
    // The combo calls fillPriceList back when it needs refilling. chooseEntry clears it after each
    // pick, so it starts empty until then.
    m_priceList = new RefillingComboBox(client, [this] { fillPriceList(); });
    m_priceList->setObjectName(QStringLiteral("Elenco prestazioni"));
    m_priceList->setStyleSheet(QStringLiteral("background: %1;").arg(kInputGround.name()));
    twips::place(m_priceList, 1200, 1530, 6015, 315);
    connect(m_priceList, &QComboBox::activated, this, &TreatmentEntry::chooseEntry);
    // A wrong tooth number shows as the wrong tooth marked, before anything is saved.
    m_teeth = new Odontogram(client);
    m_teeth->setObjectName(QStringLiteral("odontogramma"));
    m_teeth->setAccessibleName(QStringLiteral("Disegno dei denti"));
    twips::place(m_teeth, 7320, 240, 4215, 3240);
    // The tooth box and the odontogram follow each other both ways: picking a tooth in the drawing
    // sets the box text, and a box change marks the tooth.
    connect(m_reference, &QComboBox::currentTextChanged, m_teeth, &Odontogram::choose);
    connect(m_teeth, &Odontogram::toothActivated, m_reference, &QComboBox::setCurrentText);
    static_cast<QLabel*>(choices.at(2))->setBuddy(m_priceList);
    m_priceList->setAccessibleName(QStringLiteral("Elenco prestazioni"));

    const QString cyan = QStringLiteral(
        "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, "
        "stop:1 #80ffff); border: 1px solid #008080; }");
    const struct {
        const char* caption;
        int left;
        int top;
        int width;
        QString style;
        std::function<void()> command;
    } buttons[] = {
        {"Cancella", 3000, 840, 1335, cyan, [this] { deleteRow(); }},
        {"Note", 4410, 840, 1335, cyan, [this] { addClinicalNote(); }},
        {"Annulla", 5835, 840, 1335, cyan, [this] { discard(); }},
        {"Registra \"In Corso\" in Odontogramma", 3000, 2400, 1695,
         QStringLiteral("QPushButton { background: #c0c000; } QPushButton:hover { background: "
                        "#ffff00; }"),
         [this] { recordInChart(ChartStatus::InProgress); }},
        {"Registra \"Eseguito\" in Odontogramma", 5475, 2400, 1695,
         QStringLiteral("QPushButton { background: #00c000; } QPushButton:hover { background: "
                        "#00ff00; }"),
         [this] { recordInChart(ChartStatus::Done); }},
        {"Fine ciclo", 3000, 3150, 1335, cyan, [this] { endCycle(); }},
        {"Esci", 4410, 3150, 1335, cyan, [this] { discard(); }},
        {"Salva", 5835, 3150, 1335, cyan, [this] { save(); }},
    };
    for (const auto& b : buttons) {
        auto* button = static_cast<QPushButton*>(
            addButton(QString::fromUtf8(b.caption), b.left, b.top, b.width, 615));
        button->setStyleSheet(b.style);
        // The chart buttons' captions take two lines, as on the layout.
        button->setText(button->text().replace(QStringLiteral(" in "), QStringLiteral("\nin ")));
        connect(button, &QAbstractButton::clicked, this, b.command);
    }
}

void TreatmentEntry::load() {
    m_rows->setDatabaseName(app().databasePath());
    fillPriceList();
}

void TreatmentEntry::activated() {
    // Today's date is filled in only when a row is current and the date box is empty, so an
    // entered or stored date is kept.
    if (m_rows->isOpen() && m_rows->hasCurrent() && m_date->text().trimmed().isEmpty())
        m_date->setText(fmt::dateText(app().clock().today()));
    fillPriceList();
}

void TreatmentEntry::fillPriceList() {
    // When no list comes back, the current items are left as they are.
    const std::optional<QStringList> entries = priceListToPick();
    if (!entries)
        return;
    m_priceList->clear();
    for (const QString& entry : *entries)
        m_priceList->addItem(pricelist::description(entry), entry);
    // Leaving no item selected means any pick emits activated with a valid index.
    m_priceList->setCurrentIndex(-1);
}

// The row is opened empty, a new row is added, and fill() loads its blank values into the boxes.
// The name, surname, patient code and today's date are set after fill(), which would otherwise
// overwrite them. It returns false only on a store error.
bool TreatmentEntry::startNew(qint64 patientId, const QString& name, const QString& surname) {
    try {
        m_rows->setDatabaseName(app().databasePath());
        m_rows->setRecordSource(kRowSource, {qint64(0)});
        m_rows->refresh();
        m_rows->addNew();
    } catch (const StoreError& error) {
        reportStoreError(error);
        return false;
    }
    m_binder->fill();
    m_name->setText(name);
    m_surname->setText(surname);
    m_patientId = patientId;
    // The patient code is stored as the text of the number.
    m_rows->setValue(QStringLiteral("CodicePaziente"), QString::number(patientId));
    m_date->setText(fmt::dateText(app().clock().today()));
    m_reference->setCurrentText(kAltro);
    showPatientTeeth();
    m_description->setFocus();
    return true;
}

// The patient comes from the row's CodicePaziente text. The tooth box takes the description's
// first two characters when they are a number, so "36:  Otturazione" gives 36; otherwise it takes
// Altro. It returns false when no row has that ID.
bool TreatmentEntry::openRow(qint64 id) {
    try {
        m_rows->setDatabaseName(app().databasePath());
        m_rows->setRecordSource(kRowSource, {id});
        m_rows->refresh();
    } catch (const StoreError& error) {
        reportStoreError(error);
        return false;
    }
    m_binder->fill();
    if (!m_rows->hasCurrent())
        return false;
    m_patientId = m_rows->text(QStringLiteral("CodicePaziente")).trimmed().toLongLong();
    const QString description = m_description->text();
    m_reference->setCurrentText(startsWithTooth(description) ? description.left(2) : kAltro);
    showPatientTeeth();
    return true;
}

// One quoted column is selected per FDI tooth name from the patient's Pazienti row. With no such
// row, every slot is an empty string; on a store error the drawing is left unchanged.
void TreatmentEntry::showPatientTeeth() {
    QStringList columns;
    for (const QString& fdi : ToothSlots::fdiByBox())
        columns << u'"' + fdi + u'"';
    Recordset chart;
    try {
        chart.setDatabaseName(app().databasePath());
        chart.setRecordSource(QStringLiteral("SELECT %1 FROM Pazienti WHERE ID = ?")
                                  .arg(columns.join(QStringLiteral(", "))),
                              {m_patientId});
        chart.refresh();
    } catch (const StoreError& error) {
        reportStoreError(error);
        return;
    }
    m_teeth->setSlots([&chart](const QString& fdi) {
        return chart.hasCurrent() ? teeth::plainText(chart.text(fdi)) : QString();
    });
}

void TreatmentEntry::chooseEntry(int index) {
    // An index below zero is ignored; it comes from clearing or deselecting the combo.
    if (index < 0)
        return;
    const QString reference = m_reference->currentText();
    if (reference.isEmpty()) {
        app().dialogs().inform(this, QStringLiteral("Devi specificare il riferimento."));
        return;
    }
    const QString entry = m_priceList->itemData(index).toString();
    m_charged->setText(pricelist::pickedFee(entry));
    // The description takes the form reference + ":  " + price-list text, for example "36:
    // Otturazione". This is the prefix that openRow and recordInChart later read.
    m_description->setText(reference + QStringLiteral(":  ") + pricelist::description(entry));
    m_priceList->clear();
    m_paid->setFocus();
    checkConsent(pricelist::description(entry));
}

// When the entry's consent category has no signed form, the user is asked. Yes continues, and No
// opens ConsentForms for this patient with the first lacking category chosen, when that screen is
// a ConsentFormChooser.
void TreatmentEntry::checkConsent(const QString& description) {
    QStringList lacking;
    try {
        Database& db = *Database::open(app().databasePath());
        lacking = consentforms::lackingConsent(db, m_patientId,
                                               {consentforms::categoryOf(db, description)});
    } catch (const StoreError& error) {
        reportStoreError(error);
        return;
    }
    if (lacking.isEmpty())
        return;
    const bool goOn = app().dialogs().askYesNo(
        this, QStringLiteral("Manca il consenso informato firmato per: %1\n\nProseguire "
                             "comunque? (No: apre il modulo di consenso)")
                  .arg(lacking.join(QStringLiteral(", "))));
    if (goOn)
        return;
    PatientInHand patient;
    patient.id = m_patientId;
    patient.surname = m_surname->text();
    patient.firstName = m_name->text();
    if (!app().openForPatient(ScreenId::ConsentForms, patient, *this))
        return;
    if (auto* chooser = dynamic_cast<ConsentFormChooser*>(app().loaded(ScreenId::ConsentForms)))
        chooser->chooseCategory(lacking.first());
}

// Typing is allowed only once the description starts with Altro or a tooth number, as chooseEntry
// writes it. An empty box brings a message; any other text is cleared and the key is refused.
bool TreatmentEntry::descriptionEditAllowed() {
    const QString text = m_description->text();
    if (text.isEmpty()) {
        app().dialogs().inform(this, kNeedsReference);
        return false;
    }
    if (text.startsWith(kAltro) || startsWithTooth(text))
        return true;
    m_description->clear();
    m_description->setFocus();
    return false;
}

void TreatmentEntry::runPointerChecks() {
    // busy() stops re-entry while a check's message is up. The amounts are checked only after the
    // date passes, and a failing box is emptied.
    if (m_checks.busy())
        return;
    m_checks.checkDate(m_date, EntryChecks::OnFailure::Empty) &&
        m_checks.checkAmounts({m_charged, m_paid, m_invoiced}, EntryChecks::OnFailure::Empty);
}

bool TreatmentEntry::storeRow() {
    // Here failing boxes keep their text so the user can correct them before the write.
    if (!m_checks.checkDate(m_date, EntryChecks::OnFailure::Keep) ||
        !m_checks.checkAmounts({m_charged, m_paid, m_invoiced}, EntryChecks::OnFailure::Keep))
        return false;
    try {
        m_rows->update();
        return true;
    } catch (const StoreError& error) {
        // An edit that cannot be written gets EntryChecks' plain message rather than the store
        // error report.
        if (error.code() == StoreErrorCode::PendingEditsNotWritable)
            app().dialogs().inform(this, EntryChecks::kCannotStore);
        else
            reportStoreError(error);
        return false;
    }
}

void TreatmentEntry::setYearlyRecall() {
    Recordset setup;
    setup.setDatabaseName(app().databasePath());
    setup.setRecordSource(QStringLiteral("Setup"));
    setup.refresh();
    // The recall is set only when Setup has a row whose C24 flag is on.
    if (!setup.hasCurrent() || !setup.flag(QStringLiteral("C24")))
        return;
    // The interval of the card's kind of recall; a year when it has none.
    const int months = recalls::monthsFor(*Database::open(app().databasePath()), m_patientId);
    // For example, with a six-month interval, Data richiamo becomes six months after today. Store
    // errors from here reach finish's catch.
    m_card.writeColumn(m_patientId, QStringLiteral("Data richiamo"),
                       fmt::dateText(app().clock().today().addMonths(months)));
}

// A failure in the recall is reported but does not stop the return to the diary. This screen
// closes first, then the diary is shown and requeried so it lists the stored row.
void TreatmentEntry::finish() {
    try {
        setYearlyRecall();
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
    PatientDiary& diary = app().screen<PatientDiary>();
    app().closeScreen(*this);
    app().show(diary);
    diary.requery();
}

void TreatmentEntry::save() {
    if (storeRow())
        finish();
}

void TreatmentEntry::recordInChart(ChartStatus status) {
    const QString reference = m_reference->currentText();
    if (reference.isEmpty()) {
        app().dialogs().inform(this, QStringLiteral(" Manca il riferimento al numero del dente."));
        return;
    }
    const QString description = m_description->text();
    // The row is stored before the chart is touched, so nothing is recorded for a row that failed
    // its checks.
    if (description.isEmpty() || !storeRow())
        return;
    const bool done = status == ChartStatus::Done;
    const QString today = fmt::dateText(app().clock().today());
    try {
        if (reference.startsWith(kAltro)) {
            m_chart.addChartNote(
                m_patientId,
                today + (done ? QStringLiteral("  Eseguito:  ") : QStringLiteral("  In corso:  ")) +
                    description);
        } else if (ToothSlots::boxOf(reference) >= 0) {
            // mid(3) drops the "36:" prefix and keeps the two spaces. The entry is the status, up
            // to 100 characters of description, six spaces, the Dovuto text, five spaces and
            // today's date. A reference that is neither Altro nor a known tooth writes nothing,
            // but the row is still stored and the screen still finishes.
            const QString entry = (done ? QStringLiteral("Fatto:") : QStringLiteral("In Corso:")) +
                                  description.mid(3).left(100) + QString(6, u' ') +
                                  m_charged->text() + QString(5, u' ') + today;
            m_chart.putToothEntry(m_patientId, reference, entry);
        }
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
    finish();
}

void TreatmentEntry::addClinicalNote() {
    const QString description = m_description->text();
    if (description.isEmpty())
        return;
    const QString today = fmt::dateText(app().clock().today());
    try {
        // When addNote returns false, no message is shown.
        if (!m_notes.addNote(m_patientId, QStringLiteral("   ") + today +
                                              QStringLiteral("  Importante:  ") + description))
            return;
    } catch (const StoreError& error) {
        reportStoreError(error);
        return;
    }
    app().dialogs().inform(
        this, QStringLiteral(" La dicitura  ") + today + QStringLiteral("  Importante:  ") +
                  description +
                  QStringLiteral(" E' stata riportata tra le note in cartella clinica. Sarà "
                                 "automaticamente inserita nel foglio di fine ciclo lavori da "
                                 "stampare e far firmare al paziente."));
}

void TreatmentEntry::endCycle() {
    // Fine ciclo works only on an empty description; setText bypasses the key filter that guards
    // typing.
    if (!m_description->text().isEmpty())
        return;
    m_description->setText(kEndOfCycle);
    if (!storeRow())
        return;
    // The patient is held in a local because the card write and the sheet question run after
    // finish() has closed this screen.
    const qint64 patient = m_patientId;
    try {
        m_chart.tickEndOfCycle(patient);
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
    finish();
    try {
        m_card.writeColumn(patient, QStringLiteral("motiv"), QStringLiteral("Concluso"));
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
    PatientDiary& diary = app().screen<PatientDiary>();
    // The question is put over the diary, which is the screen shown by then; Form::Entry skips the
    // diary's own question.
    if (app().dialogs().askYesNo(
            &diary, QStringLiteral(
                        " Vuoi anche stampare il foglio di fine ciclo da consegnare al paziente?")))
        diary.printEndOfCycleSheet(endofcycle::Form::Entry);
}

void TreatmentEntry::deleteRow() {
    // When deleteEnteredRow returns false, the entry stays open. Otherwise fill() reloads the
    // boxes from the row and finish() returns to the diary.
    if (!deleteEnteredRow(*m_rows))
        return;
    m_binder->fill();
    finish();
}

// Nothing is stored here; closing() cancels any pending edits.
void TreatmentEntry::discard() {
    PatientDiary& diary = app().screen<PatientDiary>();
    app().closeScreen(*this);
    app().show(diary);
}

void TreatmentEntry::closing() {
    // Pending edits are cancelled before fill() so the boxes show stored values. This is skipped
    // when the recordset is not open.
    if (m_rows->isOpen())
        m_rows->cancelUpdate();
    m_binder->fill();
    m_rows->close();
}

void TreatmentEntry::closeBoxClicked() {
    discard();
}

bool TreatmentEntry::eventFilter(QObject* watched, QEvent* event) {
    // Mouse moves over the client area run the entry checks.
    if (watched == centralWidget() && event->type() == QEvent::MouseMove) {
        runPointerChecks();
    } else if (watched == m_description && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keys counted as changing the text are Paste, Cut, Backspace, Delete, and any
        // printable key without Ctrl. A refused key is swallowed by returning true.
        const bool changesText = key->matches(QKeySequence::Paste) ||
                                 key->matches(QKeySequence::Cut) ||
                                 key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
                                 (!key->text().isEmpty() && key->text().at(0).isPrint() &&
                                  !(key->modifiers() & Qt::ControlModifier));
        if (changesText && !descriptionEditAllowed())
            return true;
    } else if (event->type() == QEvent::MouseButtonDblClick &&
               (watched == m_paid || watched == m_invoiced)) {
        auto* box = static_cast<QLineEdit*>(watched);
        // A double-click on an empty Pagato copies Dovuto into it, and one on an empty Fatturato
        // copies Pagato.
        if (box->text().isEmpty())
            box->setText(watched == m_paid ? m_charged->text() : m_paid->text());
    } else if (event->type() == QEvent::FocusOut && qobject_cast<QLineEdit*>(watched) &&
               !m_checks.busy()) {
        // On leaving any line edit, the date is checked and emptied when it fails.
        m_checks.checkDate(m_date, EntryChecks::OnFailure::Empty);
    }
    return Screen::eventFilter(watched, event);
}
