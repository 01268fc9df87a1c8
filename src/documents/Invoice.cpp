// SPDX-License-Identifier: GPL-3.0-or-later

#include "documents/Invoice.h"

#include "app/App.h"
#include "common/Clock.h"
#include "common/ItalianFormats.h"
#include "common/PrintSurface.h"
#include "common/TextLines.h"
#include "practice/InvoiceRecord.h"
#include "practice/PatientInHand.h"
#include "practice/PatientRecord.h"
#include "store/Recordset.h"
#include "store/StoreError.h"
#include "ui/Binder.h"
#include "ui/Dialogs.h"
#include "ui/EntryChecks.h"
#include "ui/Fonts.h"
#include "ui/LayoutTable.h"
#include "ui/LengthLimit.h"
#include "ui/TaxCodeBox.h"
#include "ui/TextFit.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

using form::Item;
using form::Kind;

namespace {

const QColor kDarkBlue(0x00, 0x00, 0x80);
const QColor kLightYellow(0xff, 0xff, 0xc0);
// Shown when an amount box holds a comma; the decimals are read only after a point.
const QString kCommaMessage =
    QStringLiteral("Prima dei decimali deve essere utilizzato il punto e non la virgola.");
const QString kNotValid = QStringLiteral("I caratteri immessi non sono validi!");
const QString kReminder = QStringLiteral(
    "Ricordare sempre di controllare il numero progressivo e di stampare almeno due copie");

// Both roles are set because labels draw with WindowText and line edits draw with Text.
void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

// The number box and the six header lines are bound to the Setup row. The header lines and the tax
// boxes are read-only here, so the invoice shows them but does not edit them.
QList<Item> settingsItems() {
    const form::Style header{.borderless = true, .readOnly = true};
    QList<Item> items = {
        {Kind::Line,
         "Fattura N.:",
         "numeroprogr",
         6480,
         90,
         615,
         300,
         0,
         {},
         {.points = 12, .borderless = true, .centred = true}},
    };
    const int tops[] = {600, 950, 1290, 1640, 1980, 2330};
    for (int i = 0; i < 6; ++i)
        items.append({Kind::Line,
                      QStringLiteral("Intestazione, riga %1").arg(i + 1),
                      QStringLiteral("intest%1").arg(i + 1),
                      120,
                      tops[i],
                      5175,
                      345,
                      0,
                      {},
                      header});
    items.append({Kind::Label, "Codice fiscale", "", 5520, 720, 1935, 255});
    items.append({Kind::Line, "", "codicefisc", 5520, 960, 1935, 375, 0, {}, {.readOnly = true}});
    items.append({Kind::Label, "Partita IVA", "", 5520, 1440, 1935, 255});
    items.append({Kind::Line, "", "partitaiva", 5520, 1680, 1935, 375, 0, {}, {.readOnly = true}});
    items.append({Kind::Plain,
                  "Esenzione IVA",
                  "esentiva",
                  240,
                  7320,
                  5655,
                  855,
                  0,
                  {},
                  {.foreground = Qt::black, .borderless = true}});
    items.append({Kind::Value, "Bollo", "bollo", 6720, 7590, 495, 195});
    return items;
}

// Each field gets a caption on the left and a borderless box bound to the patient card column of
// the same row. The caption sits 15 units lower than its box.
QList<Item> patientItems() {
    const form::Style caption{.points = 9.75};
    const form::Style value{.points = 9.75, .borderless = true};
    const struct {
        const char* caption;
        const char* column;
        int top;
    } rows[] = {{"Cognome:", "Cognome", 2880},
                {"Nome:", "Nome", 3150},
                {"Indirizzo:", "IndirIZZO", 3420},
                {"Data di nascita:", "Data di nascita", 3690},
                {"Codice fiscale / PI:", "CodFiscalePaz", 3960}};
    QList<Item> items;
    for (const auto& r : rows) {
        items.append({Kind::Label,
                      QString::fromUtf8(r.caption),
                      "",
                      120,
                      r.top + 15,
                      2100,
                      285,
                      0,
                      {},
                      caption});
        items.append(
            {Kind::Line, "", QString::fromUtf8(r.column), 2280, r.top, 5775, 285, 0, {}, value});
    }
    return items;
}

QList<Item> invoiceItems() {
    return {
        // It ends before the date box, so the shown reminder runs under nothing.
        {Kind::Label, kReminder, "Promemoria", 120, 0, 3720, 495},
        {Kind::Line, "Data fattura", "DataFattura", 3960, 120, 1335, 375},
        {Kind::Label, "Fattura N.:", "", 5520, 120, 960, 255},
        {Kind::Line,
         "Casella libera",
         "CasellaLibera",
         7200,
         240,
         375,
         300,
         0,
         {},
         {.points = 12, .borderless = true}},
        {Kind::Combo,
         "Elenco descrizioni",
         "ElencoDescrizioni",
         2160,
         4800,
         5895,
         315,
         0,
         {},
         {.items = Invoice::descriptions()}},
        {Kind::Label, "Descrizione:", "", 3000, 5160, 1500, 255, 0, {}, {}, "Descrizione"},
        {Kind::Label, "Pagamento tracciabile:", "CaptionTracciabile", 240, 5520, 1815, 255},
        {Kind::Combo,
         "Pagamento tracciabile",
         "PagamentoTracciabile",
         240,
         5790,
         975,
         315,
         0,
         {},
         {.items = {QStringLiteral("Sì"), QStringLiteral("No")}}},
        {Kind::Plain,
         "",
         "Descrizione",
         2160,
         5400,
         5895,
         1695,
         0,
         {},
         {.points = 9.75, .bold = true}},
        {Kind::Label, "Importo:", "", 240, 6480, 1500, 255, 0, {}, {.foreground = Qt::black}},
        {Kind::Line,
         "",
         "Importo",
         240,
         6750,
         1695,
         360,
         0,
         {},
         {.background = kLightYellow, .points = 9.75, .bold = true}},
        {Kind::Label, "Totale: ", "", 6240, 7230, 840, 255},
        {Kind::Line, "", "Totale", 7080, 7200, 975, 255},
        {Kind::Label, "Bollo: ", "CaptionBollo", 6240, 7590, 480, 255},
        {Kind::Line, "Bollo applicato", "BolloApplicato", 7440, 7560, 615, 255},
    };
}

// Rounds half away from zero to a multiple of 100 units. Example: 123456 becomes (123456 + 50) /
// 100 * 100 = 123500, and -123456 becomes (-123456 - 50) / 100 * 100 = -123500, because the
// division truncates toward zero.
Amount roundedToCents(Amount sum) {
    const std::int64_t half = sum.units >= 0 ? 50 : -50;
    return Amount{(sum.units + half) / 100 * 100};
}

} // namespace

// The entries are chosen by position: picking entry i in the combo writes entry i into the
// description box.
const QStringList& Invoice::descriptions() {
    static const QStringList list = {
        QStringLiteral("Prestazione odontoiatrica") + QString(20, u' '),
        QStringLiteral("Prestazione odontoiatrica conservativa"),
        QStringLiteral("Prestazione odontoiatrica chirurgica"),
        QStringLiteral("Prestazione odontoiatrica ortodontica"),
        QStringLiteral("Prestazione odontoiatrica implantoprotesica"),
        QStringLiteral("Prestazione odontoiatrica protesica"),
        QStringLiteral("Ablazione tartaro"),
        QStringLiteral("Estrazione semplice"),
        QStringLiteral("Visita specialistica"),
    };
    return list;
}

// The card rows belong to the shared patient record, so seeking them here moves the record other
// screens also see. The Setup rows are owned by this screen.
Invoice::Invoice(App& app)
    : Screen(app, kName, QStringLiteral("Fatture"))
    , m_cards(&patientRecord().rows())
    , m_setup(new Recordset(this))
    , m_cardBinder(bindToPatientRecord())
    , m_setupBinder(new Binder(*m_setup, this)) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    twips::fixWindowSize(this, 8505, 8640);
    twips::centreOnScreen(this);
    m_setup->setRecordSource(QStringLiteral("Setup"));
    buildForm();

    connect(addMenuItem(nullptr, QStringLiteral("&Esci")), &QAction::triggered, this,
            &Invoice::leave);
    connect(addMenuItem(nullptr, QStringLiteral("&Stampa")), &QAction::triggered, this,
            &Invoice::print);
    connect(addMenuItem(nullptr, QStringLiteral("&Diario")), &QAction::triggered, this,
            &Invoice::backToDiary);
    connect(addMenuItem(nullptr, QStringLiteral("&Scheda")), &QAction::triggered, this,
            &Invoice::backToCard);
}

Invoice::~Invoice() {
    // Losing the focus while the window goes away checks nothing.
    disconnect(m_birth, nullptr, this, nullptr);
}

void Invoice::buildForm() {
    QWidget* client = centralWidget();
    client->setAutoFillBackground(true);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::WindowText, kDarkBlue);
    palette.setColor(QPalette::Text, kDarkBlue);
    client->setPalette(palette);
    client->setMouseTracking(true);
    client->installEventFilter(this);

    // The invoice fields are unbound; the Setup items write through the setup binder and the
    // patient items through the card binder.
    form::build(client, invoiceItems());
    form::build(client, settingsItems(), m_setupBinder);
    form::build(client, patientItems(), m_cardBinder);

    m_reminder = client->findChild<QLabel*>(QStringLiteral("Promemoria"));
    m_reminder->setWordWrap(true);
    // The reminder is drawn white on the white background, so it stays invisible until the pointer
    // enters it and turns it red. The next run of checks turns it white again.
    setTextColour(m_reminder, Qt::white);
    m_reminder->installEventFilter(this);
    m_date = client->findChild<QLineEdit*>(QStringLiteral("DataFattura"));
    m_date->installEventFilter(this);
    m_number = client->findChild<QLineEdit*>(QStringLiteral("numeroprogr"));
    m_descriptions = client->findChild<QComboBox*>(QStringLiteral("ElencoDescrizioni"));
    m_descriptions->setEditable(false);
    // No description is preselected, so none is copied into the text until the user picks one.
    m_descriptions->setCurrentIndex(-1);
    m_traceable = client->findChild<QComboBox*>(QStringLiteral("PagamentoTracciabile"));
    m_traceable->setEditable(false);
    // Index 0 is "Sì", so a payment counts as traceable unless the user changes it.
    m_traceable->setCurrentIndex(0);
    taxcodebox::watch(client->findChild<QLineEdit*>(QStringLiteral("CodFiscalePaz")),
                      app().dialogs());
    m_description = client->findChild<QPlainTextEdit*>(QStringLiteral("Descrizione"));
    m_amount = client->findChild<QLineEdit*>(QStringLiteral("Importo"));
    // Room for a fee and a stamp duty each as large as the store holds.
    textfit::reserveRoomFor(m_amount, amountShown(Amount{-2 * Amount::kStoredLimit}));
    m_amount->installEventFilter(this);
    m_fee = client->findChild<QLineEdit*>(QStringLiteral("Totale"));
    m_stampApplied = client->findChild<QLineEdit*>(QStringLiteral("BolloApplicato"));
    m_bolloCaption = client->findChild<QLabel*>(QStringLiteral("CaptionBollo"));
    m_bollo = client->findChild<QLabel*>(QStringLiteral("bollo"));
    m_birth = client->findChild<QLineEdit*>(QStringLiteral("Data di nascita"));
    for (QLabel* clickable : {m_bolloCaption, m_bollo})
        clickable->installEventFilter(this);
    for (int i = 1; i <= 6; ++i) {
        auto* line = client->findChild<QLineEdit*>(QStringLiteral("intest%1").arg(i));
        line->setFont(layoutFont(QStringLiteral("Verdana"), 12));
    }

    m_next = addButton(QStringLiteral(">"), 7800, 0, 375, 195, client);
    m_previous = addButton(QStringLiteral("<"), 7800, 240, 375, 195, client);
    connect(static_cast<QAbstractButton*>(m_next), &QAbstractButton::clicked, this,
            &Invoice::nextNumber);
    connect(static_cast<QAbstractButton*>(m_previous), &QAbstractButton::clicked, this,
            &Invoice::previousNumber);
    connect(m_descriptions, &QComboBox::activated, this,
            [this](int index) { m_description->setPlainText(descriptions().value(index)); });
    auto* limit = new lengthlimit::PlainTextLimit(m_description, kDescriptionLimit);
    // descriptionChanged runs only for text the length limiter admits.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this, limit] {
        if (limit->admit(false))
            descriptionChanged();
    });
    connect(m_birth, &QLineEdit::editingFinished, this, &Invoice::birthDateLeft);
}

void Invoice::load() {
    openPatientRecord();
    openOnDatabase(*m_setup);
}

// A failed refresh is reported, but the form is still reset below. The date is set to today, fee
// and stamp are cleared, payment goes back to traceable and focus moves to the amount.
void Invoice::activated() {
    try {
        if (m_setup->isOpen())
            m_setup->refresh();
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
    m_date->setText(fmt::dateText(app().clock().today()));
    m_fee->clear();
    m_stampApplied->clear();
    m_traceable->setCurrentIndex(0);
    m_amount->setFocus();
}

void Invoice::closing() {
    m_setup->close();
    // What was typed in the card's boxes stays pending in the patient record, written with its
    // row.
    m_cardBinder->writeChanged();
}

// The diary is remembered so leave and backToDiary can return to it. If the seek fails, the error
// is shown and the diary stays on screen.
void Invoice::openForPatient(Screen& diary, qint64 id, const QString& firstName,
                             const QString& surname) {
    m_diary = &diary;
    m_patient = DiaryPatient{id, firstName, surname};
    try {
        m_cards->seek(Recordset::Index::PrimaryKey, id);
    } catch (const StoreError& error) {
        reportStoreError(error);
        return;
    }
    app().hide(diary);
    app().show(*this);
}

// Formats with a point and two cent digits. Example: 123456 units rounds to 123500, whole is 1235,
// and the text is "€ 12.35". A negative sum gets its minus after the euro sign.
QString Invoice::amountShown(Amount sum) {
    const Amount cents = roundedToCents(sum);
    const std::int64_t whole = std::abs(cents.units) / 100;
    return QStringLiteral("€ %1%2.%3")
        .arg(cents.units < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

void Invoice::previousNumber() {
    // Only the integer part of the typed number is used. The result never goes below 1, so "1" and
    // an empty box both give "1".
    const qint64 n = fmt::readAmount(m_number->text()).units / Amount::kScale;
    m_number->setText(QString::number(std::max<qint64>(1, n - 1)));
}

void Invoice::nextNumber() {
    const qint64 n = fmt::readAmount(m_number->text()).units / Amount::kScale;
    // A negative or empty number is treated as 0, so the next number is at least 1.
    m_number->setText(QString::number(std::max<qint64>(0, n) + 1));
}

void Invoice::applyStampDuty() {
    m_stampApplied->setText(m_bollo->text());
}

void Invoice::computeAmount() {
    // The amount is the fee plus the applied stamp duty, rounded to cents and kept in m_sum for
    // record.
    m_sum =
        roundedToCents(fmt::readAmount(m_fee->text()) + fmt::readAmount(m_stampApplied->text()));
    m_amount->setText(amountShown(m_sum));
}

bool Invoice::runChecks() {
    // Each message box can cause further mouse events that call back in here. The flag makes such
    // nested calls return at once, reporting success.
    if (m_checking)
        return true;
    m_checking = true;
    setTextColour(m_reminder, Qt::white);
    // The amount is recomputed before any box is cleared below.
    computeAmount();
    bool ok = true;
    for (QLineEdit* box : {m_stampApplied, m_fee}) {
        if (box->text().contains(u',')) {
            app().dialogs().inform(this, kCommaMessage);
            box->clear();
            box->setFocus();
            ok = false;
        }
    }
    // A box cleared by the comma check is empty by now, so it is not reported a second time.
    for (QLineEdit* box : {m_stampApplied, m_fee}) {
        if (!box->text().isEmpty() && !fmt::isNumberText(box->text())) {
            app().dialogs().inform(this, kNotValid);
            box->clear();
            ok = false;
        }
    }
    m_checking = false;
    return ok;
}

void Invoice::descriptionChanged() {
    // Called on each admitted description edit. It warns only when the amount box's fourth
    // character is a comma.
    if (m_amount->text().size() >= 4 && m_amount->text().at(3) == u',')
        app().dialogs().inform(this, kCommaMessage +
                                         QStringLiteral(" Andare a pannello di controllo > opzioni "
                                                        "internazionali e impostare il punto come "
                                                        "separatore dei decimali per la valuta."));
}

void Invoice::birthDateLeft() {
    // An empty date or one that parses is kept. Anything else is replaced by the stored birth date
    // of the current card, or by blank when there is none.
    const QString text = m_birth->text().trimmed();
    if (text.isEmpty() || fmt::parseDate(text))
        return;
    app().dialogs().inform(this, QStringLiteral("Data errata!"));
    m_birth->setText(m_cards->hasCurrent() ? m_cards->text(QStringLiteral("Data di nascita"))
                                           : QString());
    m_birth->setFocus();
}

bool Invoice::savePending() {
    // The birth date is checked first so a bad one is reverted before saving. Setup is saved
    // before the card, and the && stops at the first failed save.
    birthDateLeft();
    return saveRow(*m_setup) && saveRow(*m_cards);
}

QImage Invoice::invoiceImage() {
    // These controls are for entry only and are hidden so the grabbed picture shows the invoice as
    // printed. They are shown again right after.
    const QList<QWidget*> hidden = {
        m_reminder,  m_previous,
        m_next,      m_descriptions,
        m_traceable, centralWidget()->findChild<QLabel*>(QStringLiteral("CaptionTracciabile"))};
    for (QWidget* w : hidden)
        w->hide();
    const QImage image = centralWidget()->grab().toImage();
    for (QWidget* w : hidden)
        w->show();
    return image;
}

void Invoice::print() {
    if (!runChecks())
        return;
    // The date is printed and written into the notes: an impossible one stops the invoice before
    // anything is asked, printed, numbered or stored.
    if (!EntryChecks(app().dialogs(), this).checkDate(m_date, EntryChecks::OnFailure::Keep, true))
        return;
    // Recomputed here because the date dialog may have been open while the boxes changed.
    computeAmount();
    bool whole = false;
    // Only a whole number of 1 or more is accepted; "0", "-3" and "12a" are all refused.
    const qint64 number = m_number->text().trimmed().toLongLong(&whole);
    if (!whole || number < 1) {
        app().dialogs().inform(this, kNotValid);
        m_number->setFocus();
        return;
    }
    // The answer is asked before anything is saved, so declining still saves the pending edits but
    // leaves the diary untouched.
    const bool intoDiary = app().dialogs().askYesNo(
        this, QStringLiteral("Devo aggiornare il diario con l'importo indicato in fattura?"));
    if (!savePending())
        return;
    if (intoDiary && !saveRow(*m_cards))
        return;
    const QImage image = invoiceImage();
    if (!app().print(this, [&](PrintSurface& s) { s.printWindow(image, objectName()); }))
        return;
    // The invoice is numbered and stored only after printing succeeds; a cancelled print stores
    // nothing.
    record(number, intoDiary);
}

bool Invoice::record(qint64 number, bool intoDiary) {
    InvoiceRecord invoice;
    invoice.number = QString::number(number);
    // The stored next number is one past the printed one. Example: printing number 41 leaves 42
    // for the next invoice.
    invoice.nextNumber = QString::number(number + 1);
    const QString issued = QStringLiteral("Emessa fattura - num.: ") + QString::number(number) +
                           QStringLiteral(" importo: ") + m_amount->text();
    const Amount stampDuty = fmt::readAmount(m_stampApplied->text());
    // The issued row takes the patient of the current card, else the one the screen was opened
    // for, else 0. It stores the net of stamp duty and the stamp apart. Index 0 of the payment
    // combo ("Sì") marks the payment as traceable.
    invoice.issued = InvoiceRecord::Issued{
        fmt::parseDate(m_date->text()).value_or(app().clock().today()),
        m_cards->hasCurrent() ? m_cards->id() : (m_patient ? m_patient->id : 0),
        m_sum - stampDuty,
        stampDuty,
        m_traceable->currentIndex() == 0,
    };
    if (intoDiary) {
        // A ledger row is written only when the screen was opened from the diary for a patient.
        if (m_patient)
            invoice.row = InvoiceRecord::LedgerRow{
                m_patient->id,
                m_patient->firstName,
                m_patient->surname,
                app().clock().today(),
                issued,
                m_sum - fmt::readAmount(m_stampApplied->text()),
            };
        const PatientInHand inHand = patientRecord().patientInHand();
        // The notes go to the patient in hand when it is stored, otherwise to the card's current
        // row.
        const qint64 patient = inHand.isStored() ? inHand.id : m_cards->id();
        const QString line = issued + QStringLiteral(" dicitura: ") + m_description->toPlainText() +
                             QStringLiteral("  il  ") + m_date->text();
        invoice.notes = InvoiceRecord::NotesLine{
            patient, [line](const QString& stored) { return textlines::append(stored, line); }};
        // The notes typed in any view of the card go in first, so the line is added to them.
        if (!saveRow(*m_cards))
            return false;
    }
    try {
        recordInvoice(*m_setup->database(), invoice);
        // Refreshing Setup shows the stored next number. Rereading the patient record shows the
        // appended notes.
        m_setup->refresh();
        if (intoDiary)
            patientRecord().reread();
    } catch (const StoreError& error) {
        reportStoreError(error);
        return false;
    }
    return true;
}

void Invoice::leave() {
    // The diary, or the patient card when there is none, is shown before this screen is closed.
    Screen* diary = m_diary;
    if (diary)
        app().show(*diary);
    else
        app().show(ScreenId::PatientCard);
    app().closeScreen(*this);
}

void Invoice::backToDiary() {
    // Without a diary to return to, this does nothing, and a failed save keeps the user here.
    if (!m_diary || !savePending())
        return;
    app().show(*m_diary);
    app().hide(*this);
}

void Invoice::backToCard() {
    if (!savePending())
        return;
    leaveFor(ScreenId::PatientCard);
}

void Invoice::closeBoxClicked() {
    // The close box always leads to the main menu, whichever screen opened the invoice.
    app().show(ScreenId::MainMenu);
    app().closeScreen(*this);
}

bool Invoice::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    // Mouse tracking is on for the client area, so plain pointer moves over it rerun the checks.
    case QEvent::MouseMove:
        if (watched == centralWidget())
            runChecks();
        break;
    case QEvent::Enter:
        if (watched == m_reminder)
            setTextColour(m_reminder, Qt::red);
        break;
    case QEvent::MouseButtonDblClick:
        // Double-clicking the date puts today in it; double-clicking the amount recomputes it from
        // fee and stamp.
        if (watched == m_date)
            m_date->setText(fmt::dateText(app().clock().today()));
        else if (watched == m_amount)
            computeAmount();
        break;
    case QEvent::MouseButtonPress:
        // Clicking the stamp caption or its value copies the configured stamp duty into the
        // applied box.
        if (watched == m_bolloCaption || watched == m_bollo)
            applyStampDuty();
        break;
    default:
        break;
    }
    // Every event is passed on afterwards, so nothing here is consumed.
    return Screen::eventFilter(watched, event);
}

bool Invoice::takePatient(const PatientInHand& patient, Screen& from) {
    // Any patient is accepted; the screen that sends it becomes the diary to return to.
    openForPatient(from, patient.id, patient.firstName, patient.surname);
    return true;
}
