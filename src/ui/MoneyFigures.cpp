// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MoneyFigures.h"

#include "common/ItalianFormats.h"
#include "ui/Dialogs.h"
#include "ui/TextFit.h"

#include <QLabel>
#include <QLineEdit>

namespace moneyfigures {

namespace {

// A description is named by its start: the message stays readable with long texts.
constexpr int kDescriptionShown = 40;

// Serves both a label and a line edit, since only setText and setToolTip are used. The room is
// reserved once per call for the text of the most negative amount, so the box is sized for its
// widest figure rather than the current one. An empty optional empties the box.
template <typename Box> void showIn(Box* box, const std::optional<AmountSum>& sum) {
    // The box has room for any sum it may show.
    static const QString widest = text(AmountSum(Amount{std::numeric_limits<std::int64_t>::min()}));
    textfit::reserveRoomFor(box, widest);
    box->setText(sum ? text(*sum) : QString());
    // The tip appears only when a sum is shown but its amount() is empty, that is when the box
    // reads kOutOfRange.
    box->setToolTip(sum && !sum->amount() ? kOutOfRangeTip : QString());
}

// Builds e.g. "12 (05/03/2025, Visita)". A stored date that does not parse as ISO is shown trimmed
// as stored; an empty one is left out. A description over 40 characters is cut to 40, trimmed and
// given an ellipsis. With neither part, just the ID.
QString rowName(const ledger::UnreadableRows::Row& row) {
    QStringList parts;
    // The date as the grids show it, or as stored when it is not a date.
    const QDate date = QDate::fromString(row.date, Qt::ISODate);
    if (const QString shown = date.isValid() ? fmt::dateText(date) : row.date.trimmed();
        !shown.isEmpty())
        parts << shown;
    if (!row.description.isEmpty())
        parts << (row.description.size() > kDescriptionShown
                      ? row.description.left(kDescriptionShown).trimmed() + QStringLiteral("…")
                      : row.description);
    const QString id = QString::number(row.id);
    return parts.isEmpty() ? id
                           : id + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + u')';
}

} // namespace

QString text(const AmountSum& sum) {
    const std::optional<Amount> amount = sum.amount();
    return amount ? fmt::currencyText(*amount) : kOutOfRange;
}

void show(QLabel* box, const std::optional<AmountSum>& sum) {
    showIn(box, sum);
}

void show(QLineEdit* box, const std::optional<AmountSum>& sum) {
    showIn(box, sum);
}

// Only the named rows are listed; when count exceeds them, e.g. 7 rows with 5 named, " e altre 2"
// is appended.
QString unreadableMessage(const ledger::UnreadableRows& rows) {
    if (rows.count == 0)
        return {};
    QStringList names;
    for (const ledger::UnreadableRows::Row& row : rows.named)
        names << rowName(row);
    QString message = kUnreadable + names.join(QStringLiteral("; "));
    if (rows.count > rows.named.size())
        message += QStringLiteral(" e altre %1").arg(rows.count - rows.named.size());
    return message;
}

// An empty message is also stored, so rows that go away and later come back are told again, while
// the same rows found twice in a row are not.
void UnreadableNotice::tell(Dialogs& dialogs, QWidget* parent, const ledger::UnreadableRows& rows) {
    const QString message = unreadableMessage(rows);
    if (message == m_told)
        return;
    m_told = message;
    if (!message.isEmpty())
        dialogs.inform(parent, message, Dialogs::Icon::Warning);
}

} // namespace moneyfigures
