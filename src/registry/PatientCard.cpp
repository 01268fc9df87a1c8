// SPDX-License-Identifier: GPL-3.0-or-later

#include "registry/PatientCard.h"

#include "app/App.h"
#include "common/Clock.h"
#include "common/ItalianFormats.h"
#include "common/TreatmentStatuses.h"
#include "practice/ConsentForms.h"
#include "practice/PatientRecord.h"
#include "practice/Recalls.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "store/StoreError.h"
#include "ui/Binder.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/LayoutTable.h"
#include "ui/Logo.h"
#include "ui/RecordNavigator.h"
#include "ui/TaxCodeBox.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>

namespace {

// Shown when the surname or the name is a number; the box is then emptied and focused.
const QString kNotValid = QStringLiteral("I caratteri immessi non sono validi!");

// An empty or blank box passes: only text that parseDate rejects fails. Example: "  " gives false,
// since it trims to empty.
bool filledAndNotADate(const QLineEdit* edit) {
    const QString text = edit->text().trimmed();
    return !text.isEmpty() && !fmt::parseDate(text);
}

} // namespace

// Builds the menus, the fields, and the status bar with its live clock. It then fixes the window
// size and ties each move of the record's current row to the age and the privacy mark.
PatientCard::PatientCard(App& app)
    : Screen(app, kName, QStringLiteral("Scheda"))
    , m_cards(&patientRecord().rows())
    // The card is the record's main view: it always shows where the record stands.
    , m_binder(bindToPatientRecord(Filled::Always))
    , m_clinicalNotes(patientRecord()) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(glyphIcon(QStringLiteral("S"), QColor(0x15, 0x65, 0xc0)));
    // Mouse tracking makes moves arrive without a button held, so eventFilter can run the
    // PointerMove checks while the pointer crosses the card.
    centralWidget()->setMouseTracking(true);
    centralWidget()->installEventFilter(this);
    buildToolbarAndMenus();
    buildFields();

    statusBar()->setSizeGripEnabled(false);
    auto* state = new QLabel(QStringLiteral("Stato"));
    m_statusDate = new QLabel;
    m_statusDate->setAccessibleName(QStringLiteral("Data"));
    m_statusTime = new QLabel;
    m_statusTime->setAccessibleName(QStringLiteral("Ora"));
    m_privacyMark = new QLabel(QStringLiteral("Informativa privacy non firmata"));
    m_privacyMark->setObjectName(QStringLiteral("lblPrivacy"));
    m_privacyMark->setStyleSheet(QStringLiteral("color: #b00020;"));
    QFont bold = m_privacyMark->font();
    bold.setBold(true);
    m_privacyMark->setFont(bold);
    // The minimum width is the bold text's advance plus 8 pixels, so the whole warning fits in the
    // status bar.
    m_privacyMark->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(m_privacyMark->text()) + 8);
    m_privacyMark->setToolTip(QStringLiteral("Il paziente non ha mai firmato l'informativa sul "
                                             "trattamento dei dati (Moduli di consenso)"));
    // Hidden until updatePrivacyMark finds an unsigned privacy notice for a stored patient.
    m_privacyMark->hide();
    // Stretch 2:1:1 for caption, date and time. The privacy mark is permanent, so it stays at the
    // right end.
    statusBar()->addWidget(state, 2);
    statusBar()->addWidget(m_statusDate, 1);
    statusBar()->addWidget(m_statusTime, 1);
    statusBar()->addPermanentWidget(m_privacyMark);
    auto showNow = [this] {
        const QDateTime now = this->app().clock().now();
        m_statusDate->setText(fmt::dateText(now.date()));
        m_statusTime->setText(now.time().toString(QStringLiteral("HH:mm:ss")));
    };
    // The date and time refresh every 1000 ms. showNow also runs once right away, so the labels
    // are not empty for the first second.
    auto* clockTick = new QTimer(this);
    connect(clockTick, &QTimer::timeout, this, showNow);
    clockTick->start(1000);
    showNow();

    // Sized to hold the layout below its menu bar, with the status bar under it.
    setFixedSize(twips::toPixels(9930 - 90), twips::toPixels(5700) +
                                                 menuBar()->sizeHint().height() +
                                                 statusBar()->sizeHint().height());
    // Centred after the size is fixed, so the centring uses the final size.
    twips::centreOnScreen(this);

    // On each new current row the age is hidden until showAge recomputes it for the new patient,
    // and the privacy mark is read again for the new ID.
    connect(m_cards, &Recordset::currentChanged, this, [this] {
        hideAge();
        updatePrivacyMark();
    });
}

namespace {

const QString kCardFont = QStringLiteral("Verdana");

// The boxes above the navigator: the card's number, its recall and its state.
QList<form::Item> headerItems() {
    using form::Kind;
    const form::Style small{.family = kCardFont, .points = 8.25};
    // The state combo lists kTreatmentStatuses and shows them in blue.
    const form::Style status{
        .foreground = Qt::blue, .family = kCardFont, .points = 8.25, .items = kTreatmentStatuses};
    const form::Style duplicated{.family = kCardFont, .points = 9.75, .bold = true};
    // Each item gives kind, caption, column, then left, top, width and height in twips.
    // buildFields later finds the widgets by column name.
    return {
        {Kind::Label, QStringLiteral("ID:"), {}, 240, 1200, 1815, 255, 0, {}, small},
        {Kind::Line, {}, QStringLiteral("ID"), 2160, 1200, 615, 285, 0, {}, {.readOnly = true}},
        {Kind::Label, QStringLiteral("Prossimo richiamo:"), {}, 5880, 960, 1695, 255, 0, {}, small},
        {Kind::Line, {}, QStringLiteral("Data richiamo"), 5880, 1872, 1335, 285},
        // The kind of recall (its interval sets the next date); the kinds are the practice's.
        {Kind::Combo,
         QStringLiteral("Tipo di richiamo"),
         QStringLiteral("TipoRichiamo"),
         5880,
         2190,
         1335,
         300,
         0,
         {},
         small},
        {Kind::Combo,
         QStringLiteral("Stato del trattamento"),
         QStringLiteral("motiv"),
         7560,
         240,
         2055,
         315,
         0,
         {},
         status},
        {Kind::Check,
         QStringLiteral("Scheda Duplicata"),
         QStringLiteral("Fumatore"),
         7320,
         1140,
         2295,
         375,
         0,
         {},
         duplicated},
    };
}

// The patient's personal data, a caption beside each box.
QList<form::Item> personItems() {
    using form::Kind;
    const form::Style small{.family = kCardFont, .points = 8.25};
    const form::Style readOnly{.readOnly = true};
    QList<form::Item> items;
    // One row per field: a caption label and a line edit bound to the named column, with positions
    // in twips.
    const struct {
        const char* caption;
        const char* column;
        int labelLeft;
        int labelTop;
        int labelWidth;
        int left;
        int top;
        int width;
        bool readOnly;
    } fields[] = {
        {"Cognome:", "cognome", 240, 1530, 1815, 2160, 1560, 3135, false},
        {"Nome:", "Nome", 240, 1860, 1815, 2160, 1872, 3135, false},
        {"Indirizzo:", "Indirizzo", 240, 2520, 1815, 2160, 2514, 6495, false},
        {"Telefono:", "PHone", 240, 2850, 1815, 2160, 2841, 1695, false},
        {"Cellulare:", "CELLULARE", 4440, 2856, 1095, 6240, 2841, 2415, false},
        {"Data di nascita:", "Data di nascita", 240, 3180, 1815, 2160, 3168, 1695, false},
        {"Tel. Ufficio:", "Teluff", 4440, 3183, 1095, 6240, 3168, 2415, false},
        {"Data di compilazione:", "Data tracciato", 240, 3510, 1935, 2160, 3495, 1695, false},
        {"Email:", "Email", 4440, 3510, 1095, 6240, 3495, 2415, false},
        {"DateCode:", "MedicoOperatore", 240, 3840, 1815, 2160, 3825, 615, true},
        {"Codice fisc./P. IVA:", "CodFiscalePaz", 4440, 3840, 2055, 6240, 3825, 2415, false},
    };
    for (const auto& f : fields) {
        items.append({Kind::Label,
                      QString::fromUtf8(f.caption),
                      {},
                      f.labelLeft,
                      f.labelTop,
                      f.labelWidth,
                      255,
                      0,
                      {},
                      small});
        items.append({Kind::Line,
                      {},
                      QString::fromUtf8(f.column),
                      f.left,
                      f.top,
                      f.width,
                      285,
                      0,
                      {},
                      f.readOnly ? readOnly : form::Style{}});
    }
    // The patient's refusal to have the health expenses sent for the pre-filled tax return.
    items.append({Kind::Check, QStringLiteral("Opposizione 730"), QStringLiteral("Opposizione730"),
                  4440, 4320, 1695, 255});
    return items;
}

} // namespace

void PatientCard::buildFields() {
    QWidget* client = centralWidget();
    // The header is built first because the findChild lookups below need its widgets to exist.
    form::build(client, headerItems(), m_binder);
    // These lookups match the column names used in headerItems. A renamed column would leave the
    // pointer null.
    m_id = client->findChild<QLineEdit*>(QStringLiteral("ID"));
    m_recall = client->findChild<QLineEdit*>(QStringLiteral("Data richiamo"));
    m_status = client->findChild<QComboBox*>(QStringLiteral("motiv"));
    m_recallKind = client->findChild<QComboBox*>(QStringLiteral("TipoRichiamo"));
    m_recallKind->setToolTip(QStringLiteral("Tipo di richiamo"));
    // lineEdit exists only for an editable combo; the placeholder shows when no kind is typed.
    if (QLineEdit* typed = m_recallKind->lineEdit())
        typed->setPlaceholderText(QStringLiteral("Tipo di richiamo"));
    // The box keeps exactly what is typed: no completion from the list.
    m_status->setCompleter(nullptr);
    // Bound to the "Fumatore" column but captioned "Scheda Duplicata". It ignores the mouse and
    // takes no focus, so it only displays; activated() shows it just when checked.
    m_duplicated = client->findChild<QCheckBox*>(QStringLiteral("Fumatore"));
    m_duplicated->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_duplicated->setFocusPolicy(Qt::NoFocus);
    buildSignals();

    auto* navigator = new RecordNavigator(QString(), client);
    navigator->setObjectName(QStringLiteral("Data1"));
    twips::place(navigator, 7560, 1782, 2055, 375);
    // Every step of the navigator goes through navigate, which catches StoreError.
    navigator->onStep(this, [this](RecordNavigator::Step step) { navigate(step); });

    form::build(client, personItems(), m_binder);
    // Finds a line edit by its column name, or returns null when none has it.
    const auto line = [client](const char* column) {
        return client->findChild<QLineEdit*>(QString::fromUtf8(column));
    };
    m_surname = line("cognome");
    m_name = line("Nome");
    m_address = line("Indirizzo");
    m_mobile = line("CELLULARE");
    m_birth = line("Data di nascita");
    m_compiled = line("Data tracciato");
    // A double click here runs the DoubleClickMainField checks, which fill in today's date when
    // the box is empty.
    m_compiled->setToolTip(QStringLiteral("Doppio click per inserire la data odierna"));
    m_dateCode = line("MedicoOperatore");
    // The tax-code box is watched with the app's dialogs, so its messages come through them.
    taxcodebox::watch(line("CodFiscalePaz"), app().dialogs());

    // Shown only when the card was opened from the queries; reached right after the name.
    m_queries = addButton(QStringLiteral("SQL"), 2160, 2208, 615, 255);
    m_queries->hide();
    // Tab from the name goes to the SQL button when it is shown.
    setTabOrder(m_name, m_queries);
    connect(m_queries, &QAbstractButton::clicked, this, &PatientCard::goToQueries);

    m_statusLine = new QLabel(client);
    m_statusLine->setObjectName(QStringLiteral("lblStatoScheda"));
    m_statusLine->setAccessibleName(QStringLiteral("Stato della scheda"));
    m_statusLine->setFont(layoutFont(kCardFont, 9.75));
    m_statusLine->setStyleSheet(QStringLiteral("color: blue;"));
    twips::place(m_statusLine, 240, 4320, 2655, 375);

    // Starts checked; unchecking hides the notes box and checking shows it again.
    auto* showNotes = new QCheckBox(QStringLiteral("Appunti:"), client);
    showNotes->setChecked(true);
    twips::place(showNotes, 6240, 4320, 1215, 255);
    m_notes = new QPlainTextEdit(client);
    m_notes->setAccessibleName(QStringLiteral("Appunti"));
    m_notes->setStyleSheet(QStringLiteral("QPlainTextEdit { background: palette(button); }"));
    twips::place(m_notes, 5160, 4680, 4455, 975);
    // The visible notes box is bound to the "ContenzBite" column.
    m_binder->bind(m_notes, QStringLiteral("ContenzBite"));
    connect(showNotes, &QCheckBox::toggled, m_notes, &QWidget::setVisible);

    QAbstractButton* duplicate =
        addButton(QStringLiteral("Duplica questa scheda"), 240, 4920, 2625, 480);
    duplicate->setFont(layoutFont(kCardFont, 8.25));
    duplicate->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #3f6f9f; }"));
    // Mouse tracking and the event filter let a pointer move over this button mark an unmarked
    // current card as kCurrent.
    duplicate->setMouseTracking(true);
    duplicate->installEventFilter(this);
    connect(duplicate, &QAbstractButton::clicked, this, &PatientCard::duplicateCard);

    // Bound but not shown: the card's state, kept and carried over by a duplication.
    m_spee = new QLineEdit(client);
    // Holds the card's state text, which fillStatusLine copies into the visible status line.
    m_binder->bind(m_spee, QStringLiteral("spee"));
    m_archived = new QCheckBox(QStringLiteral("Archivia questa scheda"), client);
    m_binder->bind(m_archived, QStringLiteral("microd"));
    m_male = new QCheckBox(client);
    m_binder->bind(m_male, QStringLiteral("Maschile"));
    m_female = new QCheckBox(client);
    m_binder->bind(m_female, QStringLiteral("Femminile"));
    // Bound but never shown, so their columns still travel with the row.
    for (QWidget* hidden : std::initializer_list<QWidget*>{m_spee, m_archived, m_male, m_female})
        hidden->hide();

    // Every way the compilation date is set (typed, new card, duplicate) gives the DateCode.
    connect(m_compiled, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A valid date gives DateCode its day-number text, and an emptied box clears it. Text that
        // is neither leaves DateCode as it was.
        if (const std::optional<QDate> compiled = fmt::parseDate(text))
            m_dateCode->setText(fmt::dayNumberText(*compiled));
        else if (text.trimmed().isEmpty())
            m_dateCode->clear();
    });

    // Only these six boxes get the focus and double-click handling in eventFilter.
    m_mainFields = {m_id, m_surname, m_name, m_address, m_birth, m_compiled};
    for (QLineEdit* main : m_mainFields)
        main->installEventFilter(this);
}

void PatientCard::buildSignals() {
    QWidget* client = centralWidget();
    const QFont small = layoutFont(kCardFont, 8.25);
    // Five pieces, each a caption with left and width in twips.
    m_age = std::make_unique<AgeLabels>(client,
                                        std::array<AgeLabels::Piece, 5>{{{"Età:", 3240, 360},
                                                                         {"", 3600, 240},
                                                                         {"anni e    ", 3840, 600},
                                                                         {"", 4440, 240},
                                                                         {"mesi", 4680, 480}}},
                                        1275, &small);

    // The steady and the lit warning pictures sit on the same 480-twip square, so the lit one
    // covers the steady one while it is shown.
    m_warning = new QLabel(client);
    m_warning->setObjectName(QStringLiteral("imgAttenzione"));
    m_warning->setPixmap(warningPixmap(twips::toPixels(480), false));
    twips::place(m_warning, 5280, 960, 480, 480);
    m_warningBlink = new QLabel(client);
    m_warningBlink->setObjectName(QStringLiteral("imgAttenzioneAccesa"));
    m_warningBlink->setPixmap(warningPixmap(twips::toPixels(480), true));
    twips::place(m_warningBlink, 5280, 960, 480, 480);
    for (QLabel* picture : {m_warning, m_warningBlink}) {
        picture->setToolTip(QStringLiteral("Necessarie attenzioni particolari"));
        picture->hide();
    }
    // Both timers start together. The lit picture is shown at 600, 1800, 3000 ms and hidden at
    // 1200, 2400 ms, so the two fire together at each multiple of 1200.
    m_blinkOn = new QTimer(this);
    m_blinkOn->setInterval(600);
    connect(m_blinkOn, &QTimer::timeout, m_warningBlink, &QWidget::show);
    m_blinkOff = new QTimer(this);
    m_blinkOff->setInterval(1200);
    connect(m_blinkOff, &QTimer::timeout, m_warningBlink, &QWidget::hide);

    // Days passed to setRecall: 90, 182, 365, and 0 for "Annulla", which empties the recall date.
    const struct {
        const char* caption;
        int left;
        int top;
        int days;
    } recalls[] = {{"3 mesi", 5880, 1200, 90},
                   {"6 mesi", 6600, 1200, 182},
                   {"1 anno", 5880, 1560, 365},
                   {"Annulla", 6600, 1560, 0}};
    for (const auto& r : recalls) {
        QAbstractButton* b = addButton(QString::fromUtf8(r.caption), r.left, r.top, 615, 255);
        b->setFont(small);
        // A click on a recall button leaves the focus where it was, so a focused main field gets
        // no FocusOut and no checks run.
        b->setFocusPolicy(Qt::NoFocus);
        // days is captured by value, so each button keeps its own count after the loop.
        connect(b, &QAbstractButton::clicked, this, [this, days = r.days] { setRecall(days); });
    }
}

void PatientCard::navigate(RecordNavigator::Step step) {
    try {
        // The navigator never leaves the card without a row.
        RecordNavigator::move(*m_cards, step);
    } catch (const StoreError& error) {
        leavingFailed(error);
    }
}

void PatientCard::load() {
    openPatientRecord();
    // The warning is refreshed after the record opens, so it reads the patient now in hand.
    updateWarning();
}

// Each showing refreshes what depends on the database or today's date: recall kinds, warning, age,
// status line and DateCode. The duplicated check appears only when it is checked.
void PatientCard::activated() {
    fillRecallKinds();
    updateWarning();
    showAge();
    fillStatusLine();
    if (const std::optional<QDate> compiled = fmt::parseDate(m_compiled->text()))
        m_dateCode->setText(fmt::dayNumberText(*compiled));
    m_duplicated->setVisible(m_duplicated->isChecked());
}

void PatientCard::fillRecallKinds() {
    // The list starts with an empty entry, so "no kind" can always be chosen.
    QStringList names{QString()};
    try {
        for (const recalls::Kind& kind : recalls::kinds(*Database::open(app().databasePath())))
            names << kind.name;
    } catch (const StoreError&) {
        // On a read failure the box is left untouched, keeping both its list and its text.
        return; // the card shows and keeps the kind typed; the list waits for the next showing
    }
    // Changing the list is no edit of the card.
    const QSignalBlocker quiet(m_recallKind);
    // clear() empties the text, so the text shown is saved first and put back afterwards, even
    // when it is not one of the new names.
    const QString shown = m_recallKind->currentText();
    m_recallKind->clear();
    m_recallKind->addItems(names);
    m_recallKind->setCurrentText(shown);
}

void PatientCard::closing() {
    // The blink timers stop before the edits are handed over, so no blinking goes on while the
    // card is away.
    m_blinkOn->stop();
    m_blinkOff->stop();
    // What was typed stays pending in the patient record, written with its row.
    m_binder->writeChanged();
}

void PatientCard::closeBoxClicked() {
    // The close box goes back to the main menu, not to another patient screen.
    leaveFor(ScreenId::MainMenu);
    app().closeScreen(*this);
}

void PatientCard::fillStatusLine() {
    // The status line copies the hidden spee text, for example kCurrent "(Scheda Corrente)".
    m_statusLine->setText(m_spee->text());
}

void PatientCard::updatePrivacyMark() {
    bool notSigned = false;
    try {
        // An ID of 0 means a card not yet stored, so notSigned stays false and the mark is hidden.
        if (const qint64 id = patientRecord().idInHand())
            notSigned =
                !consentforms::privacyNoticeSigned(*Database::open(app().databasePath()), id);
    } catch (const StoreError&) {
        // A mark that cannot be read is not shown; the card's own reads report the fault.
    }
    m_privacyMark->setVisible(notSigned);
}

void PatientCard::updateWarning() {
    updatePrivacyMark();
    // "Sì" of the clinical record, as typed there; a card not yet stored has no clinical record.
    bool attention = false;
    try {
        if (const qint64 id = patientRecord().idInHand())
            attention = m_clinicalNotes.attentionNeeded(id);
    } catch (const StoreError&) {
        // The edits that cannot be written are reported by the command that writes them.
    }
    m_warning->setVisible(attention);
    // The lit picture is hidden at every update, so stopping the timers never leaves it showing.
    m_warningBlink->setVisible(false);
    if (attention) {
        m_blinkOn->start();
        m_blinkOff->start();
    } else {
        m_blinkOn->stop();
        m_blinkOff->stop();
    }
}

// Returns nothing while the age labels are hidden, for example after a row move and before
// showAge.
std::optional<PatientCard::Age> PatientCard::shownAge() const {
    if (!m_age->isShown())
        return std::nullopt;
    return Age{m_age->years(), m_age->months()};
}

void PatientCard::showAge() {
    // A birth date that does not parse hides the age rather than showing a stale one.
    const std::optional<QDate> birth = fmt::parseDate(m_birth->text());
    if (!birth) {
        hideAge();
        return;
    }
    // The age is computed against the app clock's today, the same clock the status bar shows.
    const Age age = AgeLabels::ageOn(*birth, app().clock().today());
    m_age->show(age.years, age.months);
}

void PatientCard::hideAge() {
    m_age->hide();
}

void PatientCard::runChecks(Trigger trigger) {
    // fail() opens dialogs and changes text and focus, which can bring new focus and pointer
    // events. The flag stops those from running the checks again halfway through.
    if (m_checking)
        return;
    m_checking = true;
    Dialogs& dialogs = app().dialogs();
    auto fail = [&](QLineEdit* edit, const QString& message, const QString& repair, bool focus) {
        dialogs.inform(this, message);
        edit->setText(repair);
        if (focus)
            edit->setFocus();
    };
    // Surname, name and birth date are checked for every trigger except a double click on a main
    // field.
    const bool main = trigger != Trigger::DoubleClickMainField;
    const QDate today = app().clock().today();

    // Double-clicking any main field fills an empty compilation date with today, and the DateCode
    // follows through textChanged.
    if (trigger == Trigger::DoubleClickMainField && m_compiled->text().trimmed().isEmpty())
        m_compiled->setText(fmt::dateText(today));
    if (main) {
        for (QLineEdit* edit : {m_surname, m_name})
            if (fmt::isNumberText(edit->text()))
                fail(edit, kNotValid, QString(), true);
        if (filledAndNotADate(m_birth))
            fail(m_birth,
                 QStringLiteral("Data errata!  Digita ad es.: 3 1 90,  la formattazione avverrà "
                                "automaticamente. "),
                 QString(), true);
    }
    // The compilation date is checked only on background clicks and pointer moves. A click repairs
    // it to "0" and focuses it; a move puts today's date and leaves the focus alone.
    if ((trigger == Trigger::BackgroundClick || trigger == Trigger::PointerMove) &&
        filledAndNotADate(m_compiled)) {
        const bool click = trigger == Trigger::BackgroundClick;
        fail(m_compiled, QStringLiteral("Data non corretta "),
             click ? QStringLiteral("0") : fmt::dateText(today), click);
    }
    // The recall date is checked on pointer moves (then focused) and on double clicks (not
    // focused).
    if ((trigger == Trigger::PointerMove || trigger == Trigger::DoubleClickMainField) &&
        filledAndNotADate(m_recall))
        fail(m_recall, QStringLiteral("Data errata!  "), QString(),
             trigger == Trigger::PointerMove);
    // The age is recomputed after any repair, so an emptied birth date hides it.
    showAge();

    // Only pointer moves mark an unmarked current card as kCurrent and tint an empty mobile box
    // pale yellow; a filled one goes back to white.
    if (trigger == Trigger::PointerMove) {
        if (m_cards->hasCurrent() && m_spee->text().isEmpty())
            m_spee->setText(kCurrent);
        m_mobile->setStyleSheet(m_mobile->text().isEmpty()
                                    ? QStringLiteral("QLineEdit { background: #ffffc0; }")
                                    : QStringLiteral("QLineEdit { background: white; }"));
    }
    m_checking = false;
}

// Sorts events by source: the background, buttons, or the main fields. Every event still goes on
// to Screen::eventFilter, so none is consumed here.
bool PatientCard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == centralWidget()) {
        if (type == QEvent::MouseMove)
            runChecks(Trigger::PointerMove);
        else if (type == QEvent::MouseButtonPress)
            runChecks(Trigger::BackgroundClick);
    } else if (qobject_cast<QAbstractButton*>(watched) && type == QEvent::MouseMove) {
        // "Duplica questa scheda" also marks an unmarked card as current.
        if (m_cards->hasCurrent() && m_spee->text().isEmpty())
            m_spee->setText(kCurrent);
    } else if (auto* edit = qobject_cast<QLineEdit*>(watched);
               edit && m_mainFields.contains(edit)) {
        // Leaving a main field checks it. Entering one while the birth date is blank hides the
        // age, and a double click runs the double-click checks.
        if (type == QEvent::FocusOut)
            runChecks(Trigger::LeaveMainField);
        else if (type == QEvent::FocusIn && m_birth->text().trimmed().isEmpty())
            hideAge();
        else if (type == QEvent::MouseButtonDblClick)
            runChecks(Trigger::DoubleClickMainField);
    }
    return Screen::eventFilter(watched, event);
}
