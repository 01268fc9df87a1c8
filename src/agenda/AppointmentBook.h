// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

#include <QDate>
#include <QSet>
#include <array>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class Recordset;

// "Agenda": the appointment book, one day per page. The weekday's times come from its row of
// `Agenda`; everything written for a date lives in that date's file in `Agd`, written whole
// whenever an edited field loses the focus. Nothing is kept in memory between dates.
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
    // What the user is told, once, when a day's file does not look like a day file.
    static QString damagedDayMessage(const QDate& date, const QString& path);
    // Field `index` of the page; the index is its line in the day file.
    QLineEdit* field(int index) const { return m_fields[index]; }
    // Makes `date` current and loads its page; an edited page that cannot be written keeps the
    // agenda on its own date, nothing lost.
    void showDate(const QDate& date);
    void moveBy(int days); // the four moving buttons
    void showToday();      // "Oggi"
    // Writes the page into the current date's file; a failure is shown and the text stays.
    bool saveDay();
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
    // Writes the page if it was edited since it was loaded or last written.
    bool saveIfEdited();

    Recordset* m_agenda;
    std::array<QLineEdit*, kFields> m_fields{};
    std::array<int, kSlots> m_slotField{}; // field index of each template slot
    QLabel* m_caption = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QDate m_date;
    bool m_loading = false;
    bool m_edited = false;
    bool m_reporting = false;
    QSet<QDate> m_toldDamaged; // days whose damaged file the user was told of
};
