// SPDX-License-Identifier: GPL-3.0-or-later

#include "agenda/AppointmentBook.h"

#include "app/App.h"
#include "common/Clock.h"
#include "common/ItalianFormats.h"
#include "practice/AppointmentDays.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "store/StoreError.h"
#include "ui/Fonts.h"
#include "ui/LayoutTable.h"
#include "ui/StoreMessages.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTimer>
#include <array>

namespace {

// The page as its layout table gives it: each column's place and, row by row, the index of the
// field (its line of the day). Time columns show template slots `firstSlot` onwards.
struct PageColumn {
    // The text used in each field's accessible name, followed by its slot number, as in "Paziente
    // 3".
    const char* caption; // accessible name of its fields, followed by the slot
    int left;
    int width;
    bool time;
    // Slot number of the column's row 0: slots 1–20 are on the left half, 21–40 on the right.
    int firstSlot;
    // For each of the 20 rows, the index of the field in the day's page. The order is not the row
    // order; for example, row 8 of the first column is field 15.
    std::array<int, 20> indexes;
};

// Six columns of 20 lines make 120 fields; kFreeLines adds four more. Only the time columns fill
// m_slotField, which is what ties template slots to fields.
constexpr PageColumn kColumns[] = {
    {"Ora", 600, 735, true, 1, {0,  1,  2,  3,  4, 5, 6,  7,  15, 14,
                                13, 12, 11, 10, 9, 8, 63, 62, 61, 60}},
    {"Paziente", 1320, 2295, false, 1, {23, 22, 21, 20, 19, 18, 17, 16, 31, 30,
                                        29, 28, 27, 26, 25, 24, 40, 41, 42, 43}},
    {"Note", 3600, 2295, false, 1, {72, 73, 74, 75, 76, 77, 78, 79, 64, 65,
                                    66, 67, 68, 69, 70, 71, 80, 81, 82, 83}},
    {"Ora", 5880, 735, true, 21, {103, 102, 101, 100, 99, 98, 97,  96,  88,  89,
                                  90,  91,  92,  93,  94, 95, 119, 118, 117, 116}},
    {"Paziente", 6600, 2295, false, 21, {48, 49, 50, 51, 52, 53, 54,  55,  32,  33,
                                         34, 35, 36, 37, 38, 39, 104, 105, 106, 107}},
    {"Note", 8880, 2295, false, 21, {108, 109, 110, 111, 84,  85,  86,  87, 56, 44,
                                     45,  46,  47,  115, 114, 113, 112, 59, 58, 57}},
};
// Row r sits at top 1440 + r × 360. Row 19 starts at 8280 and ends at 8655, just past
// kFreeLinesTop.
constexpr int kFirstRowTop = 1440;
constexpr int kRowStep = 360;
constexpr int kFieldHeight = 375;
// How often an open agenda looks for another workstation's changes of its day.
constexpr int kRefreshMs = 2000;
// The four free lines closing the page, top to bottom.
constexpr std::array<int, 4> kFreeLines = {120, 121, 123, 122};
// The four free lines start at 8640, 9000, 9360 and 9720, each the full width of the page.
constexpr int kFreeLinesTop = 8640;

const struct {
    const char* text;
    int left;
} kColumnCaptions[] = {
    {"NomePaziente:", 1320}, {"Note:", 3600}, {"NomePaziente:", 6720}, {"Note:", 8880}};

// The field's object name; index 5 gives "Text1(5)".
QString fieldName(int index) {
    return QStringLiteral("Text1(%1)").arg(index);
}

} // namespace

// The refresh timer starts here, before load or any date is shown. refreshFromStore does nothing
// until m_date is valid and the window is visible.
AppointmentBook::AppointmentBook(App& app)
    : Screen(app, kName, QStringLiteral("Agenda"))
    , m_agenda(new Recordset(this)) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The button column ends at the layout's outer width: the window is wide enough to show it
    // whole, with the calendar's margin on its right.
    twips::fixWindowSize(this, 14745 + 90 + 120, 10935);
    // The weekday template table: one row per weekday name in "giorno", with slot times in columns
    // "1", "2", and so on.
    m_agenda->setRecordSource(QStringLiteral("Agenda"));
    buildPage();
    buildCommands();
    // Polling rather than the server's notifications or the file's data version: one indexed
    // read of the day every two seconds costs little on either engine, survives the server
    // dropping and the store reconnecting, and sees changes made by other processes on a file
    // exactly as on the server.
    m_refresh = new QTimer(this);
    m_refresh->setInterval(kRefreshMs);
    connect(m_refresh, &QTimer::timeout, this, &AppointmentBook::refreshFromStore);
    m_refresh->start();
}

void AppointmentBook::buildPage() {
    QWidget* client = centralWidget();
    auto* panel = new QFrame(client);
    panel->setObjectName(QStringLiteral("Pannello"));
    panel->setStyleSheet(QStringLiteral(
        "#Pannello { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1b2a49, "
        "stop:1 #3c4f7a); border: 2px solid #0d1526; border-radius: 6px; }"));
    twips::place(panel, 240, 120, 11055, 780);
    m_caption = new QLabel(client);
    m_caption->setObjectName(QStringLiteral("lblData"));
    m_caption->setAccessibleName(QStringLiteral("Giorno"));
    m_caption->setFont(layoutFont(QStringLiteral("Times New Roman"), 26.25, true));
    m_caption->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    twips::place(m_caption, 360, 240, 10815, 600);

    // Items are appended as 4 captions, then 120 column lines column by column, then the 4 free
    // lines. The loops below walk `made` in that same order, so these loops and the adopt loops
    // must keep matching orders.
    QList<form::Item> rows;
    for (const auto& c : kColumnCaptions)
        rows.append(
            {form::Kind::Label, QString::fromUtf8(c.text), QString(), c.left, 960, 2295, 330});
    for (const PageColumn& column : kColumns)
        for (int r = 0; r < 20; ++r)
            rows.append({form::Kind::Line,
                         QStringLiteral("%1 %2")
                             .arg(QString::fromUtf8(column.caption))
                             .arg(column.firstSlot + r),
                         fieldName(column.indexes[r]), column.left, kFirstRowTop + r * kRowStep,
                         column.width, kFieldHeight});
    for (int line = 0; line < int(kFreeLines.size()); ++line)
        rows.append({form::Kind::Line, QStringLiteral("Riga libera %1").arg(line + 1),
                     fieldName(kFreeLines[line]), 600, kFreeLinesTop + line * kRowStep, 10575,
                     kFieldHeight});
    const QList<QWidget*> made = form::build(client, rows);

    const QFont captionFont = layoutFont(QStringLiteral("MS Sans Serif"), 12, true);
    int next = 0;
    // Steps `next` past the four captions, so adopt starts at the first line.
    for (; next < int(std::size(kColumnCaptions)); ++next) {
        made[next]->setFont(captionFont);
        made[next]->setStyleSheet(QStringLiteral("color: #404040;"));
    }
    const QFont plain = layoutFont(QStringLiteral("MS Sans Serif"), 9.75);
    const QFont bold = layoutFont(QStringLiteral("MS Sans Serif"), 9.75, true);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xFF));
    // Takes the next made widget as the field with this index. The event filter makes leaving the
    // field save the day through eventFilter.
    auto adopt = [&](int index, bool time) {
        auto* edit = static_cast<QLineEdit*>(made[next++]);
        edit->setFont(time ? bold : plain);
        edit->setPalette(palette);
        edit->installEventFilter(this);
        m_fields[index] = edit;
    };
    for (const PageColumn& column : kColumns)
        for (int r = 0; r < 20; ++r) {
            adopt(column.indexes[r], column.time);
            // Maps template slot to field index. For example, row 0 of the fourth column is slot
            // 21, so m_slotField[20] = 103.
            if (column.time)
                m_slotField[column.firstSlot - 1 + r] = column.indexes[r];
        }
    for (int index : kFreeLines)
        adopt(index, false);
}

void AppointmentBook::buildCommands() {
    m_calendar = new QCalendarWidget(centralWidget());
    m_calendar->setObjectName(QStringLiteral("MonthView1"));
    m_calendar->setAccessibleName(QStringLiteral("Calendario"));
    m_calendar->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    m_calendar->setFont(layoutFont(QStringLiteral("MS Sans Serif"), 7.5));
    twips::place(m_calendar, 12180, 240, 2490, 2370);
    connect(m_calendar, &QCalendarWidget::clicked, this, &AppointmentBook::showDate);

    const struct {
        const char* caption;
        int top;
        void (AppointmentBook::*command)();
        int days;
    } buttons[] = {
        {"Oggi", 3000, &AppointmentBook::showToday, 0},
        {"Il giorno successivo", 3624, nullptr, 1},
        {"Il giorno precedente", 4248, nullptr, -1},
        {"Una settimana avanti", 4872, nullptr, 7},
        {"Una settimana indietro", 5496, nullptr, -7},
        {"Impostazione orario", 6120, &AppointmentBook::keepTimesForWeekday, 0},
        {"Menu", 6960, &AppointmentBook::showMenu, 0},
        {"Chiudi l'agenda", 7800, &AppointmentBook::closeAgenda, 0},
    };
    // An entry with a null command moves the date by its days, through moveBy.
    for (const auto& b : buttons) {
        QAbstractButton* button = addButton(QString::fromUtf8(b.caption), 12120, b.top, 2625, 480);
        if (b.command)
            connect(button, &QAbstractButton::clicked, this, b.command);
        else
            connect(button, &QAbstractButton::clicked, this,
                    [this, days = b.days] { moveBy(days); });
    }
}

void AppointmentBook::load() {
    openOnDatabase(*m_agenda);
}

// Each activation jumps to today. showDate first saves pending edits, or stays put if that fails.
void AppointmentBook::activated() {
    showToday();
}

void AppointmentBook::deactivated() {
    saveIfEdited();
}

// Saves first, then stops the timer so no refresh runs once the table is closed.
void AppointmentBook::closing() {
    saveIfEdited();
    m_refresh->stop();
    m_agenda->close();
}

void AppointmentBook::showToday() {
    showDate(app().clock().today());
}

void AppointmentBook::moveBy(int days) {
    showDate(m_date.addDays(days));
}

// Empty when the table is not open, when the weekday has no row, or on a store error. m_inDialog
// is held during the report so the timer and focus-out saves stay idle.
QStringList AppointmentBook::templateTimes(const QString& weekday) {
    QStringList times;
    try {
        if (m_agenda->isOpen() && m_agenda->findFirst(QStringLiteral("giorno = ?"), {weekday}))
            for (int slot = 1; slot <= kSlots; ++slot)
                times << m_agenda->text(QString::number(slot));
    } catch (const StoreError& error) {
        QScopedValueRollback inDialog(m_inDialog, true);
        reportStoreError(error);
    }
    return times;
}

// A page of kFields empty strings with the weekday's slot times in their fields. With no template,
// every field stays empty.
QStringList AppointmentBook::templatePage(const QDate& date) {
    QStringList page(kFields);
    const QStringList times = templateTimes(fmt::weekdayName(date));
    for (int slot = 0; slot < times.size(); ++slot)
        page[m_slotField[slot]] = times[slot];
    return page;
}

// Leaves an invalid date alone. If pending edits cannot be saved, or the day cannot be read, the
// old date stays and the calendar selection goes back to it.
void AppointmentBook::showDate(const QDate& date) {
    if (!date.isValid())
        return;
    if (!saveIfEdited()) {
        m_calendar->setSelectedDate(m_date);
        return;
    }
    agendadays::StoredDay day;
    try {
        day = agendadays::read(*Database::open(app().databasePath()), date);
    } catch (const StoreError& error) {
        m_calendar->setSelectedDate(m_date);
        QScopedValueRollback inDialog(m_inDialog, true);
        reportStoreError(error);
        return;
    }
    // The template is rebuilt for the new date before the page is filled, since day.page lays the
    // stored lines over it.
    m_template = templatePage(date);
    m_date = date;
    m_caption->setText(fmt::longDate(date));
    m_calendar->setSelectedDate(date);
    showStored(day);
    // A damaged day is warned about once per date while this screen exists; m_toldDamaged is never
    // cleared here.
    if (day.damaged() && !m_toldDamaged.contains(date)) {
        m_toldDamaged.insert(date);
        tell(damagedDayMessage(date, app().folder().agendaDayPath(date)), Dialogs::Icon::Warning);
    }
}

// Only fields whose text differs are set, with m_loading held so refreshes are skipped. m_shown
// becomes the baseline that isEdited and write compare against.
void AppointmentBook::showStored(const agendadays::StoredDay& day) {
    const QStringList page = day.page(m_template);
    QScopedValueRollback loading(m_loading, true);
    for (int i = 0; i < kFields; ++i)
        if (m_fields[i]->text() != page[i])
            m_fields[i]->setText(page[i]);
    m_shown = page;
}

QString AppointmentBook::damagedDayMessage(const QDate& date, const QString& path) {
    return QStringLiteral("Il file dell'agenda di %1 (%2) sembra danneggiato: viene mostrato "
                          "quanto è leggibile, e il file resta com'è finché la giornata non "
                          "viene modificata.")
        .arg(fmt::longDate(date), QDir::toNativeSeparators(path));
}

// Any field differing from what was last shown counts as an edit. m_shown.value gives an empty
// string for a missing index.
bool AppointmentBook::isEdited() const {
    for (int i = 0; i < kFields; ++i)
        if (m_fields[i]->text() != m_shown.value(i))
            return true;
    return false;
}

// Refuses to run with no date, while a dialog is up, or during a save already in progress. This
// blocks a focus-out triggered by its own dialog from saving again.
bool AppointmentBook::saveDay() {
    if (!m_date.isValid() || m_inDialog || m_saving)
        return false;
    QScopedValueRollback saving(m_saving, true);
    QStringList typed;
    typed.reserve(kFields);
    for (const QLineEdit* edit : m_fields)
        typed << edit->text();
    agendadays::WriteResult result;
    try {
        result = agendadays::write(*Database::open(app().databasePath()), m_date, m_shown, typed);
    } catch (const StoreError& error) {
        tell(QStringLiteral("Impossibile salvare l'agenda di %1: %2")
                 .arg(fmt::longDate(m_date), storeErrorMessage(error)),
             Dialogs::Icon::Warning);
        return false;
    }
    // The stored result is shown even when some lines were refused, so the page matches the store.
    // A false return keeps showDate on the current day.
    showStored(result.stored);
    if (result.refused.isEmpty())
        return true;
    // Told as a card tells edits another workstation overtook, each line by its field's caption.
    const StoreError refused(StoreErrorCode::ChangedElsewhere, QString(), result.refused);
    tell(storeErrorMessage(refused,
                           [this](const QString& column) {
                               for (int i = 0; i < kFields; ++i)
                                   if (agendadays::lineColumn(i) == column)
                                       return m_fields[i]->accessibleName();
                               return column;
                           }),
         Dialogs::Icon::Critical);
    return false;
}

// True when nothing needs saving; otherwise the result of saveDay.
bool AppointmentBook::saveIfEdited() {
    return !isEdited() || saveDay();
}

// Skipped while loading, saving, in a dialog, or under any modal window, so a refresh never mixes
// with a write or a question.
void AppointmentBook::refreshFromStore() {
    if (!m_date.isValid() || !isVisible() || m_loading || m_saving || m_inDialog ||
        QApplication::activeModalWidget())
        return;
    agendadays::StoredDay day;
    try {
        day = agendadays::read(*Database::open(app().databasePath()), m_date);
    } catch (const StoreError&) {
        // Told at the next save or change of date; the page stays as it is until then.
        return;
    }
    const QStringList page = day.page(m_template);
    QScopedValueRollback loading(m_loading, true);
    for (int i = 0; i < kFields; ++i) {
        QLineEdit* edit = m_fields[i];
        // A field being typed in keeps what is typed and what it was shown, so its write is
        // refused if the line changed meanwhile; the field in hand is left alone until it is
        // left, so neither its text nor its cursor moves under the user.
        if (page[i] == m_shown[i] || edit->text() != m_shown[i] || edit->hasFocus())
            continue;
        edit->setText(page[i]);
        m_shown[i] = page[i];
    }
}

// Holds m_inDialog while the message is up, so refreshes and saves wait.
void AppointmentBook::tell(const QString& text, Dialogs::Icon icon) {
    QScopedValueRollback inDialog(m_inDialog, true);
    app().dialogs().inform(this, text, icon);
}

// After a yes, copies the 40 slot fields as now typed into the weekday's template row.
void AppointmentBook::keepTimesForWeekday() {
    const QString weekday = fmt::weekdayName(m_date);
    const QString question =
        QStringLiteral("In questo momento l'agenda è aperta sul giorno della settimana") +
        QStringLiteral(" '") + weekday + QStringLiteral("'") +
        QStringLiteral(". Vuoi che le impostazioni degli orari così come appaiono oggi vengano "
                       "mantenute anche per tutti i futuri giorni della settimana di") +
        QStringLiteral(" ") + weekday + QStringLiteral("?");
    {
        QScopedValueRollback inDialog(m_inDialog, true);
        if (!app().dialogs().askYesNo(this, question, QStringLiteral("A T T E N Z I O N E !!!!")))
            return;
    }
    try {
        // A weekday missing from the table gets its row here; rows are never deleted.
        if (!m_agenda->findFirst(QStringLiteral("giorno = ?"), {weekday})) {
            m_agenda->addNew();
            m_agenda->setValue(QStringLiteral("giorno"), weekday);
        }
        for (int slot = 0; slot < kSlots; ++slot)
            m_agenda->setValue(QString::number(slot + 1), m_fields[m_slotField[slot]]->text());
        m_agenda->update();
    } catch (const StoreError& error) {
        // Drops the half-made change so the recordset is not left mid-edit.
        m_agenda->cancelUpdate();
        QScopedValueRollback inDialog(m_inDialog, true);
        reportStoreError(error);
    }
}

// Shows the menu while the agenda stays open; closeAgenda leaves through leaveFor instead.
void AppointmentBook::showMenu() {
    app().show(ScreenId::MainMenu);
}

void AppointmentBook::closeAgenda() {
    leaveFor(ScreenId::MainMenu);
}

void AppointmentBook::closeBoxClicked() {
    closeAgenda();
}

// Any watched line edit losing focus saves the day if it was edited; the event then goes on to
// Screen.
bool AppointmentBook::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && qobject_cast<QLineEdit*>(watched))
        saveIfEdited();
    return Screen::eventFilter(watched, event);
}
