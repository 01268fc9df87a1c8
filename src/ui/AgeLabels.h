// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>

#include <array>

class QDate;

class QFont;
class QLabel;
class QWidget;

// The age line "Età: <years> anni e <months> mesi" as five labels in a row, hidden while the
// birth date is unknown. The two numbers are the labels `lblAnni` and `lblMesi`.
class AgeLabels {
public:
    struct Piece {
        const char* text; // empty for the two numbers
        int left;
        int width;
    };

    // An age in whole years and the months beyond them; the day of the month is ignored.
    struct Age {
        int years;
        int months;
    };
    static Age ageOn(const QDate& birth, const QDate& today);

    AgeLabels(QWidget* parent, const std::array<Piece, 5>& pieces, int top,
              const QFont* font = nullptr);

    void show(int years, int months);
    void hide();
    bool isShown() const;
    int years() const;
    int months() const;

private:
    QWidget* m_parent;
    QList<QLabel*> m_labels;
};
