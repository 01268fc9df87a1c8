// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/AgeLabels.h"

#include "ui/Twips.h"

#include <QDate>

#include <QLabel>

namespace {
// Indices into the five pieces: the years number is the second label and the months number the
// fourth; the other three carry the fixed words of the line.
constexpr int kYears = 1;
constexpr int kMonths = 3;
} // namespace

// Builds one hidden label per piece, all on the row `top`, each 255 twips tall at its piece's left
// and width; a null `font` leaves the labels with the parent's font.
AgeLabels::AgeLabels(QWidget* parent, const std::array<Piece, 5>& pieces, int top,
                     const QFont* font)
    : m_parent(parent) {
    for (const Piece& piece : pieces) {
        auto* label = new QLabel(QString::fromUtf8(piece.text), parent);
        if (font)
            label->setFont(*font);
        twips::place(label, piece.left, top, piece.width, 255);
        label->hide();
        m_labels << label;
    }
    m_labels[kYears]->setObjectName(QStringLiteral("lblAnni"));
    m_labels[kYears]->setAccessibleName(QStringLiteral("Età, anni"));
    m_labels[kMonths]->setObjectName(QStringLiteral("lblMesi"));
    m_labels[kMonths]->setAccessibleName(QStringLiteral("Età, mesi"));
}

void AgeLabels::show(int years, int months) {
    m_labels[kYears]->setText(QString::number(years));
    m_labels[kMonths]->setText(QString::number(months));
    for (QLabel* label : m_labels)
        label->show();
}

void AgeLabels::hide() {
    for (QLabel* label : m_labels)
        label->hide();
    m_labels[kYears]->clear();
    m_labels[kMonths]->clear();
}

// Tests the years label alone, since show and hide change all five together; isVisibleTo answers
// relative to the parent, so it stays true even while the parent's own window is hidden.
bool AgeLabels::isShown() const {
    return m_labels[kYears]->isVisibleTo(m_parent);
}

// Reads the number back from the label's text; after hide() the text is empty and toInt gives 0.
int AgeLabels::years() const {
    return m_labels[kYears]->text().toInt();
}

int AgeLabels::months() const {
    return m_labels[kMonths]->text().toInt();
}

// Worked example: born in month 11, today month 2 thirteen years later gives 13*12 + (2-11) = 147
// months, so 12 years and 3 months. A date before the birth gives negative parts: -5 months is 0
// years and -5 months.
AgeLabels::Age AgeLabels::ageOn(const QDate& birth, const QDate& today) {
    // Years are cut toward zero.
    const int months = (today.year() - birth.year()) * 12 + (today.month() - birth.month());
    const int years = months / 12;
    return Age{years, months - 12 * years};
}
