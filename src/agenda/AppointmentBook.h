// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

#include "ui/Dialogs.h"

#include <QDate>
#include <QSet>
#include <QStringList>
#include <array>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QTimer;
class Recordset;
namespace agendadays {
struct StoredDay;
}

// "Agenda": the appointment book, one day per page. The weekday's times come from its row of
// `Agenda`; what is written for a date lives in that date's row of the store (AgendaGiorni),
// written whenever an edited field loses the focus, line by line, so edits of other lines made
// on another workstation stay. Nothing is kept in memory between dates.
class AppointmentBook : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormAgend");
    static constexpr int kFields = 124;
    static constexpr int kSlots = 40;

    explicit AppointmentBook(App& app);

    void load() override;
    void activated() override;
    void deactivated() override;
    void closing() override;

    QDate currentDate() const { return m_date; }
    // What the user is told, once, when a day imported from a file did not look like a day file.
    static QString damagedDayMessage(const QDate& date, const QString& path);
    // Field `index` of the page; the index is its line of the day (agendadays::lineColumn).
    QLineEdit* field(int index) const { return m_fields[index]; }
    // Makes `date` current and shows its page as stored; an edited page that cannot be written,
    // and a day that cannot be read, keep the agenda on its own date and page, nothing lost.
    void showDate(const QDate& date);
    void moveBy(int days); // the four moving buttons
    void showToday();      // "Oggi"
    // Writes the lines edited since shown; lines another workstation changed meanwhile are not
    // written and the user is told. The page then shows the day as stored. A failure is shown
    // and what is typed stays. False when something typed was not stored.
    bool saveDay();
    // Shows another workstation's changes of the current day in the fields not being edited;
    // what the timer runs while the agenda is open.
    void refreshFromStore();
    // "Impostazione orario": the times shown become the weekday's template.
    void keepTimesForWeekday();
    void showMenu();    // "Menu": the agenda stays open behind the main menu
    void closeAgenda(); // "Chiudi l'agenda" and the close box

protected:
    void closeBoxClicked() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPage();
    void buildCommands();
    // The weekday's 40 template times, empty when the weekday has no row.
    QStringList templateTimes(const QString& weekday);
    // The page of a date never written: the weekday's times in their slots, empty elsewhere.
    QStringList templatePage(const QDate& date);
    // Shows the stored day in every field; all of them are then as shown.
    void showStored(const agendadays::StoredDay& day);
    bool isEdited() const;
    // Writes the page if it was edited since it was shown.
    bool saveIfEdited();
    // A message of the agenda; nothing is saved or refreshed while it is up.
    void tell(const QString& text, Dialogs::Icon icon);

    Recordset* m_agenda;
    std::array<QLineEdit*, kFields> m_fields{};
    std::array<int, kSlots> m_slotField{}; // field index of each template slot
    QLabel* m_caption = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QTimer* m_refresh = nullptr;
    QDate m_date;
    QStringList m_template; // the current date's template page
    // The page as last shown from the store, line by line: what a write expects the store to
    // hold still, and how a field being edited is told apart (its text differs).
    QStringList m_shown;
    bool m_loading = false; // fields being filled: not typing
    bool m_saving = false;
    bool m_inDialog = false;
    QSet<QDate> m_toldDamaged; // days whose damaged file the user was told of
};
