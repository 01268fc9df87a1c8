// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/EntryChecks.h"

#include "common/ItalianFormats.h"
#include "ui/Dialogs.h"

#include <QLineEdit>

namespace {
// These limits count only significant digits: leading zeros of the whole part and trailing zeros
// of the decimals are dropped before counting.
constexpr int kWholeDigits = 14;
constexpr int kDecimals = 4;
} // namespace

bool EntryChecks::dateAccepted(const QString& text) {
    return text.trimmed().isEmpty() || fmt::parseDate(text).has_value();
}

// An empty or blank text passes, so leaving an amount empty is never refused here.
bool EntryChecks::amountCharactersAccepted(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    if (!fmt::isNumberText(t))
        return false;
    if (t.startsWith(u'+') || t.startsWith(u'-'))
        t.remove(0, 1);
    // The comma becomes a point only for counting. amountSeparatorAccepted refuses a comma
    // separately, so "12,5" passes this check and fails that one.
    t.replace(u',', u'.');
    // Worked example: "-0012,3400" loses its sign and becomes "0012.3400". That splits into "0012"
    // and "3400", which trim to "12" and "34", so 2 whole digits and 2 decimals are accepted.
    const qsizetype point = t.indexOf(u'.');
    QString whole = point < 0 ? t : t.left(point);
    QString decimals = point < 0 ? QString() : t.mid(point + 1);
    while (whole.startsWith(u'0'))
        whole.remove(0, 1);
    while (decimals.endsWith(u'0'))
        decimals.chop(1);
    return whole.size() <= kWholeDigits && decimals.size() <= kDecimals;
}

bool EntryChecks::amountSeparatorAccepted(const QString& text) {
    return !text.contains(u',');
}

EntryChecks::EntryChecks(Dialogs& dialogs, QWidget* window)
    : m_dialogs(dialogs)
    , m_window(window) {}

void EntryChecks::fail(QLineEdit* box, const QString& message, OnFailure onFailure) {
    // Moving the focus to the box is part of the failure: the focus loss it causes checks nothing.
    m_busy = true;
    m_dialogs.inform(m_window, message);
    if (onFailure == OnFailure::Empty)
        box->clear();
    box->setFocus();
    m_busy = false;
}

bool EntryChecks::checkDate(QLineEdit* box, OnFailure onFailure, bool required,
                            const QString& message) {
    const QString text = box->text();
    // An empty text passes dateAccepted, so `required` adds the refusal of an empty box. A
    // non-empty text that is not a date fails either way.
    if (dateAccepted(text) && !(required && text.trimmed().isEmpty()))
        return true;
    fail(box, message, onFailure);
    return false;
}

bool EntryChecks::checkAmounts(const QList<QLineEdit*>& boxes, OnFailure onFailure) {
    bool passed = true;
    // Each step runs over every box before the next one starts, so all character failures are
    // reported before any comma failure. With Keep, the first failure ends the check and only that
    // box takes the focus. With Empty, each failing box is emptied in turn and the last one keeps
    // the focus. A box emptied by the first step then passes the comma step.
    const struct {
        bool (*accepted)(const QString&);
        const QString& message;
    } steps[] = {{amountCharactersAccepted, kBadCharacters}, {amountSeparatorAccepted, kComma}};
    for (const auto& step : steps) {
        for (QLineEdit* box : boxes) {
            if (step.accepted(box->text()))
                continue;
            fail(box, step.message, onFailure);
            if (onFailure == OnFailure::Keep)
                return false;
            passed = false;
        }
    }
    return passed;
}
