// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

#include <QDate>

class QFrame;
class QLineEdit;

// A period chosen on a picker: its first and last dates and their day numbers.
struct Period {
    QDate first;
    QDate last;

    qint64 fromDay() const;
    qint64 toDay() const;
    // "10/02/2005  -  12/03/2005", as the result screens caption it.
    QString caption() const;
};

// The family of period pickers: a "from" and a "to" date, presets, and "&Visualizza" opening the
// result screen, which reads the period from the picker. The day numbers are computed when the
// picker loads and again whenever both dates are valid, so the period always matches its dates.
class PeriodPicker : public Screen {
    Q_OBJECT
public:
    static inline const QString kBadTo = QStringLiteral("Data errata!");
    static inline const QString kBadFrom = QStringLiteral("Data errata! ");
    static inline const QString kBothDates = QStringLiteral("Indicare entrambe le date.");

    struct Form {
        int defaultDays;     // "from" on loading: today minus this
        QString thirdPreset; // the preset at 3480, 2400
        int thirdDays;
        bool borderless;     // without border, 6885 x 3510, with the "&Annulla" menu
        bool checkOnPointer; // dates checked when the pointer moves over the frame
    };

    PeriodPicker(Navigation& navigation, const QString& name, const QString& caption,
                 const Form& form);

    void load() override;

    const Period& period() const { return m_period; }
    // Computes the day numbers again when both dates are valid (the accounting sub-menu does it
    // before a new cash row).
    void refreshDayNumbers();

    // "&Visualizza": on two valid dates the result screen is shown and the picker hidden; a wrong
    // date gets its message, is emptied and focused; an empty one is asked for. False when the
    // picker stays.
    bool showResult();
    // A preset: "to" today, "from" today minus `days`, then "&Visualizza".
    void preset(int days);
    // The check run when the pointer moves over the frame: wrong dates are emptied, valid ones
    // give the day numbers.
    void checkDates();
    // "&Annulla" and the close box: the picker closes and the accounting sub-menu shows.
    void leave();

protected:
    // Shows the screen of the results.
    virtual void openResult() = 0;
    void closeBoxClicked() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The wrong dates' messages; false when one was wrong.
    bool checkWrongDates();
    void computeDayNumbers();

    Form m_form;
    QFrame* m_frame;
    QLineEdit* m_from;
    QLineEdit* m_to;
    Period m_period;
    bool m_checking = false;
};
