// SPDX-License-Identifier: GPL-3.0-or-later

#include "chart/WorksChart.h"

#include "app/App.h"
#include "common/PrintSurface.h"
#include "practice/PatientInHand.h"
#include "practice/PatientLists.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "store/StoreError.h"
#include "ui/Binder.h"
#include "ui/Dialogs.h"
#include "ui/LayoutTable.h"
#include "ui/Logo.h"
#include "ui/NotYet.h"
#include "ui/Odontogram.h"
#include "ui/ToothSlots.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QTextEdit>

namespace {

using form::Item;
using form::Kind;

// Grey fills the client area; light cyan fills the quadrant panels, the digits and the drawing;
// blue colours the quadrant digits.
const QColor kGrey(0xE0, 0xE0, 0xE0);
const QColor kLightCyan(0x80, 0xFF, 0xFF);
const QColor kBlue(0x00, 0x00, 0xFF);

// Width of the client area: the right column ends at 9840 + 1815.
constexpr int kClientWidth = 11655;
// Height of the client area, in the same units as every item coordinate below.
constexpr int kClientHeight = 9855;

// One row of the odontogram: the position digit and the boxes beside it.
struct ToothRow {
    // The digit and the boxes of one row share this top.
    int top;
    int digit;
    int digitLeft;
    // Name of the permanent tooth's box, used as its object name and so as the key that finds it
    // again.
    const char* permanent;
    int permanentLeft;
    // Null for the molar rows 6 to 8, which have no deciduous box; deciduousLeft is then unused.
    const char* deciduous = nullptr;
    int deciduousLeft = 0;
};

// 32 rows, 8 per quadrant, 5 of each with a deciduous box: 32 permanent plus 20 deciduous boxes
// make the 52 of the chart.
const ToothRow kToothRows[] = {
    // Upper left: quadrants 1 and 5.
    {240, 1, 1800, "11", 2040, "51", 240},
    {600, 2, 1800, "12", 2040, "52", 240},
    {960, 3, 1800, "13", 2040, "53", 240},
    {1320, 4, 1800, "14", 2040, "54", 240},
    {1680, 5, 1800, "15", 2040, "55", 240},
    {2040, 6, 3840, "16", 1080},
    {2400, 7, 3480, "17", 720},
    {2760, 8, 3240, "18", 480},
    // Upper right: quadrants 2 and 6.
    {240, 1, 7800, "21", 5040, "61", 8040},
    {600, 2, 7800, "22", 5040, "62", 8040},
    {960, 3, 7800, "23", 5040, "63", 8040},
    {1320, 4, 7800, "24", 5040, "64", 8040},
    {1680, 5, 7800, "25", 5040, "65", 8040},
    {2040, 6, 5760, "26", 6000},
    {2400, 7, 6120, "27", 6360},
    {2760, 8, 6360, "28", 6600},
    // Lower right: quadrants 3 and 7.
    {3240, 8, 6360, "38", 6600},
    {3600, 7, 6120, "37", 6360},
    {3960, 6, 5760, "36", 6000},
    {4320, 5, 7800, "35", 5040, "75", 8040},
    {4680, 4, 7800, "34", 5040, "74", 8040},
    {5040, 3, 7800, "33", 5040, "73", 8040},
    {5400, 2, 7800, "32", 5040, "72", 8040},
    {5760, 1, 7800, "31", 5040, "71", 8040},
    // Lower left: quadrants 4 and 8.
    {3240, 8, 3240, "48", 480},
    {3600, 7, 3480, "47", 720},
    {3960, 6, 3840, "46", 1080},
    {4320, 5, 1800, "45", 2040, "85", 240},
    {4680, 4, 1800, "44", 2040, "84", 240},
    {5040, 3, 1800, "43", 2040, "83", 240},
    {5400, 2, 1800, "42", 2040, "82", 240},
    {5760, 1, 1800, "41", 2040, "81", 240},
};

// The drawing of the mouth lies over the four quadrants' panels.
const QRect kTeethArea = twips::rect(120, 0, 9615, 6255);
// How wide the drawing prints below the window.
constexpr int kPrintedDrawingWidth = 7200;
// The chosen view is kept in this file of the program folder, under kViewKey, as the caption of
// its radio button.
const QString kPreferences = QStringLiteral("Preferenze.ini");
const QString kViewKey = QStringLiteral("FormLavori/vista");
const QString kSlotsCaption = QStringLiteral("Slot");
const QString kDrawingCaption = QStringLiteral("Disegno");

// Every tooth box is one row high; permanent boxes are wider than deciduous ones.
constexpr int kToothHeight = 255;
constexpr int kPermanentWidth = 2775;
constexpr int kDeciduousWidth = 1575;

// The list form::build turns into widgets; the third field is the object name through which
// buildForm and ToothSlots find each widget, so renaming one here loses it there.
QList<Item> chartItems() {
    const form::Style panel{.background = kLightCyan};
    const form::Style bigDigit{
        .background = kLightCyan, .foreground = kBlue, .points = 24, .bold = true, .centred = true};
    const form::Style smallDigit{
        .background = kLightCyan, .foreground = kBlue, .points = 18, .bold = true, .centred = true};
    const form::Style position{.background = kLightCyan, .points = 12, .bold = true};
    QList<Item> items = {
        {Kind::Panel, "", "Quadrante1", 120, 0, 4815, 3135, 0, {}, panel},
        {Kind::Panel, "", "Quadrante2", 4920, 0, 4815, 3135, 0, {}, panel},
        {Kind::Panel, "", "Quadrante4", 120, 3120, 4815, 3135, 0, {}, panel},
        {Kind::Panel, "", "Quadrante3", 4920, 3120, 4815, 3135, 0, {}, panel},
        {Kind::Label, "1", "lblQuadrante1", 4200, 2280, 375, 495, 0, {}, bigDigit},
        {Kind::Label, "2", "lblQuadrante2", 5280, 2280, 375, 495, 0, {}, bigDigit},
        {Kind::Label, "3", "lblQuadrante3", 5280, 3480, 375, 495, 0, {}, bigDigit},
        {Kind::Label, "4", "lblQuadrante4", 4200, 3480, 375, 495, 0, {}, bigDigit},
        {Kind::Label, "5", "lblQuadrante5", 240, 2040, 495, 495, 0, {}, smallDigit},
        {Kind::Label, "6", "lblQuadrante6", 9120, 2040, 495, 495, 0, {}, smallDigit},
        {Kind::Label, "7", "lblQuadrante7", 9120, 3720, 495, 495, 0, {}, smallDigit},
        {Kind::Label, "8", "lblQuadrante8", 240, 3720, 495, 495, 0, {}, smallDigit},
    };
    // Each row adds an unnamed position digit, the permanent box and, when present, the deciduous
    // box; the unnamed digits are reached later only through their geometry.
    for (const ToothRow& row : kToothRows) {
        items.append({Kind::Label,
                      QString::number(row.digit),
                      QString(),
                      row.digitLeft,
                      row.top,
                      255,
                      255,
                      0,
                      {},
                      position});
        items.append({Kind::Rich, "", row.permanent, row.permanentLeft, row.top, kPermanentWidth,
                      kToothHeight});
        if (row.deciduous)
            items.append({Kind::Rich, "", row.deciduous, row.deciduousLeft, row.top,
                          kDeciduousWidth, kToothHeight});
    }
    const form::Style name{.points = 9.75, .bold = true};
    // The right column and the technicians' notes box, which lies below kTeethArea; the three
    // check boxes with "Ortopanoramica" as last field sit inside that frame, so their coordinates
    // are relative to it.
    items += QList<Item>{
        {Kind::Rich, "", "Odontotecnici", 120, 6360, 9615, 3375},
        {Kind::Value, "Nome", "Nome", 9840, 120, 1695, 375, 0, {}, name},
        {Kind::Value, "Cognome", "cognome", 9840, 600, 1695, 375, 0, {}, name},
        {Kind::Line, "ID", "ID", 9840, 1080, 735, 285, 0, {}, {.readOnly = true, .centred = true}},
        {Kind::Check, "Ablazione tartaro", "ablazione", 9840, 1920, 1815, 375},
        {Kind::Check, "Protesi", "protesi", 9840, 2685, 1815, 375},
        {Kind::Check, "Chirurgia", "chirurgia", 9840, 3075, 1815, 375},
        {Kind::Check, "Ortodonzia", "ortodonzia", 9840, 3450, 1815, 375},
        {Kind::Frame, "Ortopanoramica", "", 9840, 4200, 1575, 1455},
        {Kind::Check, "Da richiedere", "rxmanodarich", 120, 300, 1395, 375, 0, "Ortopanoramica"},
        {Kind::Check, "Richiesta", "rxmrich", 120, 675, 1395, 375, 0, "Ortopanoramica"},
        {Kind::Check, "Eseguita", "rxmeseg", 120, 1050, 1395, 375, 0, "Ortopanoramica"},
        {Kind::Check, "Fine Ciclo", "trattamparodontale", 9840, 7200, 1815, 375},
    };
    return items;
}

} // namespace

// The rows and the binder both come from the patient record; the form must exist before the client
// size is fixed and the window centred.
WorksChart::WorksChart(App& app)
    : Screen(app, kName,
             QStringLiteral("Analisi stomatognatica - Lavori eseguiti - Lavori da "
                            "eseguire"))
    , m_rows(&patientRecord().rows())
    , m_binder(bindToPatientRecord()) {
    // No maximise button, and a fixed-size hint, since the layout is absolute.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    QPalette grey = centralWidget()->palette();
    grey.setColor(QPalette::Window, kGrey);
    centralWidget()->setPalette(grey);
    centralWidget()->setAutoFillBackground(true);
    buildForm();
    buildMenus();
    fixClientSize(kClientWidth, kClientHeight);
    twips::centreOnScreen(this);
}

WorksChart::~WorksChart() = default;

// Builds the widgets, then gathers the tooth boxes, the notes box and the "Fine Ciclo" check into
// ToothSlots.
void WorksChart::buildForm() {
    QWidget* client = centralWidget();
    form::build(client, chartItems(), m_binder);

    QList<QTextEdit*> boxes;
    // Every name from ToothSlots::fdiByBox must be among the items built, since the box found is
    // used without a check.
    for (const QString& fdi : ToothSlots::fdiByBox()) {
        auto* box = client->findChild<QTextEdit*>(fdi);
        // Normal-size boxes show no scroll bars; enlarge turns the vertical one back on.
        box->document()->setDocumentMargin(1);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setAccessibleName(QStringLiteral("Dente %1").arg(fdi));
        // Mouse presses on a QTextEdit arrive at its viewport, so that is where the filter goes;
        // boxOfViewport maps it back to the box.
        box->viewport()->installEventFilter(this);
        // The geometry at build time is where restore puts a box back; m_normal also serves as the
        // list of all tooth boxes.
        m_normal.insert(box, box->geometry());
        boxes << box;
    }
    client->findChild<QLineEdit*>(QStringLiteral("ID"))->setEnabled(false);
    // The boxes are handed over in fdiByBox order, together with the notes box and the check
    // captioned "Fine Ciclo".
    m_slots = std::make_unique<ToothSlots>(
        boxes, client->findChild<QTextEdit*>(QStringLiteral("Odontotecnici")),
        client->findChild<QCheckBox*>(QStringLiteral("trattamparodontale")));

    QAbstractButton* discard =
        addButton(QStringLiteral("Annulla Modifiche"), 9840, 6480, 1335, 615);
    discard->setStyleSheet(QStringLiteral(
        "QPushButton { background: #3050c0; color: white; padding: 1px; font-size: 7pt; }"));
    connect(discard, &QAbstractButton::clicked, this, &WorksChart::discardEdits);

    // A picture of our own in a bevelled frame that looks pressed while the button is held.
    m_picture = new QLabel(centralWidget());
    m_picture->setObjectName(QStringLiteral("imgLogo"));
    m_picture->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_picture->setLineWidth(2);
    m_picture->setAlignment(Qt::AlignCenter);
    twips::place(m_picture, 10080, 8520, 1095, 1335);
    // The pixmap is 8 pixels smaller in each direction than the label, leaving room for the
    // 2-pixel bevel.
    m_picture->setPixmap(logoPixmap(m_picture->width() - 8, m_picture->height() - 8));
    m_picture->installEventFilter(this);

    // Gathers every direct child within kTeethArea, widened by 2 pixels per side: panels, digits
    // and tooth boxes. It runs before the drawing and the radio buttons exist, so none of those is
    // caught and hidden with the slots.
    for (QWidget* child : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (kTeethArea.adjusted(-2, -2, 2, 2).contains(child->geometry()))
            m_slotView << child;
    // The drawing covers exactly the slots' area and starts hidden; activated applies the
    // remembered view.
    m_drawing = new Odontogram(client);
    m_drawing->setObjectName(QStringLiteral("odontogramma"));
    m_drawing->setAccessibleName(QStringLiteral("Disegno dei denti"));
    QPalette cyan = m_drawing->palette();
    cyan.setColor(QPalette::Window, kLightCyan);
    m_drawing->setPalette(cyan);
    m_drawing->setAutoFillBackground(true);
    m_drawing->setGeometry(kTeethArea);
    m_drawing->hide();
    // A tooth chosen on the drawing opens its box in the slot view through openSlot.
    connect(m_drawing, &Odontogram::toothActivated, this, &WorksChart::openSlot);

    m_showSlots = new QRadioButton(kSlotsCaption, client);
    m_showDrawing = new QRadioButton(kDrawingCaption, client);
    // As wide as their captions, so a click anywhere on them chooses.
    twips::place(m_showSlots, 9840, 5700, 1000, 330);
    twips::place(m_showDrawing, 9840, 6030, 1300, 330);
    m_showSlots->setChecked(true);
    // Each switch is named after its caption, "Slot" or "Disegno".
    for (QRadioButton* choice : {m_showSlots, m_showDrawing})
        choice->setObjectName(choice->text());
    // The view follows the switch however it was changed (mouse, keys, a screen reader's action);
    // the program's own changes go through showView and are not remembered as the user's choice.
    connect(m_showDrawing, &QAbstractButton::toggled, this, [this](bool drawing) {
        const View chosen = drawing ? View::Drawing : View::Slots;
        showView(chosen);
        rememberView(chosen);
    });
}

// The view is read from the drawing's visibility rather than kept in a field.
WorksChart::View WorksChart::view() const {
    return m_drawing->isVisible() ? View::Drawing : View::Slots;
}

// Before the drawing appears, it is refilled from the boxes' text and every enlarged box goes back
// to its place, so the slot view returns with its normal layout.
void WorksChart::showView(View view) {
    const bool drawing = view == View::Drawing;
    if (drawing) {
        refreshDrawing();
        for (auto it = m_normal.cbegin(); it != m_normal.cend(); ++it)
            restore(it.key());
    }
    for (QWidget* w : std::as_const(m_slotView))
        w->setVisible(!drawing);
    m_drawing->setVisible(drawing);
    // Checking either button toggles m_showDrawing; blocking its signals keeps the lambda above
    // from running, so this change is not saved as the user's choice.
    const QSignalBlocker quiet(m_showDrawing);
    (drawing ? m_showDrawing : m_showSlots)->setChecked(true);
}

// The drawing asks for each tooth's text by its FDI name and gets it from the current box
// contents.
void WorksChart::refreshDrawing() {
    m_drawing->setSlots([this](const QString& fdi) { return m_slots->box(fdi)->toPlainText(); });
}

// Any value other than the drawing's caption, including a missing file or key, gives the slot
// view.
WorksChart::View WorksChart::rememberedView() const {
    const QSettings preferences(app().folder().file(kPreferences), QSettings::IniFormat);
    return preferences.value(kViewKey).toString() == kDrawingCaption ? View::Drawing : View::Slots;
}

void WorksChart::rememberView(View view) {
    QSettings preferences(app().folder().file(kPreferences), QSettings::IniFormat);
    preferences.setValue(kViewKey, view == View::Drawing ? kDrawingCaption : kSlotsCaption);
}

// A name with no box is ignored; otherwise the slot view is shown and that box enlarged and
// focused, as a click on it would do.
void WorksChart::openSlot(const QString& fdi) {
    QTextEdit* box = m_slots->box(fdi);
    if (!box)
        return;
    showView(View::Slots);
    enlarge(box);
    box->setFocus();
}

void WorksChart::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("&File"));
    file->setToolTipsVisible(true);
    QAction* diary = addMenuItem(file, QStringLiteral("Diario"));
    diary->setShortcut(Qt::Key_F1);
    connect(diary, &QAction::triggered, this, &WorksChart::goToDiary);
    QAction* card = addMenuItem(file, QStringLiteral("&Scheda"));
    card->setShortcut(Qt::Key_F2);
    connect(card, &QAction::triggered, this, &WorksChart::backToCard);
    connect(addMenuItem(file, QStringLiteral("&Stampa")), &QAction::triggered, this,
            &WorksChart::print);
    // Checkable; print reads its state each time.
    m_printDrawing = addMenuItem(file, QStringLiteral("Stampa anche il disegno dei denti"));
    m_printDrawing->setCheckable(true);
    connect(addMenuItem(nullptr, QStringLiteral("Diario F1")), &QAction::triggered, this,
            &WorksChart::goToDiary);
    connect(addMenuItem(nullptr, QStringLiteral("Scheda F2")), &QAction::triggered, this,
            &WorksChart::backToCard);
    connect(addMenuItem(nullptr, QStringLiteral("Preventivo / Piano di trattamento")),
            &QAction::triggered, this, &WorksChart::goToEstimate);
    connect(addMenuItem(nullptr, QStringLiteral("&Cartella parodontale")), &QAction::triggered,
            this, &WorksChart::openPeriodontalChart);
}

void WorksChart::openPeriodontalChart() {
    leaveForPatientScreen(ScreenId::PeriodontalChart, *m_rows);
}

// The chart is hidden only if the diary opened on the patient.
void WorksChart::goToDiary() {
    if (app().openForPatient(ScreenId::PatientDiary, patientRecord().patientInHand(), *this))
        app().hide(*this);
}

void WorksChart::load() {
    openPatientRecord();
}

// Each activation recolours the boxes from their newest entries, applies the remembered view and
// refills the drawing, whichever view is shown.
void WorksChart::activated() {
    m_slots->colour();
    showView(rememberedView());
    refreshDrawing();
    // The memo is looked after only when a patient row is current.
    if (m_rows->isOpen() && m_rows->hasCurrent())
        keepMemo(m_rows->id());
}

// Makes sure the patient has a Memo list, writing an empty one when none exists yet.
void WorksChart::keepMemo(qint64 id) {
    using patientlists::Kind;
    try {
        const std::shared_ptr<Database> db = Database::open(app().databasePath());
        if (!patientlists::read(*db, id, Kind::Memo).exists)
            patientlists::write(*db, id, Kind::Memo, {}, QStringList());
    } catch (const StoreError& error) {
        // A memo another workstation stored meanwhile is the one kept.
        if (error.code() != StoreErrorCode::ChangedElsewhere)
            reportStoreError(error);
    }
}

// Only the changed bound fields are written, into the record; the row itself is saved elsewhere.
void WorksChart::closing() {
    // What was typed stays pending in the patient record, written with its row.
    m_binder->writeChanged();
}

// If the row cannot be saved, the chart stays open.
void WorksChart::backToCard() {
    if (!saveRow(*m_rows))
        return;
    leaveFor(ScreenId::PatientCard);
}

// The id is taken before update; if the save fails, leavingFailedClosing handles the error and the
// chart stays. The estimate opens only once the app stands on that patient.
void WorksChart::goToEstimate() {
    if (!m_rows->hasCurrent())
        return;
    const qint64 id = m_rows->id();
    try {
        m_rows->update();
    } catch (const StoreError& error) {
        leavingFailedClosing(error);
        return;
    }
    if (app().standOnPatient(id) &&
        app().openForPatient(ScreenId::Estimate, patientRecord().patientInHand(), *this))
        app().hide(*this);
}

// The view is switched to slots just for the grab and then back; the blocker inside showView keeps
// both switches from being remembered.
void WorksChart::print() {
    // The window prints as it always has, with its text boxes, whichever view is shown; the
    // drawing, when asked for, follows it as lines and text.
    const View shown = view();
    showView(View::Slots);
    const QImage window = centralWidget()->grab().toImage();
    showView(shown);
    const bool withDrawing = m_printDrawing->isChecked();
    refreshDrawing();
    // A copy of the drawing's picture, refreshed just before, with its legend turned on for
    // printing.
    odontogram::Picture picture = m_drawing->picture();
    picture.legend = true;
    app().print(this, [&](PrintSurface& surface) {
        surface.printWindow(window, objectName());
        if (withDrawing)
            odontogram::print(surface, picture, kPrintedDrawingWidth);
    });
}

// Nothing happens without a current row; store errors are reported and the chart stays as it was.
void WorksChart::discardEdits() {
    try {
        if (!m_rows->hasCurrent())
            return;
        // The chart's edits go; the row is read again, as stored now.
        const qint64 id = m_rows->id();
        m_binder->discardChanges();
        m_rows->moveToId(id);
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
}

// For example, a box at x = 500 with an enlarged width of 370 pixels has right edge 869; in a
// client area 777 pixels wide the overflow is 869 − 776 = 93, so it moves to x = 407. Its left
// edge never goes below 0.
void WorksChart::enlarge(QTextEdit* box) {
    QRect area(box->pos(),
               QSize(twips::toPixels(kEnlargedWidth), twips::toPixels(kEnlargedHeight)));
    // A box near the right edge moves left just enough to lie inside the window.
    const int overflow = area.right() - (centralWidget()->width() - 1);
    if (overflow > 0)
        area.moveLeft(std::max(0, area.left() - overflow));
    box->setGeometry(area);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Raised so it lies over the neighbouring boxes it now covers.
    box->raise();
}

// Back to the geometry stored at build time, scrolled to the top, with the scroll bar hidden
// again.
void WorksChart::restore(QTextEdit* box) {
    box->setGeometry(m_normal.value(box));
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->verticalScrollBar()->setValue(0);
}

// A linear search over the tooth boxes; null for any other object.
QTextEdit* WorksChart::boxOfViewport(QObject* viewport) const {
    for (auto it = m_normal.cbegin(); it != m_normal.cend(); ++it)
        if (it.key()->viewport() == viewport)
            return it.key();
    return nullptr;
}

// The picture's bevel looks pressed between press and release. On a box, the first press of a
// double-click enlarges it and the double-click restores it. No event is consumed, so the box
// still gets its clicks.
bool WorksChart::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_picture) {
        if (type == QEvent::MouseButtonPress)
            m_picture->setFrameShadow(QFrame::Sunken);
        else if (type == QEvent::MouseButtonRelease)
            m_picture->setFrameShadow(QFrame::Raised);
    } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        if (QTextEdit* box = boxOfViewport(watched)) {
            if (type == QEvent::MouseButtonPress)
                enlarge(box);
            else
                restore(box);
        }
    }
    return Screen::eventFilter(watched, event);
}

// If the row cannot be saved, the chart stays; otherwise the card is shown before this screen
// closes.
void WorksChart::closeBoxClicked() {
    if (!saveRow(*m_rows))
        return;
    app().show(ScreenId::PatientCard);
    app().closeScreen(*this);
}

// Succeeds only if the chart's rows can be positioned on that patient's id.
bool WorksChart::takePatient(const PatientInHand& patient, Screen&) {
    return showPatientRow(*m_rows, patient.id);
}
